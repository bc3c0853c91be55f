// The strong robot's decisions: sampled deals of the unseen cards, candidates
// played out in each, the best average result taken.

#include "Server/CStrongRobot.h"

#include <algorithm>
#include <cstring>

#include "Server/CStrongPlayout.h"

namespace {

constexpr int kChairs = LAND_PLAYER_COUNT;
constexpr double kShowWinRate = 0.72;  // the landlord shows his hand when he wins this often
// One slot for each type, top rank and size. The size runs from 0 to MAX_CARD_COUNT, hence the +
// 1; the key built in DecidePlay stays below this as long as its three parts keep to their ranges.
constexpr int kKeyCount = TYPE_COUNT * RANK_COUNT * (MAX_CARD_COUNT + 1);

// Xor-shifts and odd multiplications can each be undone, so two different inputs never give the
// same output. Zero maps to zero, which is why SeedFor adds a constant to each byte it folds in.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

// A rough strength of a hand, for guessing which chair calls: high cards, wild
// cards and bombs.
int Strength(const CLandLogic& logic, const BYTE cbCards[], const BYTE cbCount) {
    BYTE cbCounts[RANK_COUNT] = {};
    int nStrength = 0;
    for (BYTE i = 0; i < cbCount; ++i) {
        // A wild card scores 2 and is left out of the rank counts, so three natural cards and a
        // wild one earn no bomb bonus.
        if (logic.IsLaiZiCard(cbCards[i])) {
            nStrength += 2;
            continue;
        }
        const BYTE r = CLandLogic::GetCardIndex(cbCards[i]);
        if (r >= RANK_COUNT) continue;
        ++cbCounts[r];
        if (r >= INDEX_TWO) nStrength += 1;
    }
    // Four natural cards of one rank add 3. Four twos that are not wild thus bring 7: one each in
    // the loop above, and 3 here.
    for (const BYTE c : cbCounts) nStrength += c == 4 ? 3 : 0;
    if (cbCounts[INDEX_SMALL_JOKER] && cbCounts[INDEX_BIG_JOKER]) nStrength += 2;
    return nStrength;
}

}  // namespace

CStrongRobot::CStrongRobot(const uint32_t dwSeed) : m_dwSeed(dwSeed) {}

// Folds the seed, the salt and the chosen view fields into the generator state, so equal values
// replay the same deals. The salt sits above the 32 bits of the seed and cannot overlap it.
// Callers use 1 for a call, 2 for a snag, 3 for showing and 4 for a play, which gives each
// decision its own stream.
void CStrongRobot::SeedFor(const tagRobotView& view, const uint32_t dwSalt) {
    // Only what the seat may know goes into the seed.
    uint64_t h = Mix(m_dwSeed ^ (static_cast<uint64_t>(dwSalt) << 32));
    const auto add = [&h](const void* p, const std::size_t n) {
        const auto* b = static_cast<const BYTE*>(p);
        for (std::size_t i = 0; i < n; ++i) h = Mix(h ^ (b[i] + 0x9e3779b97f4a7c15ull));
    };
    add(&view.cbLaiZiCard, 1);
    add(&view.wMeChair, 2);
    add(&view.wLandUser, 2);
    add(view.cbHandCard, view.cbHandCount);
    add(view.cbCardCount, sizeof(view.cbCardCount));
    for (int c = 0; c < kChairs; ++c) add(view.cbPlayedCard[c], view.cbPlayedCount[c]);
    add(view.cbTurnCard, view.cbTurnCount);
    // An xorshift state of zero would stay zero for good; setting the low bit rules that out.
    m_qwState = h | 1;
}

uint32_t CStrongRobot::Next() {
    // xorshift64*
    m_qwState ^= m_qwState >> 12;
    m_qwState ^= m_qwState << 25;
    m_qwState ^= m_qwState >> 27;
    // The product is only the output and is not stored back. The upper half is returned because
    // the low bits of this generator are its weakest.
    return static_cast<uint32_t>((m_qwState * 0x2545F4914F6CDD1Dull) >> 32);
}

// Marks the cards already accounted for, puts known cards into the landlord's hand, shuffles the
// rest and fills the other hands from it. On false the deal may be half filled, so callers stop
// there and leave it unused.
bool CStrongRobot::SampleDeal(const tagRobotView& view, const bool bWithBack, Deal& deal) {
    if (view.wMeChair >= kChairs || view.cbHandCount > LAND_MAX_COUNT) return false;
    bool bSeen[256] = {};
    for (BYTE i = 0; i < view.cbHandCount; ++i)
        bSeen[m_Logic.GetOriginalCard(view.cbHandCard[i])] = true;
    for (int c = 0; c < kChairs; ++c) {
        for (BYTE i = 0; i < view.cbPlayedCount[c] && i < LAND_MAX_COUNT; ++i)
            bSeen[m_Logic.GetOriginalCard(view.cbPlayedCard[c][i])] = true;
    }
    // Has to come before the lambda below runs, since it uses the counts as write positions and as
    // the test for a full hand.
    std::memset(&deal, 0, sizeof(deal));
    // Cards known to be in the landlord's hand: the bottom cards and a shown hand,
    // less what he has played.
    const uint16_t wLand = view.wLandUser;
    if (wLand < kChairs && wLand != view.wMeChair) {
        const auto place = [&](const BYTE cbCard) {
            // Skips an empty slot, a card already held, played or placed, and anything beyond the
            // landlord's count. A bottom card that is also in the shown hand is therefore placed
            // once.
            if (cbCard == 0 || bSeen[cbCard] || deal.cbCount[wLand] >= view.cbCardCount[wLand])
                return;
            bSeen[cbCard] = true;
            deal.cbHand[wLand][deal.cbCount[wLand]++] = cbCard;
        };
        for (BYTE i = 0; i < view.cbShownCount && i < LAND_MAX_COUNT; ++i)
            place(view.cbShownCard[i]);
        if (view.bBackKnown) {
            for (const BYTE cbCard : view.cbBackCard) place(cbCard);
        }
    }
    BYTE cbPool[LAND_FULL_COUNT];
    int nPool = 0;
    for (const BYTE cbCard : CLandLogic::m_cbCardData) {
        if (!bSeen[cbCard]) cbPool[nPool++] = cbCard;
    }
    // Fisher-Yates shuffle: slot i swaps with one of the slots 0 to i and is then settled. A pool
    // of one card or none skips the loop.
    for (int i = nPool - 1; i > 0; --i) std::swap(cbPool[i], cbPool[Next() % (i + 1)]);
    int nAt = 0;
    // The bottom cards leave the pool first, so they cannot turn up in a hand as well; BidValues
    // adds them to the landlord of each case.
    if (bWithBack) {
        if (nPool < LAND_BACK_COUNT) return false;
        for (BYTE& cbCard : deal.cbBack) cbCard = cbPool[nAt++];
    }
    for (int c = 0; c < kChairs; ++c) {
        if (c == view.wMeChair) continue;
        // A count larger than the hand array asks for no cards, so the loop below cannot write
        // past the array.
        const BYTE cbNeed = view.cbCardCount[c] > LAND_MAX_COUNT ? 0 : view.cbCardCount[c];
        // Carries on after the cards placed above: a landlord with 5 cards, 2 of them known, draws
        // 3 from the pool.
        while (deal.cbCount[c] < cbNeed) {
            if (nAt >= nPool) return false;
            deal.cbHand[c][deal.cbCount[c]++] = cbPool[nAt++];
        }
    }
    std::memcpy(deal.cbHand[view.wMeChair], view.cbHandCard, view.cbHandCount);
    deal.cbCount[view.wMeChair] = view.cbHandCount;
    return true;
}

void CStrongRobot::BidValues(const tagRobotView& view, double& fLand, double& fFarmer,
                             double& fLandWins) {
    fLand = fFarmer = fLandWins = 0.0;
    m_dwLastPlayouts = 0;
    m_Logic.SetLaiZi(view.cbLaiZiCard);
    const int nMe = view.wMeChair;
    int nDeals = 0;
    Deal deal;
    for (int d = 0; d < m_Budget.nBidDeals; ++d) {
        if (!SampleDeal(view, true, deal)) break;
        ++nDeals;
        // Both cases play the same deal, so the two averages differ by who is landlord and not by
        // the luck of the cards.
        for (int nCase = 0; nCase < 2; ++nCase) {
            int nLand = nMe;
            if (nCase == 1) {
                const int a = (nMe + 1) % kChairs;
                const int b = (nMe + 2) % kChairs;
                // A landlord already named in the view is taken as he is. Otherwise the stronger
                // of the two other hands gets the role, and on equal strength the next chair does.
                if (view.wLandUser < kChairs && view.wLandUser != nMe) {
                    nLand = view.wLandUser;
                } else {
                    nLand = Strength(m_Logic, deal.cbHand[b], deal.cbCount[b]) >
                                    Strength(m_Logic, deal.cbHand[a], deal.cbCount[a])
                                ? b
                                : a;
                }
            }
            CStrongPlayout playout(m_Logic);
            std::memcpy(playout.m_cbHand, deal.cbHand, sizeof(deal.cbHand));
            std::memcpy(playout.m_cbCount, deal.cbCount, sizeof(deal.cbCount));
            // Appended behind the landlord's own cards. The count is the write position here, so
            // it may only grow afterwards.
            std::memcpy(playout.m_cbHand[nLand] + playout.m_cbCount[nLand], deal.cbBack,
                        LAND_BACK_COUNT);
            playout.m_cbCount[nLand] =
                static_cast<BYTE>(playout.m_cbCount[nLand] + LAND_BACK_COUNT);
            playout.m_nLand = nLand;
            playout.Start(nLand);
            playout.Finish();
            ++m_dwLastPlayouts;
            (nCase == 0 ? fLand : fFarmer) += playout.Value(nMe);
            // An unfinished playout has winner -1: it is no win and adds 0 to the sums, but its
            // deal still counts in the average.
            if (nCase == 0 && playout.GetWinner() == nMe) fLandWins += 1.0;
        }
    }
    if (nDeals > 0) {
        fLand /= nDeals;
        fFarmer /= nDeals;
        fLandWins /= nDeals;
    }
}

// With the default budget, 144 wins in 160 deals just reach the 0.9 needed. The result must also
// beat farming: with 1.5 as landlord and 2.0 as farmer a plain call fails, while a snag compares
// 3.0 with 2.0 and passes. If no deal can be sampled all three values are 0, and the default win
// rate then refuses.
bool CStrongRobot::DecideCall(const tagRobotView& view, const bool bSnag) {
    if (view.wMeChair >= kChairs || view.cbHandCount == 0) return false;
    SeedFor(view, bSnag ? 2 : 1);
    double fLand = 0.0;
    double fFarmer = 0.0;
    double fWins = 0.0;
    BidValues(view, fLand, fFarmer, fWins);
    // The deals are played by quick policies, which judge the landlord's chances
    // kindly: he calls only when he wins clearly more often than not, and gains
    // by it (a snag doubles the stake).
    return fWins >= m_Budget.fCallWinRate && (bSnag ? 2.0 * fLand : fLand) > fFarmer;
}

bool CStrongRobot::DecideShow(const tagRobotView& view) {
    if (view.wMeChair >= kChairs || view.wLandUser != view.wMeChair || view.cbHandCount == 0)
        return false;
    SeedFor(view, 3);
    m_Logic.SetLaiZi(view.cbLaiZiCard);
    m_dwLastPlayouts = 0;
    int nWins = 0;
    int nDeals = 0;
    Deal deal;
    for (int d = 0; d < m_Budget.nBidDeals; ++d) {
        // The robot is already the landlord here, so no bottom cards are set aside or added to a
        // hand.
        if (!SampleDeal(view, false, deal)) break;
        CStrongPlayout playout(m_Logic);
        std::memcpy(playout.m_cbHand, deal.cbHand, sizeof(deal.cbHand));
        std::memcpy(playout.m_cbCount, deal.cbCount, sizeof(deal.cbCount));
        playout.m_nLand = view.wMeChair;
        playout.Start(view.wMeChair);
        if (playout.Finish() == view.wMeChair) ++nWins;
        ++nDeals;
        ++m_dwLastPlayouts;
    }
    // With 160 deals the bar is 115.2, so 116 wins are needed. Without a single deal the hand
    // stays hidden.
    return nDeals > 0 && nWins >= kShowWinRate * nDeals;
}

// Takes a play that empties the hand at once; otherwise cuts the legal plays down to candidates,
// adds a pass when answering, and compares them by playouts. The output is cleared first and
// filled only by the send lambda, so after false it holds no cards.
bool CStrongRobot::DecidePlay(const tagRobotView& view, CMD_C_OutCard& out) {
    out.cbCardType = TYPE_INVALID;
    out.cbCardCount = 0;
    std::memset(out.cbCardData, 0, sizeof(out.cbCardData));
    m_dwLastPlayouts = 0;
    if (view.wMeChair >= kChairs || view.cbHandCount == 0 || view.cbHandCount > LAND_MAX_COUNT)
        return false;
    if (view.wLandUser >= kChairs || view.cbTurnCount > LAND_MAX_COUNT) return false;
    m_Logic.SetLaiZi(view.cbLaiZiCard);
    const bool bLead = view.cbTurnCount == 0 || view.cbTurnType == TYPE_INVALID;
    const BYTE* const pHand = view.cbHandCard;
    const BYTE cbCount = view.cbHandCount;

    tagOutCardResult turn{};
    if (!bLead) {
        turn.cbCardType = view.cbTurnType;
        turn.cbCardCount = view.cbTurnCount;
        std::memcpy(turn.cbResultCard, view.cbTurnCard, view.cbTurnCount);
    }
    // Sends a play after the checks the table makes.
    const auto send = [&](const tagOutCardResult& play) {
        // The output is written only after every check has passed, so a refused play leaves it
        // untouched and the caller can try another.
        if (play.cbCardCount == 0 ||
            !m_Logic.VerdictOutCard(play.cbResultCard, play.cbCardCount, turn.cbResultCard,
                                    turn.cbCardCount, turn.cbCardType, nullptr) ||
            !m_Logic.IsTablePlay(play, turn.cbResultCard, turn.cbCardCount, turn.cbCardType))
            return false;
        out.cbCardType = play.cbCardType;
        SetOutCardData(out, play.cbResultCard, play.cbCardCount);
        return true;
    };
    // The least play: the answer when nothing better is found.
    const auto fallback = [&]() {
        tagOutCardResult least{};
        if (m_Logic.SearchOutCard(pHand, cbCount, bLead ? nullptr : &turn, &least) && send(least))
            return true;
        return false;
    };

    std::vector<tagOutCardPlay>& plays = m_Plays;
    m_Logic.SearchAllOutCard(pHand, cbCount, turn.cbResultCard, turn.cbCardCount, turn.cbCardType,
                             plays);
    // A play that empties the hand ends it.
    for (const tagOutCardPlay& play : plays) {
        // Going out needs no playouts. If the table checks refuse one such play, the search moves
        // on to the next.
        if (play.cbCardCount != cbCount) continue;
        tagOutCardResult cards;
        if (m_Logic.MakeOutCardPlay(pHand, cbCount, play, cards) && send(cards)) return true;
    }

    // One candidate per type, top and size: the one that spends the fewest wild
    // cards and the lowest, least broken cards for its wings.
    BYTE cbHeld[RANK_COUNT] = {};
    for (BYTE i = 0; i < cbCount; ++i) {
        if (!m_Logic.IsLaiZiCard(pHand[i])) {
            const BYTE r = CLandLogic::GetCardIndex(pHand[i]);
            if (r < RANK_COUNT) ++cbHeld[r];
        }
    }
    if (m_nSlotOf.size() != static_cast<size_t>(kKeyCount)) {
        m_nSlotOf.assign(kKeyCount, 0);
        m_dwSlotGen.assign(kKeyCount, 0);
    }
    // A new generation number makes every slot stale at once, without clearing the whole table for
    // each decision. The stamps start at 0 and the first decision uses 1, so fresh slots also
    // count as stale.
    ++m_dwGeneration;
    m_Candidates.clear();
    std::vector<int> cost;
    for (const tagOutCardPlay& play : plays) {
        // The three parts act as digits of one number, so different combinations of type, top and
        // size cannot share a key.
        const int nKey = (play.cbCardType * RANK_COUNT + play.cbTopIndex) * (MAX_CARD_COUNT + 1) +
                         play.cbCardCount;
        // Example: two cards of rank index 3 taken from three held cost 2 * 3 + 3 = 9; one wild
        // card in the play raises that to 25.
        int nCost = play.cbWildCount * 16;
        for (int r = 0; r < RANK_COUNT; ++r) {
            const BYTE e = play.RankCount(r);
            if (e == 0) continue;
            nCost += e * r;
            if (e < cbHeld[r]) nCost += 3;
        }
        // The first play with a key opens a slot, which points into both m_Candidates and cost.
        // The two lists must grow together, and the slots lose their meaning once the sort below
        // reorders the candidates.
        if (m_dwSlotGen[nKey] != m_dwGeneration) {
            m_dwSlotGen[nKey] = m_dwGeneration;
            m_nSlotOf[nKey] = static_cast<int>(m_Candidates.size());
            m_Candidates.push_back(play);
            cost.push_back(nCost);
        } else if (nCost < cost[m_nSlotOf[nKey]]) {
            m_Candidates[m_nSlotOf[nKey]] = play;
            cost[m_nSlotOf[nKey]] = nCost;
        }
    }
    // Preference on ties and for the cap: ordinary plays before bombs, low before high,
    // long before short.
    std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                     [](const tagOutCardPlay& a, const tagOutCardPlay& b) {
                         const bool ba = IsBombType(a.cbCardType);
                         const bool bb = IsBombType(b.cbCardType);
                         if (ba != bb) return bb;
                         if (a.cbTopIndex != b.cbTopIndex) return a.cbTopIndex < b.cbTopIndex;
                         return a.cbCardCount > b.cbCardCount;
                     });
    // Cuts from the back of the sorted list, so bombs go first and then the ordinary plays with
    // the highest tops.
    if (static_cast<int>(m_Candidates.size()) > m_Budget.nMaxCandidates)
        m_Candidates.resize(static_cast<size_t>(m_Budget.nMaxCandidates));

    struct Choice {
        tagOutCardResult play;  // cbCardCount 0: a pass
        double fSum;
        int nTried;
    };
    std::vector<Choice> choices;
    for (const tagOutCardPlay& play : m_Candidates) {
        Choice choice{};
        if (m_Logic.MakeOutCardPlay(pHand, cbCount, play, choice.play)) choices.push_back(choice);
    }
    // The pass goes in last, so on an exactly equal result a real play is preferred to it.
    if (!bLead) choices.push_back(Choice{});
    if (choices.empty()) return bLead && fallback();
    if (choices.size() == 1) {
        if (choices[0].play.cbCardCount == 0) return false;
        return send(choices[0].play) || fallback();
    }

    // The deals every candidate is judged in.
    SeedFor(view, 4);
    std::vector<Deal>& deals = m_Deals;
    deals.resize(static_cast<size_t>(std::max(1, m_Budget.nPlayDeals)));
    int nDeals = 0;
    for (Deal& deal : deals) {
        // Sampling stops at the first failure, and only the first nDeals entries are read below;
        // later ones may be left from an earlier decision.
        if (!SampleDeal(view, false, deal)) break;
        ++nDeals;
    }
    if (nDeals == 0) return fallback();

    const int nMe = view.wMeChair;
    const auto judge = [&](Choice& choice, const Deal& deal) {
        CStrongPlayout playout(m_Logic);
        std::memcpy(playout.m_cbHand, deal.cbHand, sizeof(deal.cbHand));
        std::memcpy(playout.m_cbCount, deal.cbCount, sizeof(deal.cbCount));
        // Plays made before this turn are carried over, because Value looks at them to recognise a
        // spring.
        std::memcpy(playout.m_cbTimes, view.cbPlayTimes, sizeof(view.cbPlayTimes));
        playout.m_nLand = view.wLandUser;
        playout.m_Turn = turn;
        playout.m_nOwner = bLead ? -1 : view.wTurnUser;
        playout.Start(nMe);
        // The candidate is forced as the first move and the policy plays everything after it.
        // Start has to run before this, since it resets the bomb count and the winner that this
        // move may set.
        playout.Apply(nMe, choice.play.cbCardCount == 0 ? nullptr : &choice.play);
        playout.Finish();
        choice.fSum += playout.Value(nMe);
        ++choice.nTried;
        ++m_dwLastPlayouts;
    };
    // Successive halving: every candidate in a few deals, then the better half in
    // twice as many, until one is left or the deals run out.
    std::vector<int> alive(choices.size());
    for (size_t i = 0; i < alive.size(); ++i) alive[i] = static_cast<int>(i);
    int nUpTo = 0;
    // Example with 48 deals, a first step of 4 and 10 choices: all 10 play deals 0 to 3, the best
    // 5 play 4 to 11, the best 3 play 12 to 27, and the last 2 play 28 to 47. That is 168 playouts
    // instead of 480.
    int nStep = std::max(1, std::min(m_Budget.nFirstDeals, nDeals));
    while (true) {
        const int nTo = std::min(nDeals, nUpTo + nStep);
        for (const int i : alive) {
            for (int d = nUpTo; d < nTo; ++d)
                judge(choices[static_cast<size_t>(i)], deals[static_cast<size_t>(d)]);
        }
        nUpTo = nTo;
        if (alive.size() <= 1 || nUpTo >= nDeals) break;
        // Plain sums can be compared here because every choice still alive has played exactly the
        // same deals.
        std::stable_sort(alive.begin(), alive.end(), [&](const int a, const int b) {
            return choices[static_cast<size_t>(a)].fSum > choices[static_cast<size_t>(b)].fSum;
        });
        // Rounds up, so 5 become 3 and the list never runs empty.
        alive.resize((alive.size() + 1) / 2);
        nStep *= 2;
    }
    int nBest = alive[0];
    for (const int i : alive) {
        const Choice& c = choices[static_cast<size_t>(i)];
        const Choice& b = choices[static_cast<size_t>(nBest)];
        // Compares the averages by cross-multiplying, without a division. A tie goes to the lower
        // index, which keeps the preference order of the sort.
        if (c.fSum * b.nTried > b.fSum * c.nTried ||
            (c.fSum * b.nTried == b.fSum * c.nTried && i < nBest))
            nBest = i;
    }
    const Choice& best = choices[static_cast<size_t>(nBest)];
    if (best.play.cbCardCount == 0) return false;
    return send(best.play) || fallback();
}

// The robot's bids, leads and answers. The robot sees every hand. It calls on
// strong cards and few singles, leads from the low end of its plan, feeds a
// partner that is about to go out, and blocks an opponent that could go out on
// its next play. Every play it sends is one the card rules accept on its turn.

#include <algorithm>

#include "Server/CServerLogic.h"

namespace {

constexpr BYTE kValueKing = 13;
constexpr BYTE kValueAce = 14;
constexpr BYTE kValueNine = 9;
// Bounds the climb in step 6 of AndroidOutCard, so it ends even if the search keeps finding
// answers.
constexpr BYTE kMaxChainSteps = 32;

uint16_t NextChair(const uint16_t wChair) {
    return static_cast<uint16_t>((wChair + 1) % 3);
}
// Adds 2 instead of subtracting 1, so chair 0 gives 2 without going below zero.
uint16_t PrevChair(const uint16_t wChair) {
    return static_cast<uint16_t>((wChair + 2) % 3);
}

tagOutCardResult SingleCard(const BYTE cbCard) {
    tagOutCardResult result{};
    result.cbCardType = TYPE_SINGLE;
    result.cbCardCount = 1;
    result.cbResultCard[0] = cbCard;
    return result;
}

// A count of 0 is how AndroidFirstOut reports that it found no lead; AndroidOutCard turns that
// into false.
void ClearOut(CMD_C_OutCard& out) {
    out.cbCardType = TYPE_INVALID;
    out.cbCardCount = 0;
    std::fill(out.cbCardData, out.cbCardData + LAND_MAX_COUNT, BYTE{0});
}

}  // namespace

// One zero or invalid card is enough to reject the hand. An empty list gives the loop nothing to
// reject, so callers that need cards test the count themselves.
bool CServerLogic::IsKnownHand(const BYTE cbCards[], const BYTE cbCount) {
    if (!IsBoundedList(cbCards, cbCount)) return false;
    for (BYTE i = 0; i < cbCount; ++i) {
        if (cbCards[i] == 0 || !IsValidCard(cbCards[i])) return false;
    }
    return true;
}

// Tells whether the hand can go out in one play. pResult gets the first reading in the list and
// stays untouched on failure; callers that only need a yes or no pass nullptr.
BYTE CServerLogic::WholeHandPlay(const BYTE cbCards[], const BYTE cbCount,
                                 tagOutCardResult* const pResult) const {
    if (cbCount == 0 || !IsKnownHand(cbCards, cbCount)) return TYPE_INVALID;
    CardResultArray list;
    const BYTE cbType = GetCardType(cbCards, cbCount, &list);
    if (cbType == TYPE_INVALID || list.GetCount() == 0) return TYPE_INVALID;
    if (pResult != nullptr) *pResult = list[0];
    return cbType;
}

// Writes out only after both checks pass, so a refused candidate leaves it as it was and the
// caller can try another. AndroidFirstOut describes a lead as nullptr, 0 and TYPE_INVALID.
bool CServerLogic::AcceptPlay(const tagOutCardResult& candidate, const BYTE cbTurnCard[],
                              const BYTE cbTurnCount, const BYTE cbTurnType,
                              CMD_C_OutCard& out) const {
    if (candidate.cbCardCount == 0 || candidate.cbCardCount > MAX_CARD_COUNT) return false;
    // The verdict only filters; what goes out is the candidate itself, which the
    // table takes as it stands.
    if (!VerdictOutCard(candidate.cbResultCard, candidate.cbCardCount, cbTurnCard, cbTurnCount,
                        cbTurnType, nullptr))
        return false;
    if (!IsTablePlay(candidate, cbTurnCard, cbTurnCount, cbTurnType)) return false;
    out.cbCardType = candidate.cbCardType;
    SetOutCardData(out, candidate.cbResultCard, candidate.cbCardCount);
    return true;
}

// Scores a hand by its cards above the ace and its count of singles. With 4 strong cards, 4
// singles give 3 and 5 give 2; with 2 strong cards, 4 singles give 2 and 5 give 0. IsCallLord
// accepts any nonzero score, IsBrightCard only 3.
BYTE CServerLogic::LandScore(const BYTE cbHand[], const BYTE cbCount,
                             const BYTE cbBackCard[]) const {
    // A hand it cannot read is never strong.
    if (cbCount == 0 || !IsKnownHand(cbHand, cbCount)) return 0;
    BYTE cbCards[MAX_CARD_COUNT];
    std::copy(cbHand, cbHand + cbCount, cbCards);
    BYTE cbTotal = cbCount;
    // Bottom cards it cannot read (a player's view before they are shown) are left out.
    if (cbCount == NORMAL_HAND_COUNT && cbBackCard != nullptr &&
        IsKnownHand(cbBackCard, BACK_CARD_COUNT)) {
        // Only a hand of exactly NORMAL_HAND_COUNT gets here, so a larger one is not given the
        // bottom cards on top.
        std::copy(cbBackCard, cbBackCard + BACK_CARD_COUNT, cbCards + cbTotal);
        cbTotal = static_cast<BYTE>(cbTotal + BACK_CARD_COUNT);
    }
    // The strong count below stops at the first card not above the ace, so the highest cards must
    // come first.
    SortCardList(cbCards, cbTotal, SORT_BY_VALUE);
    BYTE cbStrong = 0;
    while (cbStrong < cbTotal && GetCardLogicValue(cbCards[cbStrong]) > kValueAce) ++cbStrong;
    const BYTE cbSingles = AnalyseSinleCardCount(cbCards, cbTotal);
    if (cbStrong >= 4) {
        if (cbSingles <= 4) return 3;
        return cbSingles <= 16 ? 2 : 255;
    }
    if (cbStrong == 3) return cbSingles <= 16 ? 2 : 255;
    return cbSingles <= 4 ? 2 : 0;
}

bool CServerLogic::IsCallLord(const BYTE cbHand[], const BYTE cbCount,
                              const BYTE cbBackCard[]) const {
    return LandScore(cbHand, cbCount, cbBackCard) != 0;
}

bool CServerLogic::IsBrightCard(const BYTE cbHand[], const BYTE cbCount,
                                const BYTE cbBackCard[]) const {
    return LandScore(cbHand, cbCount, cbBackCard) == 3;
}

bool CServerLogic::IsHaveRocket(const BYTE cbCards[], const BYTE cbCount) const {
    if (!IsBoundedList(cbCards, cbCount)) return false;
    const BYTE* const pEnd = cbCards + cbCount;
    return std::find(cbCards, pEnd, CARD_BIG_JOKER) != pEnd &&
           std::find(cbCards, pEnd, CARD_SMALL_JOKER) != pEnd;
}

// Tries leads in order and stops at the first one AcceptPlay takes: against an opponent short of
// cards, for a partner short of cards, then the ordinary lead and its fallbacks. A branch whose
// candidates are all refused falls through to the next. On bad input out stays cleared.
void CServerLogic::AndroidFirstOut(const BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                                   const BYTE cbHandCount[LAND_PLAYER_COUNT],
                                   const uint16_t wMeChair, const uint16_t wLandUser,
                                   CMD_C_OutCard& out) const {
    ClearOut(out);
    if (cbHandCard == nullptr || cbHandCount == nullptr || wMeChair >= LAND_PLAYER_COUNT) return;
    const BYTE cbCount = cbHandCount[wMeChair];
    if (cbCount == 0 || cbCount > MAX_CARD_COUNT || !IsKnownHand(cbHandCard[wMeChair], cbCount))
        return;
    // Sorting a copy puts the highest card first and the lowest last, and leaves the caller's hand
    // in its order.
    BYTE cbSorted[MAX_CARD_COUNT];
    std::copy(cbHandCard[wMeChair], cbHandCard[wMeChair] + cbCount, cbSorted);
    SortCardList(cbSorted, cbCount, SORT_BY_VALUE);
    const tagOutCardResult highest = SingleCard(cbSorted[0]);
    const tagOutCardResult lowest = SingleCard(cbSorted[cbCount - 1]);

    CardResultArray plan;
    AnalyseCard(cbSorted, cbCount, plan);
    const int nPlan = plan.GetCount();
    const auto accept = [&](const tagOutCardResult& candidate) {
        return AcceptPlay(candidate, nullptr, 0, TYPE_INVALID, out);
    };
    // The last acceptable group of the plan that passes the test.
    const auto lastWhere = [&](const auto& test) {
        // Runs from the back of the plan, its low end. The test must come before accept, because
        // accept fills out as soon as it succeeds.
        for (int i = nPlan - 1; i >= 0; --i) {
            if (test(plan[i]) && accept(plan[i])) return true;
        }
        return false;
    };
    const auto firstWhere = [&](const auto& test) {
        for (int i = 0; i < nPlan; ++i) {
            if (test(plan[i]) && accept(plan[i])) return true;
        }
        return false;
    };
    // Matches by the numeric order of the TYPE_ constants, both ends included, so renumbering them
    // would change which groups are picked.
    const auto typeIn = [](const BYTE lo, const BYTE hi) {
        return [lo, hi](const tagOutCardResult& r) {
            return r.cbCardType >= lo && r.cbCardType <= hi;
        };
    };

    const uint16_t wNext = NextChair(wMeChair);
    const uint16_t wPrev = PrevChair(wMeChair);
    const bool bMeLand = wMeChair == wLandUser;
    const bool bNextLand = wNext == wLandUser;
    // With an unknown landlord bMeLand and bNextLand are both false, which would look like a
    // partner in the next chair; this flag prevents that.
    const bool bLandKnown = wLandUser < LAND_PLAYER_COUNT;

    // An opponent close to going out.
    if (bLandKnown && (bMeLand || bNextLand)) {
        // For the landlord both others are opponents, so the shorter hand decides: counts of 5 and
        // 2 give 2.
        BYTE h = cbHandCount[wNext];
        if (bMeLand) h = std::min(h, cbHandCount[wPrev]);
        if (h >= 1 && h <= 2) {
            if (h == 1) {
                // One card cannot answer a group of several; if the plan offers only singles, the
                // highest is the hardest to beat.
                if (lastWhere(
                        [](const tagOutCardResult& r) { return r.cbCardType != TYPE_SINGLE; }))
                    return;
                if (accept(highest)) return;
            } else {
                // Two cards could answer a single or a pair, so larger groups go first, then the
                // pair nearest the front of the plan, then the highest single.
                if (lastWhere(typeIn(TYPE_THREE, TYPE_ROCKET))) return;
                if (firstWhere(typeIn(TYPE_PAIR, TYPE_PAIR))) return;
                if (accept(highest)) return;
            }
        }
    }
    // Feed a partner that is about to go out.
    if (bLandKnown && !bMeLand && !bNextLand && cbHandCount[wNext] >= 1 &&
        cbHandCount[wNext] <= 2 && GetCardLogicValue(lowest.cbResultCard[0]) <= kValueNine) {
        // If the plan for 5, 8, 8 keeps the eights as a pair, a partner with two cards is led 8, 8
        // and a partner with one card is led the 5.
        if (cbHandCount[wNext] == 2 && cbCount > 1 && lastWhere([](const tagOutCardResult& r) {
                return r.cbCardType == TYPE_PAIR &&
                       GetCardLogicValue(r.cbResultCard[0]) <= kValueNine;
            }))
            return;
        if (accept(lowest)) return;
    }
    // The ordinary lead, from the low end of the plan.
    if (lastWhere(typeIn(TYPE_THREE_LINE_TAKE_ONE, TYPE_THREE_LINE_TAKE_TWO))) return;
    if (lastWhere(typeIn(TYPE_SINGLE_LINE, TYPE_THREE_LINE))) return;
    // Threes with attached cards are led here only up to the king; higher ones wait until the
    // small groups below have been tried.
    if (lastWhere([](const tagOutCardResult& r) {
            return (r.cbCardType == TYPE_THREE_TAKE_ONE || r.cbCardType == TYPE_THREE_TAKE_TWO) &&
                   GetCardLogicValue(r.cbResultCard[0]) <= kValueKing;
        }))
        return;
    {
        // The single, pair or three of the lowest first card; the earlier one on ties.
        int order[kMaxPlanGroups];
        int nOrder = 0;
        for (int i = 0; i < nPlan && nOrder < kMaxPlanGroups; ++i) {
            if (plan[i].cbCardType >= TYPE_SINGLE && plan[i].cbCardType <= TYPE_THREE)
                order[nOrder++] = i;
        }
        // The stable sort keeps plan order among equal values. A pair of 6, a single 4 and a three
        // of 4, in that order, are tried as single 4, three of 4, pair of 6.
        std::stable_sort(order, order + nOrder, [&](const int a, const int b) {
            return GetCardLogicValue(plan[a].cbResultCard[0]) <
                   GetCardLogicValue(plan[b].cbResultCard[0]);
        });
        for (int k = 0; k < nOrder; ++k) {
            if (accept(plan[order[k]])) return;
        }
    }
    if (lastWhere([](const tagOutCardResult& r) {
            return r.cbCardType == TYPE_THREE_TAKE_ONE || r.cbCardType == TYPE_THREE_TAKE_TWO ||
                   r.cbCardType == TYPE_THREE_LINE_TAKE_ONE ||
                   r.cbCardType == TYPE_THREE_LINE_TAKE_TWO;
        }))
        return;
    if (lastWhere([](const tagOutCardResult&) { return true; })) return;
    // Last resort: the least lead of the card rules.
    tagOutCardResult least{};
    if (SearchOutCard(cbSorted, cbCount, nullptr, 0, TYPE_INVALID, &least) && accept(least)) return;
    if (!accept(lowest)) ClearOut(out);
}

// Decides one turn: true means out holds a play, false means a pass with out cleared. The order of
// the steps sets their priority: finishing with the rocket comes before sparing the partner, and
// blocking an opponent comes before leaving the partner's play alone.
bool CServerLogic::AndroidOutCard(const BYTE cbHandCard[LAND_PLAYER_COUNT][MAX_CARD_COUNT],
                                  const BYTE cbHandCount[LAND_PLAYER_COUNT],
                                  const uint16_t wMeChair, const uint16_t wTurnUser,
                                  const uint16_t wLandUser, const BYTE cbTurnCard[],
                                  const BYTE cbTurnCount, const BYTE cbTurnType,
                                  CMD_C_OutCard& out) const {
    ClearOut(out);
    if (cbHandCard == nullptr || cbHandCount == nullptr || wMeChair >= LAND_PLAYER_COUNT)
        return false;
    // The steps below read the other hands too, so their counts are checked as well.
    for (uint16_t i = 0; i < LAND_PLAYER_COUNT; ++i) {
        if (cbHandCount[i] > MAX_CARD_COUNT) return false;
    }
    const BYTE* const pMe = cbHandCard[wMeChair];
    const BYTE cbCount = cbHandCount[wMeChair];
    if (cbCount == 0 || !IsKnownHand(pMe, cbCount)) return false;
    // Past the next check, an answer has a turn card list that is not null and holds at least one
    // card; step 7 relies on this when it reads the first card.
    const bool bLead = cbTurnCount == 0 || cbTurnType == TYPE_INVALID;
    if (!bLead && (cbTurnCount > MAX_CARD_COUNT || cbTurnCard == nullptr)) return false;

    // 1. Nothing answers the rocket.
    if (!bLead && cbTurnType == TYPE_ROCKET) return false;
    // 2. The rocket when the rest goes out on the next play.
    if (IsHaveRocket(pMe, cbCount)) {
        BYTE cbRest[MAX_CARD_COUNT];
        BYTE cbRestCount = 0;
        for (BYTE i = 0; i < cbCount; ++i) {
            if (pMe[i] != CARD_BIG_JOKER && pMe[i] != CARD_SMALL_JOKER)
                cbRest[cbRestCount++] = pMe[i];
        }
        // With both jokers and 8, 8 the rest is a pair, so the rocket goes now and the pair can
        // follow as the last play.
        if (cbRestCount == 0 || WholeHandPlay(cbRest, cbRestCount, nullptr) != TYPE_INVALID) {
            tagOutCardResult rocket{};
            const BYTE cbRocket[2] = {CARD_BIG_JOKER, CARD_SMALL_JOKER};
            SetOutCardResult(rocket, TYPE_ROCKET, cbRocket, 2, true);
            if (AcceptPlay(rocket, cbTurnCard, cbTurnCount, cbTurnType, out)) return true;
        }
    }
    // 3. A lead.
    if (bLead) {
        AndroidFirstOut(cbHandCard, cbHandCount, wMeChair, wLandUser, out);
        return out.cbCardCount != 0;
    }

    const bool bLandKnown = wLandUser < LAND_PLAYER_COUNT;
    const uint16_t wNext = NextChair(wMeChair);
    // If this partner sits next, the landlord between them has already let the play stand, so a
    // pass by the robot leaves the partner the lead. Step 4 rests on that.
    const bool bPartnerTurn = bLandKnown && wMeChair != wLandUser &&
                              wTurnUser < LAND_PLAYER_COUNT && wTurnUser != wLandUser &&
                              wTurnUser != wMeChair;
    // 4. The partner next in turn goes out on its next play: let it.
    if (bPartnerTurn && wTurnUser == wNext &&
        WholeHandPlay(cbHandCard[wNext], cbHandCount[wNext], nullptr) != TYPE_INVALID)
        return false;
    // 5. The least play that beats the turn.
    tagOutCardResult least{};
    if (!SearchOutCard(pMe, cbCount, cbTurnCard, cbTurnCount, cbTurnType, &least) ||
        least.cbCardCount == 0)
        return false;
    // Falls back to the least play when the chosen one is refused, and passes only when both are.
    const auto play = [&](const tagOutCardResult& candidate) {
        if (AcceptPlay(candidate, cbTurnCard, cbTurnCount, cbTurnType, out)) return true;
        if (AcceptPlay(least, cbTurnCard, cbTurnCount, cbTurnType, out)) return true;
        ClearOut(out);
        return false;
    };

    // 6. An opponent next in turn that goes out on its next play: beat it first.
    tagOutCardResult next{};
    // When the landlord is next this holds even if the partner made the turn play, so the block
    // can go over the partner.
    const bool bNextOpponent = bLandKnown && (wMeChair == wLandUser || wNext == wLandUser);
    // Skipped when the least play already empties the robot's own hand.
    if (least.cbCardCount < cbCount && bNextOpponent &&
        WholeHandPlay(cbHandCard[wNext], cbHandCount[wNext], &next) != TYPE_INVALID &&
        CompareCard(least.cbResultCard, least.cbCardCount, least.cbCardType, next.cbResultCard,
                    next.cbCardCount, next.cbCardType)) {
        if (IsOrdinaryType(next.cbCardType)) {
            // Climbs from the opponent's whole hand, each answer becoming the play to beat. Say
            // the turn is a single 5, the opponent holds only a 9 and the robot 7, J, K: least is
            // 7, which the 9 beats; the climb finds J, then K, and K is played.
            tagOutCardResult beat = next;
            tagOutCardResult found{};
            bool bOrdinary = false;
            for (BYTE step = 0; step < kMaxChainSteps; ++step) {
                tagOutCardResult answer{};
                if (!SearchOutCard(pMe, cbCount, beat.cbResultCard, beat.cbCardCount,
                                   beat.cbCardType, &answer) ||
                    answer.cbCardCount == 0)
                    break;
                if (IsBombType(answer.cbCardType)) {
                    // A bomb as the first answer means no ordinary play stops that hand, so it is
                    // used. Found later, it only ends the climb and stays in the hand.
                    if (step == 0) return play(answer);
                    break;
                }
                found = answer;
                bOrdinary = true;
                beat = answer;
            }
            return play(bOrdinary ? found : least);
        }
        // If nothing beats this hand, an ordinary least play still goes out, but a bomb or rocket
        // is kept and the robot passes.
        tagOutCardResult answer{};
        if (SearchOutCard(pMe, cbCount, next.cbResultCard, next.cbCardCount, next.cbCardType,
                          &answer) &&
            answer.cbCardCount != 0)
            return play(answer);
        if (IsOrdinaryType(least.cbCardType)) return play(least);
        return false;
    }
    // 7. Over the partner only with a low, plain play of the same type.
    if (bPartnerTurn) {
        // Over the partner's queen a king may go; over an ace the robot passes. Requiring the same
        // type keeps bombs in the hand.
        if (IsOrdinaryType(cbTurnType) && GetCardLogicValue(cbTurnCard[0]) <= kValueKing &&
            least.cbCardType == cbTurnType &&
            !IsHaveLaiZiCard(least.cbResultCard, least.cbCardCount))
            return play(least);
        return false;
    }
    return play(least);
}

// The robot's hand plan: the split of a hand into the fewest plays.
//
// The search walks the ranks from the top. At a rank it tries, in order, a bomb,
// leaving the rank to the final grouping, and the lines whose top is that rank;
// an alternative replaces the best plan only with strictly fewer groups, so the
// first plan of fewest groups wins. Two cuts keep the result and the cost low:
// a line is tried once, at its least wild use (later copies of it lead to the
// same plans and can only tie), and a path is dropped once it already holds as
// many groups as the best plan (the final grouping never merges groups).

#include <algorithm>

#include "Server/CServerLogic.h"

namespace {

// Turns a hand into a list of plays, working first on rank counts and then on real cards.
// AnalyseCard sets the wild cards apart, counts the naturals by rank and has RunPlanSearch check
// the bounds and start a PlanSearch. The search recurses over one shared count array and one path
// stack, undoing each change on the way back. When the ranks run out, Finish groups what is left
// and keeps the result if it beats the best so far. AnalyseCard then sorts the groups and draws
// their cards from a shrinking pool, so no card is used twice.
constexpr BYTE kUnitTypes[4] = {TYPE_INVALID, TYPE_SINGLE_LINE, TYPE_DOUBLE_LINE, TYPE_THREE_LINE};
// Indexed by the number of cards of one rank, as kUnitTypes is by the width of a line.
constexpr BYTE kPlainTypes[5] = {TYPE_INVALID, TYPE_SINGLE, TYPE_PAIR, TYPE_THREE, TYPE_HARD_BOMB};
// Must not exceed the size of cbWingIndex in tagOutIndex, which this bound protects.
constexpr int kMaxWing = 6;

// The inverse of kUnitTypes. Zero means the group is not a bare line; lines with wings also give
// zero, which keeps Finish from lengthening them with wild cards.
BYTE LineUnit(const BYTE cbType) {
    switch (cbType) {
        case TYPE_SINGLE_LINE:
            return 1;
        case TYPE_DOUBLE_LINE:
            return 2;
        case TYPE_THREE_LINE:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

// State of a single search run. path[0] to path[nPath - 1] are the groups chosen on the current
// branch, and best holds the first nBest groups of the best plan found.
struct CServerLogic::PlanSearch {
    using Group = tagOutIndex;

    const CServerLogic& logic;
    const bool bFast;
    Group path[kMaxPlanGroups]{};
    int nPath = 0;
    Group best[kMaxPlanGroups]{};
    // Starts above any size Finish accepts, so the first plan that fits is taken and the path cut
    // cannot act before then.
    int nBest = kMaxPlanGroups + 1;  // none yet
    uint32_t dwNodes = 0;

    PlanSearch(const CServerLogic& owner, const bool fast) : logic(owner), bFast(fast) {}

    static Group MakeGroup(const BYTE cbType, const BYTE cbCount, const BYTE cbTop) {
        Group group{};
        group.cbCardType = cbType;
        group.cbCardCount = cbCount;
        group.cbTopIndex = cbTop;
        return group;
    }

    void Push(const Group& group) { path[nPath++] = group; }

    // On entry the ranks above r are settled: their cards are in path or wait in counts for
    // Finish. Every branch must put counts and nPath back before the next one starts.
    void Search(BYTE (&counts)[RANK_COUNT], const BYTE cbWild, int r) {
        // Counted before the cut, so dropped calls also show in the reported number.
        ++dwNodes;
        if (bFast && nPath >= nBest) return;
        while (r >= 0 && counts[r] == 0) --r;
        if (r < 0) {
            Finish(counts, cbWild);
            return;
        }
        if (nPath >= kMaxPlanGroups) return;  // cannot happen with a real hand

        // Both jokers together are always taken as a rocket, with no other branch tried. Each
        // joker occurs at most once, so the search can go straight on at the two.
        if (r == INDEX_BIG_JOKER && counts[INDEX_SMALL_JOKER] > 0) {
            const BYTE cbBig = counts[INDEX_BIG_JOKER];
            const BYTE cbSmall = counts[INDEX_SMALL_JOKER];
            counts[INDEX_BIG_JOKER] = static_cast<BYTE>(cbBig - 1);
            counts[INDEX_SMALL_JOKER] = static_cast<BYTE>(cbSmall - 1);
            Push(MakeGroup(TYPE_ROCKET, 2, INDEX_BIG_JOKER));
            Search(counts, cbWild, INDEX_TWO);
            --nPath;
            counts[INDEX_BIG_JOKER] = cbBig;
            counts[INDEX_SMALL_JOKER] = cbSmall;
            return;
        }

        const BYTE cbHere = counts[r];
        // A bomb at r.
        if (r <= INDEX_TWO && cbHere <= 4 && cbHere + cbWild >= 4) {
            // Two naturals with two wild cards need 2 and make a soft bomb, while four naturals
            // need none and make a hard one.
            const BYTE cbNeed = static_cast<BYTE>(4 - cbHere);
            counts[r] = 0;
            Push(MakeGroup(cbNeed == 0 ? TYPE_HARD_BOMB : TYPE_SOFT_BOMB, 4, static_cast<BYTE>(r)));
            Search(counts, static_cast<BYTE>(cbWild - cbNeed), r - 1);
            --nPath;
            counts[r] = cbHere;
        }
        // Rank r left to the final grouping.
        Search(counts, cbWild, r - 1);
        // Lines whose top is r.
        if (r <= INDEX_ACE) SearchLines(counts, cbWild, r);
    }

    // Each line tried has its top at r and runs downward. Search calls this for ranks up to the
    // ace only, so twos and jokers never enter a line.
    void SearchLines(BYTE (&counts)[RANK_COUNT], const BYTE cbWild, const int r) {
        // The width never exceeds the natural cards at r, so the top rank itself needs no wild
        // card.
        const BYTE cbMaxUnit = std::min<BYTE>(counts[r], 3);
        // Budgets rise from zero, so among lines from the same top a plan with less wild use is
        // met first and wins a tie.
        for (int nBudget = 0; nBudget <= cbWild; ++nBudget) {
            for (int u = cbMaxUnit; u >= 1; --u) {
                const BYTE cbType = kUnitTypes[u];
                const int nMinLen = GetLineTypeMinLength(cbType);
                // Ranks start at 0, so a line of at least five ranks needs its top at index 4 or
                // higher.
                if (r < nMinLen - 1) continue;
                // Wild cards used by the line of each length, within the budget.
                int nUsed = 0;
                for (int nLen = 1; nLen <= r + 1; ++nLen) {
                    // Each step lengthens the line by one rank at the bottom, and nUsed carries
                    // the shortage of all ranks so far.
                    const int j = r - nLen + 1;
                    const int nShort = counts[j] >= u ? 0 : u - counts[j];
                    // The shortage never shrinks as the line grows, so every longer line would
                    // break the budget as well.
                    if (nUsed + nShort > nBudget) break;
                    nUsed += nShort;
                    if (nLen < nMinLen) continue;
                    // Wild cards may fill at most half of the line. Three of them are too many in
                    // a single line of 5 but fit in one of 6, so the loop goes on to longer lines.
                    if (nUsed != 0 && nUsed * 2 > nLen * u) continue;
                    // A line that needs no wild card, with two in hand, is taken by the plain
                    // search at budgets 0, 1 and 2, but here at 0 only.
                    if (bFast && nUsed != nBudget) continue;  // tried at its least budget
                    TakeLine(counts, cbWild, r, u, nLen, nUsed);
                }
            }
        }
    }

    void TakeLine(BYTE (&counts)[RANK_COUNT], const BYTE cbWild, const int r, const int u,
                  const int nLen, const int nUsed) {
        // A line touches many ranks, and some are cut to zero from less than u, so the whole array
        // is saved rather than added back.
        BYTE cbSaved[RANK_COUNT];
        std::copy(counts, counts + RANK_COUNT, cbSaved);
        const int nBottom = r - nLen + 1;
        int nEmpty = 0;  // lowest ranks of the line without a natural card
        while (nEmpty < nLen && counts[nBottom + nEmpty] == 0) ++nEmpty;
        for (int j = nBottom; j <= r; ++j) {
            counts[j] = static_cast<BYTE>(counts[j] >= u ? counts[j] - u : 0);
        }
        // Ranks at the bottom that are wild cards only can be moved above the top for a higher
        // line. With r = 4, length 5 and rank 0 empty, ranks 0 to 4 become 1 to 5. The ace is the
        // limit.
        const int nTop = std::min<int>(r + nEmpty, INDEX_ACE);
        Push(MakeGroup(kUnitTypes[u], static_cast<BYTE>(nLen * u), static_cast<BYTE>(nTop)));
        // Going on at r - 1 means that cards still at r start no second line and are left to
        // Finish.
        Search(counts, static_cast<BYTE>(cbWild - nUsed), r - 1);
        --nPath;
        std::copy(cbSaved, cbSaved + RANK_COUNT, counts);
    }

    // Lowest rank from cbFrom to cbTo holding exactly cbCount cards, or -1.
    static int LowestWith(const BYTE (&counts)[RANK_COUNT], const BYTE cbCount, const int nTo) {
        for (int i = 0; i <= nTo; ++i) {
            if (counts[i] == cbCount) return i;
        }
        return -1;
    }

    // Works on its own copy of the counts, because the caller's array is still needed by the
    // branches to come. The steps run in a fixed order, each using what the one before left over.
    void Finish(const BYTE (&input)[RANK_COUNT], BYTE cbWild) {
        BYTE counts[RANK_COUNT];
        std::copy(input, input + RANK_COUNT, counts);
        Group groups[kMaxPlanGroups * 2];
        int n = 0;
        for (int i = 0; i < nPath; ++i) groups[n++] = path[i];
        // Three lines come only from the search path, so the wing step below need not look past
        // this point.
        const int nLineGroups = n;

        // Bombs of four naturals; threes completed by a wild card.
        for (int i = INDEX_TWO; i >= 0; --i) {
            // Ranks are visited from the two downward, so the highest threes get the wild cards
            // first.
            if (counts[i] == 4) {
                groups[n++] = MakeGroup(TYPE_HARD_BOMB, 4, static_cast<BYTE>(i));
                counts[i] = 0;
            } else if (counts[i] == 3 && cbWild > 0) {
                groups[n++] = MakeGroup(TYPE_SOFT_BOMB, 4, static_cast<BYTE>(i));
                counts[i] = 0;
                --cbWild;
            }
        }
        // Wings of the three lines.
        for (int g = 0; g < nLineGroups; ++g) {
            Group& line = groups[g];
            if (line.cbCardType != TYPE_THREE_LINE) continue;
            // The card count includes wild cards, so this is the full length of the line.
            const int nThrees = line.cbCardCount / 3;
            int nPairs = 0;
            for (int i = 0; i <= INDEX_TWO; ++i) nPairs += counts[i] == 2 ? 1 : 0;
            // Pairs are preferred as wings, and one is needed for every three: two threes with two
            // pairs make 10 cards. Too few pairs or too large a play leads to single wings below.
            if (nPairs >= nThrees && nThrees * 5 <= MAX_CARD_COUNT && nThrees <= kMaxWing) {
                int nTaken = 0;
                for (int i = 0; i <= INDEX_TWO && nTaken < nThrees; ++i) {
                    if (counts[i] != 2) continue;
                    counts[i] = 0;
                    line.cbWingIndex[nTaken++] = static_cast<BYTE>(i);
                }
                line.cbCardType = TYPE_THREE_LINE_TAKE_TWO;
                line.cbCardCount = static_cast<BYTE>(line.cbCardCount + 2 * nThrees);
                continue;
            }
            if (nThrees * 4 > MAX_CARD_COUNT || nThrees > kMaxWing) continue;
            BYTE cbWings[kMaxWing];
            int nTaken = 0;
            // Ranks holding one card are used first, then pairs, then threes, lowest rank first
            // within each, so loose cards go before a group is broken. Each rank is taken at most
            // once and jokers are allowed.
            for (BYTE c = 1; c <= 3 && nTaken < nThrees; ++c) {
                for (int i = 0; i < RANK_COUNT && nTaken < nThrees; ++i) {
                    if (counts[i] == c) cbWings[nTaken++] = static_cast<BYTE>(i);
                }
            }
            // Nothing has been taken from counts yet, so a line short of wings stays bare and the
            // ranks stay whole.
            if (nTaken < nThrees) continue;
            for (int k = 0; k < nThrees; ++k) {
                --counts[cbWings[k]];
                line.cbWingIndex[k] = cbWings[k];
            }
            line.cbCardType = TYPE_THREE_LINE_TAKE_ONE;
            line.cbCardCount = static_cast<BYTE>(line.cbCardCount + nThrees);
        }
        // Threes with a pair or a single.
        for (int i = 0; i <= INDEX_TWO; ++i) {
            if (counts[i] != 3) continue;
            // The search for a wing stops at the ace, so twos and jokers are kept out of these
            // plays. The lowest pair comes first, and a single is used only when no pair is left.
            int nWing = LowestWith(counts, 2, INDEX_ACE);
            BYTE cbType = TYPE_THREE_TAKE_TWO;
            if (nWing < 0) {
                nWing = LowestWith(counts, 1, INDEX_ACE);
                cbType = TYPE_THREE_TAKE_ONE;
            }
            if (nWing < 0) continue;
            Group group =
                MakeGroup(cbType, static_cast<BYTE>(3 + counts[nWing]), static_cast<BYTE>(i));
            // counts[nWing] goes into the size above, giving 5 cards with a pair or 4 with a
            // single, so it may only be cleared after the group is made.
            group.cbWingIndex[0] = static_cast<BYTE>(nWing);
            groups[n++] = group;
            counts[i] = 0;
            counts[nWing] = 0;
        }
        // Whatever is left, rank by rank.
        for (int i = 0; i < RANK_COUNT; ++i) {
            if (counts[i] == 0) continue;
            // Two different jokers are no pair, so each becomes its own single. Both can arrive
            // here only when the search began below the big joker.
            if (i >= INDEX_SMALL_JOKER) {
                for (BYTE k = 0; k < counts[i]; ++k) {
                    groups[n++] = MakeGroup(TYPE_SINGLE, 1, static_cast<BYTE>(i));
                }
            } else {
                groups[n++] = MakeGroup(kPlainTypes[std::min<BYTE>(counts[i], 4)],
                                        std::min<BYTE>(counts[i], 4), static_cast<BYTE>(i));
            }
            counts[i] = 0;
        }
        // Wild cards still free: threes to bombs, lines upward, small groups up.
        if (cbWild > 0) {
            for (int g = n - 1; g >= 0 && cbWild > 0; --g) {
                if (groups[g].cbCardType != TYPE_THREE) continue;
                groups[g].cbCardType = TYPE_SOFT_BOMB;
                groups[g].cbCardCount = 4;
                --cbWild;
            }
            for (int g = 0; g < n && cbWild > 0; ++g) {
                const BYTE cbUnit = LineUnit(groups[g].cbCardType);
                if (cbUnit == 0 || groups[g].cbTopIndex > INDEX_ACE - 1) continue;
                // Each step adds one whole rank. A double line with its top at 7 and three wild
                // cards reaches 8, and the one wild card left goes to the steps below.
                while (groups[g].cbTopIndex < INDEX_ACE && cbWild >= cbUnit) {
                    ++groups[g].cbTopIndex;
                    groups[g].cbCardCount = static_cast<BYTE>(groups[g].cbCardCount + cbUnit);
                    cbWild = static_cast<BYTE>(cbWild - cbUnit);
                }
            }
            for (int g = 0; g < n && cbWild > 0; ++g) {
                Group& group = groups[g];
                if ((group.cbCardType != TYPE_SINGLE && group.cbCardType != TYPE_PAIR) ||
                    group.cbTopIndex > INDEX_TWO)
                    continue;
                // A single with two wild cards becomes a three, and with three a soft bomb. The
                // number of groups stays the same, so wild cards placed here cost no extra play.
                while (group.cbCardCount < 4 && cbWild > 0) {
                    ++group.cbCardCount;
                    --cbWild;
                }
                group.cbCardType =
                    group.cbCardCount == 4 ? TYPE_SOFT_BOMB : kPlainTypes[group.cbCardCount];
            }
            // Only wild cards that no group could take form a play of their own, at their own rank
            // where that is not above the two.
            if (cbWild > 0) {
                const BYTE cbWildIndex =
                    logic.GetLaiZiIndex() <= INDEX_TWO ? logic.GetLaiZiIndex() : INDEX_TWO;
                const BYTE cbCount = std::min<BYTE>(cbWild, 4);
                groups[n++] = MakeGroup(cbCount == 4 ? TYPE_WILD_BOMB : kPlainTypes[cbCount],
                                        cbCount, cbWildIndex);
            }
        }
        // Strictly fewer is required, so the first plan of a given size stays. The second test
        // keeps the copy inside best.
        if (n < nBest && n <= kMaxPlanGroups) {
            std::copy(groups, groups + n, best);
            nBest = n;
        }
    }
};

// Clears groups and the node count before any check, so a refused input returns false with an
// empty plan. The caller's counts are only read.
bool CServerLogic::RunPlanSearch(BYTE cbIndex[RANK_COUNT], const BYTE cbWild, const BYTE cbTop,
                                 const bool bFast, OutIndexArray& groups,
                                 uint32_t* const pNodes) const {
    groups.RemoveAll();
    if (pNodes != nullptr) *pNodes = 0;
    if (cbIndex == nullptr) return false;
    // Bounded input: at most four naturals per rank (one joker each), four wild cards.
    BYTE counts[RANK_COUNT];
    // Wild cards count toward the hand limit, which also bounds how many groups the path can hold.
    int nTotal = cbWild;
    for (int i = 0; i < RANK_COUNT; ++i) {
        const BYTE cbLimit = i >= INDEX_SMALL_JOKER ? 1 : 4;
        if (cbIndex[i] > cbLimit) return false;
        counts[i] = cbIndex[i];
        nTotal += counts[i];
    }
    if (cbWild > 4 || nTotal > MAX_CARD_COUNT) return false;
    PlanSearch search(*this, bFast);
    // The start rank is capped at the last one, so a larger cbTop cannot index past the counts.
    search.Search(counts, cbWild, std::min<int>(cbTop, RANK_COUNT - 1));
    if (pNodes != nullptr) *pNodes = search.dwNodes;
    for (int i = 0; i < search.nBest && i <= kMaxPlanGroups; ++i) groups.Add(search.best[i]);
    return true;
}

bool CServerLogic::AnalyseCardIndex(BYTE cbIndex[RANK_COUNT], const BYTE cbWild, const BYTE cbTop,
                                    OutIndexArray& groups, uint32_t* const pNodes) const {
    return RunPlanSearch(cbIndex, cbWild, cbTop, true, groups, pNodes);
}

bool CServerLogic::AnalyseCardIndexPlain(BYTE cbIndex[RANK_COUNT], const BYTE cbWild,
                                         const BYTE cbTop, OutIndexArray& groups,
                                         uint32_t* const pNodes) const {
    return RunPlanSearch(cbIndex, cbWild, cbTop, false, groups, pNodes);
}

void CServerLogic::AnalyseCard(const BYTE cbCards[], const BYTE cbCount,
                               CardResultArray& plan) const {
    plan.RemoveAll();
    // An empty, oversized or unknown hand leaves the plan empty.
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount) || !IsKnownHand(cbCards, cbCount)) return;
    CardResultArray whole;
    // One play is already the fewest possible, so the search is skipped and the first reading of
    // the hand is used.
    if (GetCardType(cbCards, cbCount, &whole) != TYPE_INVALID && whole.GetCount() > 0) {
        plan.Add(whole[0]);
        return;
    }
    // One running pool: every group takes its cards from what the earlier ones left.
    BYTE cbNatural[MAX_CARD_COUNT];
    BYTE cbWildCards[MAX_CARD_COUNT];
    std::copy(cbCards, cbCards + cbCount, cbNatural);
    // The naturals stay in cbNatural and the wild cards go to cbWildCards; from here on the two
    // pools are counted and reduced separately.
    BYTE cbWild = RemoveLaiZiCard(cbNatural, cbCount, cbWildCards);
    BYTE cbNaturalCount = static_cast<BYTE>(cbCount - cbWild);
    BYTE cbIndex[RANK_COUNT] = {};
    SwitchCardToIndex(cbNatural, cbNaturalCount, cbIndex, false);

    OutIndexArray groups;
    if (!AnalyseCardIndex(cbIndex, cbWild, INDEX_BIG_JOKER, groups)) return;
    tagOutIndex* const pBegin = groups.GetData();
    // Groups that compare equal keep their order from the search, so the same hand gives the same
    // plan.
    std::stable_sort(pBegin, pBegin + groups.GetCount(),
                     [](const tagOutIndex& a, const tagOutIndex& b) { return a > b; });

    for (int g = 0; g < groups.GetCount(); ++g) {
        const tagOutIndex& group = groups[g];
        BYTE cbRanks[MAX_CARD_COUNT];
        BYTE cbSizes[MAX_CARD_COUNT];
        BYTE k = 0;
        const BYTE cbType = group.cbCardType;
        tagOutCardResult result{};
        if (cbType == TYPE_ROCKET) {
            const BYTE cbRocket[2] = {CARD_BIG_JOKER, CARD_SMALL_JOKER};
            SetOutCardResult(result, TYPE_ROCKET, cbRocket, 2, true);
        } else {
            if (cbType == TYPE_THREE_TAKE_ONE || cbType == TYPE_THREE_TAKE_TWO ||
                cbType == TYPE_THREE_LINE_TAKE_ONE || cbType == TYPE_THREE_LINE_TAKE_TWO) {
                const BYTE cbWingSize =
                    (cbType == TYPE_THREE_TAKE_ONE || cbType == TYPE_THREE_LINE_TAKE_ONE) ? 1 : 2;
                // Ten cards with pair wings are 10 / 5 = 2 threes, and eight with single wings are
                // 8 / 4 = 2. A lone three with its wing gives 1 by the same rule.
                const BYTE cbThrees = static_cast<BYTE>(group.cbCardCount / (3 + cbWingSize));
                // The second test stops at rank 0, where the unsigned subtraction would otherwise
                // wrap round.
                for (BYTE t = 0; t < cbThrees && t <= group.cbTopIndex; ++t) {
                    cbRanks[k] = static_cast<BYTE>(group.cbTopIndex - t);
                    cbSizes[k++] = 3;
                }
                for (BYTE t = 0; t < cbThrees && t < kMaxWing; ++t) {
                    cbRanks[k] = group.cbWingIndex[t];
                    cbSizes[k++] = cbWingSize;
                }
            } else if (const BYTE cbUnit = LineUnit(cbType); cbUnit != 0) {
                const BYTE cbLen = static_cast<BYTE>(group.cbCardCount / cbUnit);
                for (BYTE t = 0; t < cbLen && t <= group.cbTopIndex; ++t) {
                    cbRanks[k] = static_cast<BYTE>(group.cbTopIndex - t);
                    cbSizes[k++] = cbUnit;
                }
            } else {
                cbRanks[k] = group.cbTopIndex;
                cbSizes[k++] = group.cbCardCount;
            }
            // The cards are picked from what is still in the two pools. A group that cannot be
            // built is skipped without adding a play.
            if (!SetOutCardResult2(result, cbType, cbNatural, cbNaturalCount, cbWildCards, cbWild,
                                   cbRanks, cbSizes, k))
                continue;
        }
        // Take the group's cards out of the pool.
        for (BYTE c = 0; c < result.cbCardCount; ++c) {
            const BYTE cbCard = result.cbResultCard[c];
            if (IsLaiZiCard(cbCard)) {
                // A wild card in a play carries the face it stands for, so it must be turned back
                // into its own card before it can be found in the wild pool.
                const BYTE cbOriginal = GetOriginalCard(cbCard);
                BYTE* const pEnd = cbWildCards + cbWild;
                BYTE* const pFound = std::find(cbWildCards, pEnd, cbOriginal);
                if (pFound != pEnd) {
                    std::copy(pFound + 1, pEnd, pFound);
                    --cbWild;
                }
            } else {
                BYTE* const pEnd = cbNatural + cbNaturalCount;
                // Only the live part of the pool is searched, and closing the gap keeps it
                // contiguous for the next group. The jokers of a rocket leave through here too.
                BYTE* const pFound = std::find(cbNatural, pEnd, cbCard);
                if (pFound != pEnd) {
                    std::copy(pFound + 1, pEnd, pFound);
                    --cbNaturalCount;
                }
            }
        }
        plan.Add(result);
    }
}

// Counts single plays only, so a single card used as a wing is not included. Each call runs the
// whole plan, and a hand that cannot be planned gives 0.
BYTE CServerLogic::AnalyseSinleCardCount(const BYTE cbCards[], const BYTE cbCount) const {
    CardResultArray plan;
    AnalyseCard(cbCards, cbCount, plan);
    BYTE cbSingles = 0;
    for (int i = 0; i < plan.GetCount(); ++i) {
        if (plan[i].cbCardType == TYPE_SINGLE) ++cbSingles;
    }
    return cbSingles;
}

// Search helpers on the index form of the natural cards, and the candidate
// plays of each kind in the order the search prefers them: fewest wild cards,
// then the lowest rank; exact groups before broken ones.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Logic/CLandLogic.h"

namespace {

// Hands the caller's result through the untyped context pointer of a CandidateSink. It only
// borrows the pointer, so the result has to outlive the enumeration.
struct FirstContext {
    tagOutCardResult* pOut;
};

// Returning true tells the enumerators that the play was taken, so they stop. With this sink an
// enumeration therefore ends at its first and most preferred candidate.
bool AcceptFirstCandidate(const void* pContext, tagOutCardResult& candidate) {
    *static_cast<const FirstContext*>(pContext)->pOut = candidate;
    return true;
}

}  // namespace

// ---- Search helpers on the index form ------------------------------------------------

BYTE CLandLogic::SearchSameCardByIndex(const BYTE cbIndex[RANK_COUNT], const BYTE cbNeed,
                                       const BYTE cbLowest, const BYTE cbWild) const {
    if (cbIndex == nullptr || cbLowest >= RANK_COUNT || cbNeed == 0) return INVALID_INDEX;
    // A group of exactly the wanted size wins over any lower rank that would have to be broken.
    // With cbNeed 2, three cards at index 0 and two at index 5, the answer is 5.
    for (BYTE i = cbLowest; i < RANK_COUNT; ++i) {
        if (cbIndex[i] == cbNeed) return i;
    }
    // Wild cards can stand in only for ranks up to INDEX_TWO, so a search that starts at the
    // jokers needs no passes with wild cards.
    const BYTE cbMaxWild = cbLowest >= INDEX_SMALL_JOKER ? 0 : cbWild;
    // Pass 0 finds larger groups to break, and each later pass allows one wild card more. With
    // cbNeed 3, one card at index 0, two at index 4 and two wild cards, pass 1 returns 4 before
    // pass 2 could reach 0. Once w reaches cbNeed even an empty rank qualifies. Only the rank is
    // returned, so callers work out the wild cards spent from the count.
    for (BYTE w = 0; w <= cbMaxWild; ++w) {
        for (BYTE i = cbLowest; i < RANK_COUNT; ++i) {
            if (cbIndex[i] >= cbNeed || (i <= INDEX_TWO && cbIndex[i] + w >= cbNeed)) return i;
        }
    }
    return INVALID_INDEX;
}

// Finds ranks for several groups at once, greedily in the order of cbNeeds and without
// backtracking. An early group may thus use up cards or wild cards that a later one needed. On
// failure the leading entries of cbOutRanks may already be written, so they count only when the
// result is true.
bool CLandLogic::SearchCardByIndex(const BYTE cbIndex[RANK_COUNT], const BYTE cbLowest,
                                   const BYTE cbWild, const BYTE cbNeeds[], const BYTE cbGroups,
                                   BYTE cbOutRanks[]) const {
    if (cbIndex == nullptr || cbNeeds == nullptr || cbOutRanks == nullptr) return false;
    if (cbGroups == 0 || cbGroups > MAX_CARD_COUNT) return false;
    // Groups are taken out of a copy, so the caller's counts stay intact while later groups see
    // only what is left.
    BYTE cbCopy[RANK_COUNT];
    std::memcpy(cbCopy, cbIndex, RANK_COUNT);
    BYTE cbLeft = cbWild;
    for (BYTE j = 0; j < cbGroups; ++j) {
        // Only the first group has to reach cbLowest; the others are side cards and may come from
        // any rank.
        const BYTE r = SearchSameCardByIndex(cbCopy, cbNeeds[j], j == 0 ? cbLowest : 0, cbLeft);
        if (r == INVALID_INDEX) return false;
        if (cbCopy[r] >= cbNeeds[j]) {
            cbCopy[r] = static_cast<BYTE>(cbCopy[r] - cbNeeds[j]);
        } else {
            // The rank was short, so wild cards cover the gap and the rank is used up: a need of 3
            // with two cards there costs one wild card.
            cbLeft = static_cast<BYTE>(cbLeft - (cbNeeds[j] - cbCopy[r]));
            cbCopy[r] = 0;
        }
        cbOutRanks[j] = r;
    }
    return true;
}

// Wild cards a window of cbLength ranks ending at cbTop needs.
static int LineNeed(const BYTE cbIndex[RANK_COUNT], const BYTE cbUnit, const BYTE cbLength,
                    const int cbTop) {
    int nNeed = 0;
    // Spare cards in one rank never offset a gap in another. For pairs over counts 2, 1 and 0 the
    // need is 0 + 1 + 2 = 3. The caller must keep cbTop at cbLength - 1 or higher, or the window
    // would start below index 0.
    for (int j = cbTop - cbLength + 1; j <= cbTop; ++j) {
        if (cbIndex[j] < cbUnit) nNeed += cbUnit - cbIndex[j];
    }
    return nNeed;
}

// Returns the top rank of the run that needs the fewest wild cards, the lowest such run on a tie,
// or INVALID_INDEX when none is affordable. cbTop is the lowest top rank allowed. Without bExact
// the run found is then lengthened upwards, and pOutLength tells the caller how long it became.
BYTE CLandLogic::SearchLineByIndex(const BYTE cbIndex[RANK_COUNT], const BYTE cbUnit,
                                   const BYTE cbLength, const BYTE cbTop, const BYTE cbWild,
                                   const bool bExact, BYTE* pOutLength) const {
    if (pOutLength != nullptr) *pOutLength = 0;
    if (cbIndex == nullptr || cbUnit < 1 || cbUnit > 3 || cbLength == 0 || cbLength > 12) {
        return INVALID_INDEX;
    }
    // A window cannot start below index 0, so the top is raised if needed: with length 5 and cbTop
    // 2 the first window ends at index 4.
    const int nFirstTop = cbTop < cbLength - 1 ? cbLength - 1 : cbTop;
    int nBestTop = -1;
    // Starting one above the wild cards in hand means the strict comparison below accepts only
    // affordable windows, and keeps the lowest top among equals.
    int nBestNeed = cbWild + 1;
    // Stopping at the ace keeps the 2 and the jokers out of runs.
    for (int top = nFirstTop; top <= INDEX_ACE; ++top) {
        const int nNeed = LineNeed(cbIndex, cbUnit, cbLength, top);
        if (nNeed < nBestNeed) {
            nBestNeed = nNeed;
            nBestTop = top;
        }
    }
    if (nBestTop < 0) return INVALID_INDEX;
    BYTE cbFound = cbLength;
    if (!bExact) {
        int nLeft = cbWild - nBestNeed;
        // Top and length grow together, so the bottom rank stays put: a run of 5 ending at index 4
        // becomes a run of 6 ending at index 5. Growth ends at the first rank the remaining wild
        // cards cannot complete.
        while (nBestTop < INDEX_ACE && cbFound < 12) {
            const int nShort = cbIndex[nBestTop + 1] < cbUnit ? cbUnit - cbIndex[nBestTop + 1] : 0;
            if (nShort > nLeft) break;
            nLeft -= nShort;
            ++nBestTop;
            ++cbFound;
        }
    }
    if (pOutLength != nullptr) *pOutLength = cbFound;
    return static_cast<BYTE>(nBestTop);
}

// Turns a plan of groups, each a rank and a size, into actual cards: natural cards first, then
// wild cards written for that rank. The enumerators decide on ranks and counts only and leave it
// to this method to check that the plan can be dealt.
bool CLandLogic::SetOutCardResult2(tagOutCardResult& result, const BYTE cbType,
                                   const BYTE cbNaturals[], const BYTE cbNatural,
                                   const BYTE cbWilds[], const BYTE cbWild, const BYTE cbRanks[],
                                   const BYTE cbSizes[], const BYTE cbGroups) const {
    // The result is cleared first and filled only at the very end, so a plan that fails half way
    // leaves it all zero.
    std::memset(&result, 0, sizeof(result));
    if (!IsBoundedList(cbNaturals, cbNatural) || !IsBoundedList(cbWilds, cbWild)) return false;
    if (cbGroups == 0 || cbRanks == nullptr || cbSizes == nullptr) return false;
    // One working copy serves all groups, so GetCardByIndex never gets the caller's own array.
    BYTE cbWork[MAX_CARD_COUNT];
    if (cbNatural > 0) std::memcpy(cbWork, cbNaturals, cbNatural);
    BYTE cbOut[MAX_CARD_COUNT];
    BYTE cbPos = 0;
    // This runs on across the groups, so no wild card is spent twice in one play.
    BYTE cbWildUsed = 0;
    for (BYTE g = 0; g < cbGroups; ++g) {
        // Checking the size against the room left keeps cbOut within MAX_CARD_COUNT whatever sizes
        // the plan holds.
        if (cbSizes[g] > MAX_CARD_COUNT - cbPos || cbRanks[g] >= RANK_COUNT) return false;
        BYTE cbGot = GetCardByIndex(cbRanks[g], cbWork, cbNatural, cbOut + cbPos, cbSizes[g], true);
        cbPos = static_cast<BYTE>(cbPos + cbGot);
        // cbGot goes on from the natural cards found: a group of 3 with two natural cards takes
        // one wild card. Running out of wild cards rejects the whole plan.
        for (; cbGot < cbSizes[g]; ++cbGot) {
            if (cbWildUsed >= cbWild) return false;
            const BYTE cbSub =
                MakeSubstituteCard(GetOriginalCard(cbWilds[cbWildUsed++]), cbRanks[g]);
            if (cbSub == 0) return false;
            cbOut[cbPos++] = cbSub;
        }
    }
    SetOutCardResult(result, cbType, cbOut, cbPos, false);
    return true;
}

// ---- Candidate enumeration -------------------------------------------------------------

namespace {

// Wing groups of cbSize cards, lowest first: exact groups, then broken larger
// groups, then a natural card topped up with wild cards, and for single wings
// a wild card as itself. cbCounts and cbWildLeft are consumed.
bool PickWings(BYTE cbCounts[RANK_COUNT], const BYTE cbSize, const BYTE cbGroups, BYTE& cbWildLeft,
               const bool bJokers, const bool bTwos, const int nExclude, const BYTE cbWildIndex,
               BYTE cbRanks[], bool& bUsedWild, bool& bUsedJoker, bool& bUsedTwo) {
    // The flags describe this call only. Callers use them to discard a choice that mixes wild
    // cards with a joker or a pair of 2s and then try again with tighter limits.
    bUsedWild = bUsedJoker = bUsedTwo = false;
    // Jokers can serve only as single wings, and only if the caller allows them. A pair of 2s
    // depends on bTwos, whereas a single 2 needs no permission.
    auto allowed = [&](const int r) {
        if (r == nExclude) return false;
        if (r >= INDEX_SMALL_JOKER) return bJokers && cbSize == 1;
        if (r == INDEX_TWO && cbSize >= 2) return bTwos;
        return true;
    };
    for (BYTE g = 0; g < cbGroups; ++g) {
        int nFound = -1;
        // The three scans share nFound, so a later one runs only if those before it found nothing.
        // Counts shrink after each group, so a broken group can serve again: four cards of a rank
        // may yield two pairs.
        for (int r = 0; r < RANK_COUNT && nFound < 0; ++r) {
            if (allowed(r) && cbCounts[r] == cbSize) nFound = r;
        }
        for (int r = 0; r < RANK_COUNT && nFound < 0; ++r) {
            if (allowed(r) && cbCounts[r] > cbSize) nFound = r;
        }
        // This scan matters for pairs only, since a single would already have been found above. It
        // asks for at least one natural card, so a pair of nothing but wild cards is never built
        // here.
        for (int r = 0; r <= INDEX_TWO && nFound < 0; ++r) {
            if (allowed(r) && cbCounts[r] >= 1 && cbCounts[r] + cbWildLeft >= cbSize) nFound = r;
        }
        // No natural card is left. A single wing can still be a wild card, recorded under the wild
        // cards' own rank, provided there is such a rank; a pair fails here.
        if (nFound < 0) {
            if (cbSize != 1 || cbWildLeft == 0 || cbWildIndex == INVALID_INDEX) return false;
            --cbWildLeft;
            bUsedWild = true;
            cbRanks[g] = cbWildIndex;
            continue;
        }
        // For a pair from a rank with one card, cbTake is 1 and one wild card pays for the rest.
        const BYTE cbTake = cbCounts[nFound] < cbSize ? cbCounts[nFound] : cbSize;
        cbCounts[nFound] = static_cast<BYTE>(cbCounts[nFound] - cbTake);
        if (cbTake < cbSize) {
            cbWildLeft = static_cast<BYTE>(cbWildLeft - (cbSize - cbTake));
            bUsedWild = true;
        }
        if (nFound >= INDEX_SMALL_JOKER) bUsedJoker = true;
        if (nFound == INDEX_TWO) bUsedTwo = true;
        cbRanks[g] = static_cast<BYTE>(nFound);
    }
    return true;
}

// Ranks for a group of cbNeed cards in the order the search prefers them:
// exact groups, then larger groups broken, then fewer wild cards first.
BYTE OrderSameRanks(const BYTE cbIndex[RANK_COUNT], const BYTE cbNeed, const BYTE cbLowest,
                    const BYTE cbHighest, const BYTE cbWild, BYTE cbOut[RANK_COUNT]) {
    // Marks ranks already listed, so a rank enters cbOut at most once and RANK_COUNT entries are
    // enough.
    bool bTaken[RANK_COUNT] = {};
    BYTE cbFound = 0;
    for (BYTE i = cbLowest; i <= cbHighest; ++i) {
        if (cbIndex[i] == cbNeed) {
            bTaken[i] = true;
            cbOut[cbFound++] = i;
        }
    }
    const BYTE cbMaxWild = cbLowest >= INDEX_SMALL_JOKER ? 0 : cbWild;
    // With cbNeed 3, counts 1, 4, 3 and 2 at indices 0 to 3 and two wild cards, the order is 2
    // (exact), 1 (broken), 3 (one wild card), 0 (two wild cards). These tests mirror
    // SearchSameCardByIndex and should change together with it.
    for (BYTE w = 0; w <= cbMaxWild; ++w) {
        for (BYTE i = cbLowest; i <= cbHighest; ++i) {
            if (bTaken[i]) continue;
            if (cbIndex[i] >= cbNeed || (i <= INDEX_TWO && cbIndex[i] + w >= cbNeed)) {
                bTaken[i] = true;
                cbOut[cbFound++] = i;
            }
        }
    }
    return cbFound;
}

}  // namespace

// Ranks in the order OrderSameRanks gives them, offered one by one: exact
// groups, then larger groups broken, then short groups made up with one wild
// card more at a time. Each candidate is the rank's natural cards (highest byte
// first) with wild cards written for the rank in front of them.
bool CLandLogic::EnumSameCards(const SplitCards& split, const BYTE cbNeed, const BYTE cbTurnIndex,
                               const CandidateSink& sink) const {
    const BYTE cbLowest = static_cast<BYTE>(cbTurnIndex + 1);
    // The upper limit of 4 also matches the size of cbCards in the lambda below.
    if (cbLowest >= RANK_COUNT || cbNeed == 0 || cbNeed > 4) return false;
    tagOutCardResult candidate;
    // 1 offered and taken, 0 not taken, -1 stop: nothing more can be offered.
    const auto offer = [&](const BYTE cbRank) -> int {
        BYTE r = cbRank;
        if (split.cbIndex[r] == 0) {
            // Only wild cards would make this rank: they play as their own rank.
            if (m_cbLaiZiIndex == INVALID_INDEX || m_cbLaiZiIndex <= cbTurnIndex) return -1;
            r = m_cbLaiZiIndex;
        }
        BYTE cbCards[4];
        BYTE n = 0;
        for (BYTE i = 0; i < split.cbNaturalCount && n < cbNeed; ++i) {
            if (GetCardIndex(split.cbNatural[i]) == r) cbCards[n++] = split.cbNatural[i];
        }
        // Wild cards only fill what the natural cards leave open. If there are too few of them, n
        // stays below cbNeed and nothing is offered for this rank.
        for (BYTE i = 0; i < split.cbWildCount && n < cbNeed; ++i) {
            const BYTE cbSub = MakeSubstituteCard(GetOriginalCard(split.cbWild[i]), r);
            if (cbSub == 0) break;
            cbCards[n++] = cbSub;
        }
        if (n == cbNeed) {
            std::sort(cbCards, cbCards + n, [](const BYTE a, const BYTE b) { return a > b; });
            // The group size goes in as the type, so this relies on the type values for 1 to 4
            // equal cards being those same numbers.
            SetOutCardResult(candidate, cbNeed, cbCards, n, true);
            if (sink(candidate)) return 1;
        }
        // An empty rank first qualifies when w equals cbNeed. By then each rank that holds natural
        // cards and can take wild cards has had its turn, and any further empty rank would give
        // the same group of wild cards, so the search ends.
        return split.cbIndex[cbRank] == 0 ? -1 : 0;
    };
    // One bit per rank already offered, so later passes with more wild cards do not repeat it.
    uint32_t dwTaken = 0;
    for (BYTE i = cbLowest; i < RANK_COUNT; ++i) {
        if (split.cbIndex[i] != cbNeed) continue;
        dwTaken |= 1u << i;
        const int nDone = offer(i);
        // Folds the three outcomes into the method's result: 1 becomes true, -1 becomes false.
        if (nDone != 0) return nDone > 0;
    }
    const BYTE cbMaxWild = cbLowest >= INDEX_SMALL_JOKER ? 0 : split.cbWildCount;
    for (BYTE w = 0; w <= cbMaxWild; ++w) {
        for (BYTE i = cbLowest; i < RANK_COUNT; ++i) {
            if ((dwTaken >> i) & 1u) continue;
            const BYTE c = split.cbIndex[i];
            // A rank short of cards is skipped until w covers the gap, and jokers are never topped
            // up.
            if (c < cbNeed && !(i <= INDEX_TWO && c + w >= cbNeed)) continue;
            dwTaken |= 1u << i;
            const int nDone = offer(i);
            if (nDone != 0) return nDone > 0;
        }
    }
    return false;
}

// Offers runs of the same length as the turn's, those needing the fewest wild cards first and then
// by lowest top. cbLowest limits the top rank of the run, not its bottom.
bool CLandLogic::EnumLineCards(const SplitCards& split, const BYTE cbTurnType,
                               const BYTE cbTurnCount, const BYTE cbLowest,
                               const CandidateSink& sink) const {
    // Types other than the two named here are handled as runs of single cards.
    const BYTE cbUnit = cbTurnType == TYPE_THREE_LINE ? 3 : cbTurnType == TYPE_DOUBLE_LINE ? 2 : 1;
    const BYTE cbLength = CheckLineLength(cbTurnCount, cbUnit);
    if (cbLength == 0 || cbLowest > INDEX_ACE) return false;
    const int nFirstTop = cbLowest < cbLength - 1 ? cbLength - 1 : cbLowest;
    // Filled only from nFirstTop upwards, the same range the loops below read. The needs are
    // worked out once because each pass over w looks at them again.
    int nNeed[RANK_COUNT];
    for (int top = nFirstTop; top <= INDEX_ACE; ++top) {
        nNeed[top] = LineNeed(split.cbIndex, cbUnit, cbLength, top);
    }
    BYTE cbRanks[12];
    BYTE cbSizes[12];
    tagOutCardResult candidate;
    for (int w = 0; w <= split.cbWildCount; ++w) {
        for (int top = nFirstTop; top <= INDEX_ACE; ++top) {
            // Matching the need exactly offers a window in one pass only, and windows that need
            // more wild cards than are held never come up.
            if (nNeed[top] != w) continue;
            for (BYTE j = 0; j < cbLength; ++j) {
                cbRanks[j] = static_cast<BYTE>(top - j);
                cbSizes[j] = cbUnit;
            }
            if (SetOutCardResult2(candidate, cbTurnType, split.cbNatural, split.cbNaturalCount,
                                  split.cbWild, split.cbWildCount, cbRanks, cbSizes, cbLength) &&
                sink(candidate)) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// Wings as the plain search takes them: each group at the lowest suitable rank
// (SearchSameCardByIndex from the 3, the wild cards left), consumed from the
// counts. With nMainRank set (three with one), a single in the rank of the three
// gives way to a single from the next rank up, without wild cards.
bool SearchWings(const CLandLogic& logic, BYTE cbCounts[RANK_COUNT], const BYTE cbSize,
                 const BYTE cbGroups, BYTE& cbWildLeft, const int nMainRank, BYTE cbRanks[]) {
    // Spends cbCounts and cbWildLeft as it goes, also when it fails in the end, so callers pass
    // fresh copies.
    for (BYTE g = 0; g < cbGroups; ++g) {
        BYTE r = logic.SearchSameCardByIndex(cbCounts, cbSize, 0, cbWildLeft);
        // With four cards of the main rank, one is left after the three and would be found as an
        // exact single. Taking it would make four of a kind, so the search moves on to higher
        // ranks.
        if (nMainRank >= 0 && r == nMainRank) {
            r = logic.SearchSameCardByIndex(cbCounts, 1, static_cast<BYTE>(nMainRank + 1), 0);
        }
        if (r == INVALID_INDEX) return false;
        const BYTE cbTake = cbCounts[r] < cbSize ? cbCounts[r] : cbSize;
        cbCounts[r] = static_cast<BYTE>(cbCounts[r] - cbTake);
        cbWildLeft = static_cast<BYTE>(cbWildLeft - (cbSize - cbTake));
        cbRanks[g] = r;
    }
    return true;
}

}  // namespace

// The first candidate is the plain search's own choice; when it finds none, the
// search has no ordinary answer. Only once VerdictOutCard refuses a candidate do
// other wings and other ranks come in.
bool CLandLogic::EnumTakeCards(const SplitCards& split, const BYTE cbTurnType,
                               const BYTE cbTurnCount, const BYTE cbLowest,
                               const CandidateSink& sink) const {
    if (cbLowest > INDEX_TWO) return false;
    const bool bThree = cbTurnType == TYPE_THREE_TAKE_ONE || cbTurnType == TYPE_THREE_TAKE_TWO;
    const BYTE cbMain = bThree ? 3 : 4;
    // The two types named here carry single wings, the rest pairs. The card totals are 3 + 1, 3 +
    // 2, 4 + 2 and 4 + 4, and a turn count that does not match its type is refused below.
    const BYTE cbWingSize =
        cbTurnType == TYPE_THREE_TAKE_ONE || cbTurnType == TYPE_FOUR_TAKE_SINGLES ? 1 : 2;
    const BYTE cbWings = bThree ? 1 : 2;
    if (cbTurnCount != cbMain + cbWingSize * cbWings) return false;
    const bool bPairWings = cbWingSize == 2;
    BYTE cbOrder[RANK_COUNT];
    // Main groups go up to the 2 at most, and cbLowest applies to them alone; wings may be of any
    // rank.
    const BYTE cbFound =
        OrderSameRanks(split.cbIndex, cbMain, cbLowest, INDEX_TWO, split.cbWildCount, cbOrder);
    tagOutCardResult candidate;
    bool bRefused = false;
    for (BYTE k = 0; k < cbFound; ++k) {
        const BYTE r = cbOrder[k];
        const BYTE c = split.cbIndex[r];
        // Wild cards the main group needs itself: three of a kind from one natural card uses two.
        // Only the remainder is available for wings.
        const BYTE cbUsed = c >= cbMain ? 0 : static_cast<BYTE>(cbMain - c);
        if (cbUsed > split.cbWildCount) continue;
        BYTE cbRanks[3] = {r, 0, 0};
        const BYTE cbSizes[3] = {cbMain, cbWingSize, cbWingSize};
        const BYTE cbGroups = static_cast<BYTE>(1 + cbWings);
        {
            BYTE cbCounts[RANK_COUNT];
            std::memcpy(cbCounts, split.cbIndex, RANK_COUNT);
            // What the main group leaves over stays available: four cards with a main group of 3
            // leave one.
            cbCounts[r] = static_cast<BYTE>(c > cbMain ? c - cbMain : 0);
            BYTE cbLeft = static_cast<BYTE>(split.cbWildCount - cbUsed);
            const int nMainRank = cbTurnType == TYPE_THREE_TAKE_ONE ? r : -1;
            if (SearchWings(*this, cbCounts, cbWingSize, cbWings, cbLeft, nMainRank, cbRanks + 1)) {
                if (SetOutCardResult2(candidate, cbTurnType, split.cbNatural, split.cbNaturalCount,
                                      split.cbWild, split.cbWildCount, cbRanks, cbSizes,
                                      cbGroups) &&
                    sink(candidate)) {
                    return true;
                }
                // From here on the plain choice has been tried without success, so a later rank
                // without plain wings no longer ends the search and the wider choice below is
                // opened.
                bRefused = true;
            } else if (!bRefused) {
                return false;
            }
        }
        if (c == 0 && bPairWings) continue;  // a group of wild cards alone is read elsewhere
        bool bPicked = false;
        // The second try is needed only when the first picked a joker together with a wild card.
        // With four natural cards, a joker and two wild cards as the sole side cards, the first
        // try gives joker plus wild card and is dropped; the second bars jokers and takes both
        // wild cards as themselves.
        for (int nTry = 0; nTry < 2 && !bPicked; ++nTry) {
            BYTE cbCounts[RANK_COUNT];
            std::memcpy(cbCounts, split.cbIndex, RANK_COUNT);
            cbCounts[r] = static_cast<BYTE>(c > cbMain ? c - cbMain : 0);
            BYTE cbLeft = static_cast<BYTE>(split.cbWildCount - cbUsed);
            const bool bJokers = cbTurnType == TYPE_THREE_TAKE_ONE || (nTry == 0 && cbUsed == 0);
            bool bWild = false, bJoker = false, bTwo = false;
            // Passing r as the excluded rank keeps the wings out of the main group's rank. A
            // failure ends the tries, since the second one only narrows the choice.
            if (!PickWings(cbCounts, cbWingSize, cbWings, cbLeft, bJokers, true, r, m_cbLaiZiIndex,
                           cbRanks + 1, bWild, bJoker, bTwo)) {
                break;
            }
            // Four with singles that holds wild cards takes no joker.
            if (cbTurnType == TYPE_FOUR_TAKE_SINGLES && bJoker && (bWild || cbUsed > 0)) continue;
            bPicked = true;
        }
        if (!bPicked) continue;
        // Both pickers can settle on the same wings, so a sink may be offered the same play twice
        // for one rank.
        if (SetOutCardResult2(candidate, cbTurnType, split.cbNatural, split.cbNaturalCount,
                              split.cbWild, split.cbWildCount, cbRanks, cbSizes, cbGroups) &&
            sink(candidate)) {
            return true;
        }
    }
    return false;
}

// Offers k threes in consecutive ranks with k wings, in the same two stages as EnumTakeCards: the
// plain wings first, then those of PickWings once a candidate has been refused. cbLowest limits
// the highest of the threes.
bool CLandLogic::EnumPlaneCards(const SplitCards& split, const BYTE cbTurnType,
                                const BYTE cbTurnCount, const BYTE cbLowest,
                                const CandidateSink& sink) const {
    const BYTE cbWingSize = cbTurnType == TYPE_THREE_LINE_TAKE_ONE ? 1 : 2;
    const BYTE cbPer = static_cast<BYTE>(3 + cbWingSize);
    if (cbTurnCount % cbPer != 0 || cbLowest > INDEX_ACE) return false;
    const BYTE k = static_cast<BYTE>(cbTurnCount / cbPer);
    // At most 6 threes with 6 wings make 12 groups, which is the size of cbRanks and cbSizes
    // below.
    if (k < 2 || k > 6) return false;
    const int nFirstTop = cbLowest < k - 1 ? k - 1 : cbLowest;
    int nNeed[RANK_COUNT];
    for (int top = nFirstTop; top <= INDEX_ACE; ++top)
        nNeed[top] = LineNeed(split.cbIndex, 3, k, top);
    tagOutCardResult candidate;
    bool bRefused = false;
    for (int w = 0; w <= split.cbWildCount; ++w) {
        for (int top = nFirstTop; top <= INDEX_ACE; ++top) {
            if (nNeed[top] != w) continue;
            BYTE cbRanks[12];
            BYTE cbSizes[12];
            BYTE cbThreeCounts[RANK_COUNT];
            std::memcpy(cbThreeCounts, split.cbIndex, RANK_COUNT);
            // Threes fill entries 0 to k - 1 and wings k to 2k - 1, so SetOutCardResult2 serves
            // the threes with natural cards first. Taking the threes out of the counts here lets
            // both pickers see only the leftovers: a rank with four cards keeps one.
            for (BYTE j = 0; j < k; ++j) {
                cbRanks[j] = static_cast<BYTE>(top - j);
                cbSizes[j] = 3;
                cbSizes[k + j] = cbWingSize;
                BYTE& c = cbThreeCounts[top - j];
                c = static_cast<BYTE>(c > 3 ? c - 3 : 0);
            }
            {
                BYTE cbCounts[RANK_COUNT];
                std::memcpy(cbCounts, cbThreeCounts, RANK_COUNT);
                BYTE cbLeft = static_cast<BYTE>(split.cbWildCount - w);
                // No main rank is passed, so a card left over in one of the plane's own ranks may
                // serve as a wing.
                if (SearchWings(*this, cbCounts, cbWingSize, k, cbLeft, -1, cbRanks + k)) {
                    if (SetOutCardResult2(candidate, cbTurnType, split.cbNatural,
                                          split.cbNaturalCount, split.cbWild, split.cbWildCount,
                                          cbRanks, cbSizes, static_cast<BYTE>(2 * k)) &&
                        sink(candidate)) {
                        return true;
                    }
                    bRefused = true;
                } else if (!bRefused) {
                    return false;
                }
            }
            bool bPicked = false;
            for (int nTry = 0; nTry < 2 && !bPicked; ++nTry) {
                BYTE cbCounts[RANK_COUNT];
                std::memcpy(cbCounts, cbThreeCounts, RANK_COUNT);
                BYTE cbLeft = static_cast<BYTE>(split.cbWildCount - w);
                // Wild cards inside the threes rule out a pair of 2s from the start; single 2s
                // stay allowed in both tries.
                const bool bTwos = nTry == 0 && w == 0;
                bool bWild = false, bJoker = false, bTwo = false;
                if (!PickWings(cbCounts, cbWingSize, k, cbLeft, true, bTwos || cbWingSize == 1, -1,
                               m_cbLaiZiIndex, cbRanks + k, bWild, bJoker, bTwo)) {
                    break;
                }
                // A plane with pairs that holds wild cards takes no pair of 2s.
                if (cbWingSize == 2 && bTwo && bWild) continue;
                bPicked = true;
            }
            if (!bPicked) continue;
            if (SetOutCardResult2(candidate, cbTurnType, split.cbNatural, split.cbNaturalCount,
                                  split.cbWild, split.cbWildCount, cbRanks, cbSizes,
                                  static_cast<BYTE>(2 * k)) &&
                sink(candidate)) {
                return true;
            }
        }
    }
    return false;
}

// Offers bombs of four, with fewer wild cards first and then by rising rank, and the bomb of four
// wild cards last. Rank matters only between bombs of the same kind; against other turns any bomb
// will do.
bool CLandLogic::EnumBombCards(const SplitCards& split, const BYTE cbTurnType,
                               const BYTE cbTurnIndex, const CandidateSink& sink) const {
    if (cbTurnType == TYPE_WILD_BOMB || cbTurnType == TYPE_ROCKET) return false;
    const BYTE w = split.cbWildCount;
    if (split.cbNaturalCount + w < 4) return false;
    tagOutCardResult candidate;
    if (split.cbNaturalCount > 0) {
        // A hard bomb cannot be beaten by one with wild cards, so those passes are left out.
        // Otherwise three is the limit, because at least one natural card has to fix the rank.
        const BYTE cbMaxWild = cbTurnType == TYPE_HARD_BOMB ? 0 : (w < 3 ? w : 3);
        for (BYTE c = 0; c <= cbMaxWild; ++c) {
            for (BYTE r = 0; r <= INDEX_TWO; ++r) {
                // The sum has to be exactly 4, so a rank comes up in one pass only: three natural
                // cards appear at c = 1 and not again at c = 2.
                if (split.cbIndex[r] == 0 || split.cbIndex[r] + c != 4) continue;
                const BYTE cbType = c == 0 ? TYPE_HARD_BOMB : TYPE_SOFT_BOMB;
                // Against a soft bomb at index 8, four natural cards at index 2 are offered, but
                // three plus a wild card at index 8 are not.
                if (cbTurnType == TYPE_SOFT_BOMB && cbType == TYPE_SOFT_BOMB && r <= cbTurnIndex)
                    continue;
                if (cbTurnType == TYPE_HARD_BOMB && r <= cbTurnIndex) continue;
                // The rank's natural cards with wild cards written for it, highest byte first.
                BYTE cbCards[4];
                BYTE n = 0;
                for (BYTE i = 0; i < split.cbNaturalCount && n < 4; ++i) {
                    if (GetCardIndex(split.cbNatural[i]) == r) cbCards[n++] = split.cbNatural[i];
                }
                // The natural cards have filled 4 - c places, so this loop adds exactly c wild
                // cards.
                for (BYTE i = 0; i < w && n < 4; ++i)
                    cbCards[n++] = MakeSubstituteCard(GetOriginalCard(split.cbWild[i]), r);
                std::sort(cbCards, cbCards + n, [](const BYTE a, const BYTE b) { return a > b; });
                SetOutCardResult(candidate, cbType, cbCards, n, true);
                if (sink(candidate)) return true;
            }
        }
    }
    // Four wild cards go out as they are, not written for another rank, and may answer a hard bomb
    // too. This stands outside the block above because it needs no natural cards.
    if (w == 4) {
        SetOutCardResult(candidate, TYPE_WILD_BOMB, split.cbWild, 4, false);
        if (sink(candidate)) return true;
    }
    return false;
}

// ---- Public search helpers ------------------------------------------------------------

namespace {

// Checks the caller's lists before copying them into the split. A null list is accepted when its
// count is 0. The index is copied and not recounted, so it has to agree with the natural cards
// passed along with it.
bool MakeSplit(const BYTE cbIndex[RANK_COUNT], const BYTE cbNaturals[], const BYTE cbNatural,
               const BYTE cbWilds[], const BYTE cbWild, BYTE cbOutIndex[RANK_COUNT],
               BYTE cbOutNatural[], BYTE cbOutWild[]) {
    if (cbIndex == nullptr || cbNatural > MAX_CARD_COUNT || cbWild > MAX_CARD_COUNT) return false;
    if ((cbNatural > 0 && cbNaturals == nullptr) || (cbWild > 0 && cbWilds == nullptr))
        return false;
    std::memcpy(cbOutIndex, cbIndex, RANK_COUNT);
    if (cbNatural > 0) std::memcpy(cbOutNatural, cbNaturals, cbNatural);
    if (cbWild > 0) std::memcpy(cbOutWild, cbWilds, cbWild);
    return true;
}

}  // namespace

// Shared opening of the four public searches. It uses their parameter names directly and declares
// split, first and sink for the call that follows, so those names have to stay in step. Unusable
// arguments return false before result is touched; after that, result is cleared, so a search that
// finds nothing leaves no old play in it.
#define ZEVAD_SPLIT_FROM_ARGS()                                                    \
    SplitCards split;                                                              \
    if (!MakeSplit(cbIndex, cbNaturals, cbNatural, cbWilds, cbWild, split.cbIndex, \
                   split.cbNatural, split.cbWild)) {                               \
        return false;                                                              \
    }                                                                              \
    split.cbNaturalCount = cbNatural;                                              \
    split.cbWildCount = cbWild;                                                    \
    FirstContext first{&result};                                                   \
    const CandidateSink sink{&AcceptFirstCandidate, &first};                       \
    std::memset(&result, 0, sizeof(result))

// cbLowest is the lowest top rank accepted and is itself included, so a caller who must beat a run
// passes the rank above its top.
bool CLandLogic::SearchOutLineCard(const BYTE cbIndex[RANK_COUNT], const BYTE cbTurnType,
                                   const BYTE cbTurnCount, const BYTE cbLowest,
                                   const BYTE cbNaturals[], const BYTE cbNatural,
                                   const BYTE cbWilds[], const BYTE cbWild,
                                   tagOutCardResult& result) const {
    ZEVAD_SPLIT_FROM_ARGS();
    return EnumLineCards(split, cbTurnType, cbTurnCount, cbLowest, sink);
}

// The sink takes whatever it is offered, so the wider choice of wings comes in only if the plain
// one could not be turned into cards.
bool CLandLogic::SearchOutTakeCard(const BYTE cbIndex[RANK_COUNT], const BYTE cbTurnType,
                                   const BYTE cbTurnCount, const BYTE cbLowest,
                                   const BYTE cbNaturals[], const BYTE cbNatural,
                                   const BYTE cbWilds[], const BYTE cbWild,
                                   tagOutCardResult& result) const {
    ZEVAD_SPLIT_FROM_ARGS();
    return EnumTakeCards(split, cbTurnType, cbTurnCount, cbLowest, sink);
}

bool CLandLogic::SearchOutPlaneCard(const BYTE cbIndex[RANK_COUNT], const BYTE cbTurnType,
                                    const BYTE cbTurnCount, const BYTE cbLowest,
                                    const BYTE cbNaturals[], const BYTE cbNatural,
                                    const BYTE cbWilds[], const BYTE cbWild,
                                    tagOutCardResult& result) const {
    ZEVAD_SPLIT_FROM_ARGS();
    return EnumPlaneCards(split, cbTurnType, cbTurnCount, cbLowest, sink);
}

// Unlike cbLowest in the other searches, cbTurnIndex is the rank to beat and is itself excluded.
// The turn's card count plays no part, as the bombs built here have four cards.
bool CLandLogic::SearchOutBombCard(const BYTE cbIndex[RANK_COUNT], const BYTE cbTurnType,
                                   const BYTE cbTurnCount, const BYTE cbTurnIndex,
                                   const BYTE cbNaturals[], const BYTE cbNatural,
                                   const BYTE cbWilds[], const BYTE cbWild,
                                   tagOutCardResult& result) const {
    (void)cbTurnCount;
    ZEVAD_SPLIT_FROM_ARGS();
    return EnumBombCards(split, cbTurnType, cbTurnIndex, sink);
}

#undef ZEVAD_SPLIT_FROM_ARGS

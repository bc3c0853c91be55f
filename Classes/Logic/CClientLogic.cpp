// Hint helpers of the seated player.

#include "Logic/CClientLogic.h"

#include <cstdlib>
#include <cstring>

// Answers hint questions about a hand: its longest straight, a rough grade and an estimate of its
// bombs, and draws random cards for display. The grade rests on the bomb estimate, which sorts a
// copy of the hand and has it grouped by rank. The object's only state is the wild card kept by
// the base class, so set that before asking; the random draw does not use it.
void CClientLogic::Reset() {
    CLandLogic::Reset();
}

void CClientLogic::GetMaxLenSingleLineCard(tagPromCardResult& result, const BYTE cbCards[],
                                           const BYTE cbCount) const {
    std::memset(&result, 0, sizeof(result));
    if (cbCount < 5 || !IsBoundedList(cbCards, cbCount)) return;
    SplitCards split;
    if (!SplitPlay(cbCards, cbCount, split)) return;
    const BYTE w = split.cbWildCount;
    int nBestStart = -1;
    int nBestLength = 0;
    // Start 7 is the last that leaves five ranks up to the ace. Each start gets all w wild cards
    // afresh and spends one per gap: ranks 2, 3, 4, 6 with one wild card give length 5 from start
    // 2, but only 4 from start 1.
    for (int s = 0; s <= 7; ++s) {
        if (split.cbIndex[s] == 0 && w == 0) continue;
        int nLeft = w;
        int nLength = 0;
        for (int j = s; j <= INDEX_ACE; ++j) {
            if (split.cbIndex[j] == 0) {
                if (nLeft == 0) break;
                --nLeft;
            }
            ++nLength;
        }
        // The strict comparison keeps the lowest start among equal lengths.
        if (nLength >= 5 && nLength > nBestLength) {
            nBestLength = nLength;
            nBestStart = s;
        }
    }
    if (nBestStart < 0) return;
    BYTE cbRanks[12];
    BYTE cbSizes[12];
    for (int j = 0; j < nBestLength; ++j) {
        // Ranks are listed from the top down: start 2 with length 5 gives 6, 5, 4, 3, 2.
        cbRanks[j] = static_cast<BYTE>(nBestStart + nBestLength - 1 - j);
        cbSizes[j] = 1;
    }
    tagOutCardResult line;
    if (!SetOutCardResult2(line, TYPE_SINGLE_LINE, split.cbNatural, split.cbNaturalCount,
                           split.cbWild, w, cbRanks, cbSizes, static_cast<BYTE>(nBestLength))) {
        return;
    }
    result.cbCardType = line.cbCardType;
    result.cbCardCount = line.cbCardCount;
    std::memcpy(result.cbCardData, line.cbResultCard, line.cbCardCount);
    // cbCardData holds substitutes as the ranks they stand for; cbHandCardData gets the same cards
    // as they are held.
    GetOriginalCard(result.cbCardData, result.cbCardCount, result.cbHandCardData);
}

BYTE CClientLogic::GetGuidCardType(const BYTE cbCards[], const BYTE cbCount) const {
    if (!IsBoundedList(cbCards, cbCount)) return GUIDE_WEAK;
    const bool bJoker = GetJokerCardCount(cbCards, cbCount) > 0;
    if (HasLaiZi()) {
        const BYTE w = CountLaziCard(cbCards, cbCount);
        // A pair of jokers counts as one bomb in b, so with one more bomb the hand is already
        // strong.
        const BYTE b = GetBombCounts(cbCards, cbCount, w);
        if (w > 2 || b > 1) return GUIDE_STRONG;
        return (w > 0 || b > 0 || bJoker) ? GUIDE_MIDDLING : GUIDE_WEAK;
    }
    const BYTE b = GetBombCounts(cbCards, cbCount, 0);
    if (b > 1) return GUIDE_STRONG;
    return (b > 0 || bJoker) ? GUIDE_MIDDLING : GUIDE_WEAK;
}

BYTE CClientLogic::GetBombCounts(const BYTE cbCards[], const BYTE cbCount, BYTE w) const {
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount)) return 0;
    BYTE cbSorted[MAX_CARD_COUNT];
    std::memcpy(cbSorted, cbCards, cbCount);
    // AnalysebCardData only joins neighbours, so equal ranks must be brought together first.
    SortCardList(cbSorted, cbCount, SORT_BY_VALUE);
    BYTE cbBombs = 0;
    bool bSmall = false, bBig = false;
    for (BYTE i = 0; i < cbCount; ++i) {
        bSmall = bSmall || cbSorted[i] == CARD_SMALL_JOKER;
        bBig = bBig || cbSorted[i] == CARD_BIG_JOKER;
    }
    // The two jokers differ in rank and are grouped as singles, so their bomb has to be counted
    // here.
    if (bSmall && bBig) cbBombs = 1;
    tagAnalyseResult groups;
    if (!AnalysebCardData(cbSorted, cbCount, groups)) return cbBombs;
    // Four wild cards also show up as a group of four, which is taken off here and added back at
    // the end only if none was spent.
    const bool bAllWild = w == 4;
    cbBombs = static_cast<BYTE>(cbBombs + groups.cbFourCount -
                                (bAllWild && groups.cbFourCount > 0 ? 1 : 0));
    // The wild cards themselves are counted once at the end, not as a group.
    const BYTE cbWildValue = GetLaiZiValue();
    // Wild cards go where a bomb is cheapest: one for a triple, two for a pair, three for a
    // single. With w = 3, a triple and a pair make two bombs.
    for (BYTE i = 0; i < groups.cbThreeCount && w > 0; ++i) {
        if (cbWildValue != 0 && (groups.cbThreeCardData[i * 3] & MASK_VALUE) == cbWildValue)
            continue;
        --w;
        ++cbBombs;
    }
    for (BYTE i = 0; i < groups.cbDoubleCount && w >= 2; ++i) {
        if (cbWildValue != 0 && (groups.cbDoubleCardData[i * 2] & MASK_VALUE) == cbWildValue)
            continue;
        w = static_cast<BYTE>(w - 2);
        ++cbBombs;
    }
    for (BYTE i = 0; i < groups.cbSignedCount; ++i) {
        const BYTE cbCard = groups.cbSignedCardData[i];
        if (cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER) continue;
        if (cbWildValue != 0 && (cbCard & MASK_VALUE) == cbWildValue) continue;
        if (w < 3) return cbBombs;
        w = static_cast<BYTE>(w - 3);
        ++cbBombs;
    }
    if (w == 4) ++cbBombs;
    return cbBombs;
}

bool CClientLogic::AnalysebCardData(const BYTE cbCards[], const BYTE cbCount,
                                    tagAnalyseResult& result) const {
    std::memset(&result, 0, sizeof(result));
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount)) return false;
    BYTE i = 0;
    while (i < cbCount) {
        const BYTE v = GetCardLogicValue(cbCards[i]);
        if (v == 0) return false;
        BYTE j = static_cast<BYTE>(i + 1);
        while (j < cbCount && GetCardLogicValue(cbCards[j]) == v) ++j;
        // The sorted ranks 3 3 3 4 5 5 give runs of 3, 1 and 2; in an unsorted list a rank would
        // be split into smaller groups.
        const BYTE cbRun = static_cast<BYTE>(j - i);
        switch (cbRun) {
            case 1:
                result.cbSignedCardData[result.cbSignedCount++] = cbCards[i];
                break;
            case 2:
                std::memcpy(result.cbDoubleCardData + result.cbDoubleCount * 2, cbCards + i, 2);
                ++result.cbDoubleCount;
                break;
            case 3:
                std::memcpy(result.cbThreeCardData + result.cbThreeCount * 3, cbCards + i, 3);
                ++result.cbThreeCount;
                break;
            case 4:
                std::memcpy(result.cbFourCardData + result.cbFourCount * 4, cbCards + i, 4);
                ++result.cbFourCount;
                break;
            default:
                std::memset(&result, 0, sizeof(result));
                return false;
        }
        i = j;
    }
    return true;
}

BYTE CClientLogic::GetJokerCardCount(const BYTE cbCards[], const BYTE cbCount) {
    if (!IsBoundedList(cbCards, cbCount)) return 0;
    BYTE cbJokers = 0;
    for (BYTE i = 0; i < cbCount; ++i) {
        if (cbCards[i] == CARD_SMALL_JOKER || cbCards[i] == CARD_BIG_JOKER) ++cbJokers;
    }
    return cbJokers;
}

void CClientLogic::RandCardLaiZiList(BYTE cbOut[], const BYTE cbCount) {
    if (cbOut == nullptr || cbCount == 0 || cbCount > NORMAL_CARD_COUNT) return;
    BYTE cbWork[NORMAL_CARD_COUNT];
    // The jokers are the last two of the deck, so this copy leaves them out.
    std::memcpy(cbWork, m_cbCardData, sizeof(cbWork));
    for (BYTE i = 0; i < cbCount; ++i) {
        const BYTE cbLeft = static_cast<BYTE>(NORMAL_CARD_COUNT - i);
        const BYTE r = static_cast<BYTE>(lrand48() % cbLeft);
        cbOut[i] = cbWork[r];
        // The last remaining card fills the gap and the range shrinks by one, so no card is drawn
        // twice.
        cbWork[r] = cbWork[cbLeft - 1];
    }
}

// Recognition of plays without wild cards, the normalized order and the
// result builders.
//
// Normalized order: cards grouped by rank, larger groups first, higher ranks
// first among groups of one size, each rank in descending byte order. The first
// card of a normalized play is the top card of its main group; comparisons read
// only that card.

#include <cstring>

#include "Logic/CLandLogic.h"

namespace {

BYTE ValueOf(const BYTE cbCard) {
    return cbCard & MASK_VALUE;
}

bool IsJokerCard(const BYTE cbCard) {
    return cbCard == CARD_SMALL_JOKER || cbCard == CARD_BIG_JOKER;
}

// n cards from cbCards all of one value, no joker among them.
bool AllSameValue(const BYTE cbCards[], const BYTE cbCount) {
    for (BYTE i = 0; i < cbCount; ++i) {
        // The joker test covers the first card too, so a lone joker fails even with a count of 1;
        // ReadPlay therefore accepts a single card by its count instead. A count of 0 returns true
        // without reading the array.
        if (IsJokerCard(cbCards[i]) || ValueOf(cbCards[i]) != ValueOf(cbCards[0])) return false;
    }
    return true;
}

// One insertion step: the cbUsed cards in cbOut are already sorted, cbOut needs room for one more,
// and the caller does the counting. With 9, 5, 3 and a new 5, cbPos stops at 2 and the list
// becomes 9, 5, 5, 3.
void InsertDescending(BYTE cbOut[], const BYTE cbUsed, const BYTE cbCard) {
    BYTE cbPos = 0;
    while (cbPos < cbUsed && cbOut[cbPos] >= cbCard) ++cbPos;
    for (BYTE j = cbUsed; j > cbPos; --j) cbOut[j] = cbOut[j - 1];
    cbOut[cbPos] = cbCard;
}

}  // namespace

BYTE CLandLogic::GetCardTypeMinCardCount(const BYTE cbType) {
    // Indexed by type code, so the order of the entries is bound to the numeric values of the type
    // constants; a type that is added or moved needs its entry at the matching place.
    static constexpr BYTE kMin[TYPE_COUNT] = {0, 1, 2, 3, 4, 5, 6, 8, 5, 6, 6, 8, 10, 4, 4, 4, 2};
    return cbType < TYPE_COUNT ? kMin[cbType] : 0;
}

// The length is in ranks, not cards: a double line of 3 ranks is 6 cards. The values 5, 3 and 2
// stand again in kMinRanks of CheckLineLength, and both places must change together. A type that
// is no line gives 0.
BYTE CLandLogic::GetLineTypeMinLength(const BYTE cbType) {
    switch (cbType) {
        case TYPE_SINGLE_LINE:
            return 5;
        case TYPE_DOUBLE_LINE:
            return 3;
        case TYPE_THREE_LINE:
        case TYPE_THREE_LINE_TAKE_ONE:
        case TYPE_THREE_LINE_TAKE_TWO:
            return 2;
        default:
            return 0;
    }
}

BYTE CLandLogic::CheckLineLength(const BYTE cbTotal, const BYTE cbUnit) {
    // The range test on cbUnit has to come first, since it guards the division and the index into
    // kMinRanks. Twelve cards give 12 ranks as singles, 6 as pairs and 4 as threes; four cards as
    // pairs give 2 ranks, below the minimum of 3, and so 0.
    if (cbUnit < 1 || cbUnit > 3 || cbTotal % cbUnit != 0 || cbTotal > 12 * cbUnit) return 0;
    const BYTE k = static_cast<BYTE>(cbTotal / cbUnit);
    static constexpr BYTE kMinRanks[4] = {0, 5, 3, 2};
    return k >= kMinRanks[cbUnit] ? k : 0;
}

// Sorts in place: the cards are dealt into one bucket per rank, then groups are taken out from
// size m down to 1, highest rank first in each pass. cbType matters for threes with attached
// cards, where a four may have to be split or kept as two pairs. With TYPE_INVALID that layout is
// guessed from the counts.
void CLandLogic::NormalizeCard(BYTE cbCards[], const BYTE cbCount, const BYTE cbType) const {
    if (cbCount < 2 || cbCount > MAX_CARD_COUNT || cbCards == nullptr) return;
    // Cards of one rank: descending byte order.
    if (cbCount <= 4) {
        const BYTE cbFirst = GetCardIndex(cbCards[0]);
        bool bOneRank = cbFirst != INVALID_INDEX;
        for (BYTE i = 1; i < cbCount && bOneRank; ++i)
            bOneRank = GetCardIndex(cbCards[i]) == cbFirst;
        if (bOneRank) {
            for (BYTE i = 1; i < cbCount; ++i) {
                const BYTE cbCard = cbCards[i];
                BYTE j = i;
                for (; j > 0 && cbCards[j - 1] < cbCard; --j) cbCards[j] = cbCards[j - 1];
                cbCards[j] = cbCard;
            }
            return;
        }
    }
    // Each bucket has room for MAX_CARD_COUNT cards, so a list that repeats one rank more than
    // four times still fits. Cards without a rank index wait in cbOther and are put back at the
    // end, so none is lost.
    BYTE cbBucket[RANK_COUNT][MAX_CARD_COUNT];
    BYTE cbNum[RANK_COUNT] = {};
    BYTE cbOther[MAX_CARD_COUNT];
    BYTE cbOtherCount = 0;
    BYTE m = 0;
    for (BYTE i = 0; i < cbCount; ++i) {
        const BYTE cbIndex = GetCardIndex(cbCards[i]);
        if (cbIndex == INVALID_INDEX) {
            cbOther[cbOtherCount++] = cbCards[i];
            continue;
        }
        InsertDescending(cbBucket[cbIndex], cbNum[cbIndex]++, cbCards[i]);
        if (cbNum[cbIndex] > m) m = cbNum[cbIndex];
    }
    bool bPlane = cbType == TYPE_THREE_TAKE_ONE || cbType == TYPE_THREE_TAKE_TWO ||
                  cbType == TYPE_THREE_LINE_TAKE_ONE || cbType == TYPE_THREE_LINE_TAKE_TWO;
    bool bFourAsPairs = cbType == TYPE_THREE_LINE_TAKE_TWO;
    if (cbType == TYPE_INVALID && m == 4 && cbCount >= 8) {
        const bool bEightWithThree = cbCount == 8 && CountCardIndexNum(cbNum, 3) == 1;
        const bool bFive = cbCount % 5 == 0;
        // A four would normally lead the play, which hides a line of threes behind it. The 12
        // cards 3333 444 555 66 meet the multiple of four test, m drops to 3, and the result is
        // 555 444 333 66 3 instead of one that starts with 3333.
        if (bEightWithThree || (cbCount != 8 && cbCount % 4 == 0) || bFive) bPlane = true;
        if (bFive) bFourAsPairs = true;
    }
    if (bPlane && m > 3) m = 3;

    BYTE cbUsed[RANK_COUNT] = {};
    BYTE cbPlaced = 0;
    // cbUsed remembers how much of each bucket is gone, so one rank can be served over several
    // passes. The loop ends as soon as the cards that have a rank are placed.
    for (BYTE g = m; g >= 1 && cbPlaced < cbCount - cbOtherCount; --g) {
        for (int i = RANK_COUNT - 1; i >= 0; --i) {
            const BYTE c = static_cast<BYTE>(cbNum[i] - cbUsed[i]);
            if (c == 0 || c < g) continue;
            if (g == 3 && bPlane) {
                // Where the attached cards are pairs, a four is held back from the threes and
                // taken whole in the pass for pairs: 333 444 5555 becomes 444 333 5555.
                if (bFourAsPairs && cbNum[i] == 4) continue;
                const BYTE cbAbove = i + 1 < RANK_COUNT ? cbNum[i + 1] : 0;
                // In plays of ten or more cards a three with no three on a neighbouring rank
                // cannot be in the line, so it is left for the later passes. For
                // TYPE_THREE_LINE_TAKE_ONE, 333 444 555 777 becomes 555 444 333 777; without this
                // the 777 would stand first and the line test would fail.
                if (cbCount >= 10 && cbAbove < 3 && (i == 0 || cbNum[i - 1] < 3)) continue;
            }
            // Takes as many whole groups of g as the rank still holds: a four gives 3 cards at g =
            // 3 and its last one at g = 1, or all 4 at g = 2.
            const BYTE cbTake = c > g ? static_cast<BYTE>(c - c % g) : c;
            std::memcpy(cbCards + cbPlaced, cbBucket[i] + cbUsed[i], cbTake);
            cbUsed[i] = static_cast<BYTE>(cbUsed[i] + cbTake);
            cbPlaced = static_cast<BYTE>(cbPlaced + cbTake);
        }
    }
    std::memcpy(cbCards + cbPlaced, cbOther, cbOtherCount);
}

// Walks over the groups of equal rank, with a as the group size in force and y as the rank of the
// last group. With a = 0 the first group sets both, so the y passed by outer calls has no effect.
// The recursive calls check the remaining cards with a = 2, as if the group just passed had been
// pairs.
bool CLandLogic::IsNormalized(const BYTE cbCards[], const BYTE cbCount, BYTE a, BYTE y) const {
    if (!IsBoundedList(cbCards, cbCount)) return false;
    BYTE i = 0;
    while (i < cbCount) {
        const BYTE x = GetCardIndex(cbCards[i]);
        if (x == INVALID_INDEX) return false;
        BYTE j = i;
        while (j < cbCount && GetCardIndex(cbCards[j]) == x) ++j;
        const BYTE g = static_cast<BYTE>(j - i);
        if (a == 0 || g < a) {
            a = g;
            y = x;
        } else if (g == a) {
            if (x <= y) {
                y = x;
            } else {
                // Singles that rise are refused, so 3 4 5 6 7 fails and 7 6 5 4 3 passes. Larger
                // groups that rise may be attached cards; once a is 1 every larger size divides by
                // it, and the order of such groups is no longer tested.
                if (g == 1) return false;
                if (g == 4 && IsNormalized(cbCards + j, static_cast<BYTE>(cbCount - j), 2, x))
                    return true;
                a = 1;
                y = x;
            }
        } else if (g % a == 0) {
            // A larger group made of whole units, such as a four after pairs, counts as several
            // units and may have a higher rank than the group before it.
            y = x;
        } else {
            // Five cards of one rank are a three and a pair of that rank, which a wild card makes
            // possible, so the rest must be in order as pairs.
            if (g == 5) return IsNormalized(cbCards + j, static_cast<BYTE>(cbCount - j), 2, x);
            if (g == 4 && IsNormalized(cbCards + j, static_cast<BYTE>(cbCount - j), 2, x))
                return true;
            a = 1;
            y = x;
        }
        i = j;
    }
    return true;
}

// Groups of cbUnit equal cards at falling consecutive ranks from the first card,
// which is at most the A; no order guard.
static bool IsPlainLine(const BYTE cbCards[], const BYTE cbCount, const BYTE cbUnit) {
    const BYTE k = CLandLogic::CheckLineLength(cbCount, cbUnit);
    if (k == 0) return false;
    const BYTE cbFirst = CLandLogic::GetCardIndex(cbCards[0]);
    // The line needs k ranks from cbFirst down to index 0. A first card at index 3 has four of
    // them, so a line of five is refused before cbFirst - j could go below zero.
    if (cbFirst > INDEX_ACE || cbFirst + 1 < k) return false;
    for (BYTE j = 0; j < k; ++j) {
        for (BYTE u = 0; u < cbUnit; ++u) {
            if (CLandLogic::GetCardIndex(cbCards[j * cbUnit + u]) != cbFirst - j) return false;
        }
    }
    return true;
}

bool CLandLogic::IsLineTypeByData(const BYTE cbCards[], const BYTE cbCount,
                                  const BYTE cbUnit) const {
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount) ||
        !IsNormalized(cbCards, cbCount, 0, 15)) {
        return false;
    }
    return IsPlainLine(cbCards, cbCount, cbUnit);
}

// Expects cards in normalized order and refuses others instead of sorting them. As the main group
// stands first, the cases can compare fixed positions. The types overlap: four equal cards pass as
// TYPE_THREE_TAKE_ONE and as TYPE_SOFT_BOMB, so a caller looking for the best type must choose the
// order of its tests.
bool CLandLogic::IsCardTypeByData(const BYTE cbCards[], const BYTE cbCount,
                                  const BYTE cbType) const {
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount) || !IsAllValidCard(cbCards, cbCount)) {
        return false;
    }
    if (!IsNormalized(cbCards, cbCount, 0, 15)) return false;
    const BYTE n = cbCount;
    switch (cbType) {
        case TYPE_SINGLE:
            return n == 1;
        case TYPE_PAIR:
            return n == 2 && AllSameValue(cbCards, 2);
        case TYPE_THREE:
            return n == 3 && AllSameValue(cbCards, 3);
        case TYPE_THREE_TAKE_ONE:
            return n == 4 && AllSameValue(cbCards, 3);
        case TYPE_THREE_TAKE_TWO:
            // The pair may be the rank of the three: a four's last card with a wild card.
            return n == 5 && AllSameValue(cbCards, 3) && AllSameValue(cbCards + 3, 2);
        case TYPE_FOUR_TAKE_SINGLES:
            // The attached cards are compared with the four but not with each other, so 5555 77
            // passes with the pair as its two singles.
            return n == 6 && AllSameValue(cbCards, 4) &&
                   ValueOf(cbCards[4]) != ValueOf(cbCards[0]) &&
                   ValueOf(cbCards[5]) != ValueOf(cbCards[0]);
        case TYPE_FOUR_TAKE_PAIRS:
            // The two pairs may share a rank, so 7777 5555 passes as a four with two pairs.
            return n == 8 && AllSameValue(cbCards, 4) && AllSameValue(cbCards + 4, 2) &&
                   AllSameValue(cbCards + 6, 2) && ValueOf(cbCards[4]) != ValueOf(cbCards[0]) &&
                   ValueOf(cbCards[6]) != ValueOf(cbCards[0]);
        case TYPE_SINGLE_LINE:
            return IsPlainLine(cbCards, n, 1);
        case TYPE_DOUBLE_LINE:
            return IsPlainLine(cbCards, n, 2);
        case TYPE_THREE_LINE:
            return IsPlainLine(cbCards, n, 3);
        case TYPE_THREE_LINE_TAKE_ONE:
            // Three quarters of the cards must be the line and the rest are free: of 8 cards the
            // first 6 are tested. Four cards would leave a single three, which CheckLineLength
            // refuses as too short.
            return n % 4 == 0 && IsPlainLine(cbCards, static_cast<BYTE>(n / 4 * 3), 3);
        case TYPE_THREE_LINE_TAKE_TWO: {
            if (n % 5 != 0) return false;
            const BYTE cbThrees = static_cast<BYTE>(n / 5 * 3);
            if (!IsPlainLine(cbCards, cbThrees, 3)) return false;
            for (BYTE i = cbThrees; i < n; i += 2) {
                if (!AllSameValue(cbCards + i, 2)) return false;
            }
            return true;
        }
        case TYPE_SOFT_BOMB:
            return n == 4 && AllSameValue(cbCards, 4);
        case TYPE_HARD_BOMB:
            return n == 4 && AllSameValue(cbCards, 4) && CountLaziCard(cbCards, 4) == 0;
        case TYPE_WILD_BOMB:
            return n == 4 && CountLaziCard(cbCards, 4) == 4;
        case TYPE_ROCKET:
            return n == 2 && cbCards[0] == CARD_BIG_JOKER && cbCards[1] == CARD_SMALL_JOKER;
        default:
            return false;
    }
}

// Returns the first type that fits normalized cards, so the order of the tests settles plays with
// several readings. 666 555 444 333 would also pass as three threes with three singles, but
// TYPE_THREE_LINE is tried earlier and wins.
BYTE CLandLogic::AnalyseCardTypeByData(const BYTE cbCards[], const BYTE cbCount) const {
    if (cbCount == 0 || !IsBoundedList(cbCards, cbCount) || !IsAllValidCard(cbCards, cbCount)) {
        return TYPE_INVALID;
    }
    const BYTE n = cbCount;
    if (n == 1) return TYPE_SINGLE;
    if (n == 2) {
        if (IsCardTypeByData(cbCards, n, TYPE_ROCKET)) return TYPE_ROCKET;
        return IsCardTypeByData(cbCards, n, TYPE_PAIR) ? TYPE_PAIR : TYPE_INVALID;
    }
    if (n == 3) return IsCardTypeByData(cbCards, n, TYPE_THREE) ? TYPE_THREE : TYPE_INVALID;
    if (n == 4) {
        // Four of one rank must be settled before TYPE_THREE_TAKE_ONE, whose test compares just
        // the first three cards and would accept them.
        if (AllSameValue(cbCards, 4)) {
            const BYTE cbWild = CountLaziCard(cbCards, 4);
            if (cbWild == 4) return TYPE_WILD_BOMB;
            return cbWild > 0 ? TYPE_SOFT_BOMB : TYPE_HARD_BOMB;
        }
        return IsCardTypeByData(cbCards, n, TYPE_THREE_TAKE_ONE) ? TYPE_THREE_TAKE_ONE
                                                                 : TYPE_INVALID;
    }
    if (n == 5 && IsCardTypeByData(cbCards, n, TYPE_THREE_TAKE_TWO)) return TYPE_THREE_TAKE_TWO;
    if (n == 6 && IsCardTypeByData(cbCards, n, TYPE_FOUR_TAKE_SINGLES))
        return TYPE_FOUR_TAKE_SINGLES;
    if (n == 8 && IsCardTypeByData(cbCards, n, TYPE_FOUR_TAKE_PAIRS)) return TYPE_FOUR_TAKE_PAIRS;
    if (n % 3 == 0 && IsCardTypeByData(cbCards, n, TYPE_THREE_LINE)) return TYPE_THREE_LINE;
    if (n % 4 == 0 && IsCardTypeByData(cbCards, n, TYPE_THREE_LINE_TAKE_ONE)) {
        return TYPE_THREE_LINE_TAKE_ONE;
    }
    if (n % 5 == 0 && IsCardTypeByData(cbCards, n, TYPE_THREE_LINE_TAKE_TWO)) {
        return TYPE_THREE_LINE_TAKE_TWO;
    }
    if (n % 2 == 0 && IsCardTypeByData(cbCards, n, TYPE_DOUBLE_LINE)) return TYPE_DOUBLE_LINE;
    if (IsCardTypeByData(cbCards, n, TYPE_SINGLE_LINE)) return TYPE_SINGLE_LINE;
    return TYPE_INVALID;
}

// Parts a play into natural cards, in the order given, and wild cards; cbIndex counts the natural
// cards alone. A substitute is first turned back into its original card, so a play that was
// already read can be read again. After a false return the split may be half filled and must not
// be used.
bool CLandLogic::SplitPlay(const BYTE cbCards[], const BYTE cbCount, SplitCards& split) const {
    split.cbNaturalCount = 0;
    split.cbWildCount = 0;
    std::memset(split.cbIndex, 0, sizeof(split.cbIndex));
    if (!IsBoundedList(cbCards, cbCount)) return false;
    if (m_cbLaiZiValue == 0) {
        // No wild card: every card is natural, and a substitute is no card.
        for (BYTE i = 0; i < cbCount; ++i) {
            const BYTE cbCard = cbCards[i];
            const BYTE cbIndex = GetCardIndex(cbCard);
            if (cbIndex == INVALID_INDEX || (cbCard & MASK_SUBSTITUTE) != 0) return false;
            split.cbNatural[i] = cbCard;
            ++split.cbIndex[cbIndex];
        }
        split.cbNaturalCount = cbCount;
        return true;
    }
    for (BYTE i = 0; i < cbCount; ++i) {
        if (!IsValidCard(cbCards[i])) return false;
        const BYTE cbCard = GetOriginalCard(cbCards[i]);
        if (IsLaiZiCard(cbCard)) {
            // Wild cards in descending byte order, so a play reads the same in any order.
            BYTE j = split.cbWildCount++;
            while (j > 0 && split.cbWild[j - 1] < cbCard) {
                split.cbWild[j] = split.cbWild[j - 1];
                --j;
            }
            split.cbWild[j] = cbCard;
        } else {
            if (cbCard & MASK_SUBSTITUTE) return false;  // a substitute without a wild card
            split.cbNatural[split.cbNaturalCount++] = cbCard;
            ++split.cbIndex[GetCardIndex(cbCard)];
        }
    }
    return true;
}

void CLandLogic::SetOutCardResult(tagOutCardResult& result, const BYTE cbType, const BYTE cbCards[],
                                  const BYTE cbCount, const bool bNormalized) const {
    // The result is cleared before the cards are copied, so cbCards must not point into it.
    // Refused input leaves it all zero.
    std::memset(&result, 0, sizeof(result));
    if (cbCount > MAX_CARD_COUNT || (cbCount > 0 && cbCards == nullptr)) return;
    result.cbCardType = cbType;
    result.cbCardCount = cbCount;
    if (cbCount > 0) std::memcpy(result.cbResultCard, cbCards, cbCount);
    if (!bNormalized) NormalizeCard(result.cbResultCard, cbCount, cbType);
}

void CLandLogic::SetOutCardResultEx(tagOutCardResult& result, const BYTE cbType,
                                    const BYTE cbNaturals[], const BYTE cbNatural,
                                    const BYTE cbWilds[], const BYTE cbWild,
                                    const BYTE cbFill[]) const {
    std::memset(&result, 0, sizeof(result));
    if (cbNatural + cbWild > MAX_CARD_COUNT || !IsBoundedList(cbNaturals, cbNatural) ||
        !IsBoundedList(cbWilds, cbWild)) {
        return;
    }
    BYTE cbCards[MAX_CARD_COUNT];
    if (cbNatural > 0) std::memcpy(cbCards, cbNaturals, cbNatural);
    for (BYTE i = 0; i < cbWild; ++i) {
        const BYTE cbOriginal = GetOriginalCard(cbWilds[i]);
        BYTE cbCard = cbOriginal;
        // cbFill[i] belongs to cbWilds[i]. A rank above INDEX_TWO, a null cbFill or a 0 from
        // MakeSubstituteCard leaves the wild card as its original card.
        if (cbFill != nullptr && cbFill[i] <= INDEX_TWO) {
            const BYTE cbSub = MakeSubstituteCard(cbOriginal, cbFill[i]);
            if (cbSub != 0) cbCard = cbSub;
        }
        cbCards[cbNatural + i] = cbCard;
    }
    SetOutCardResult(result, cbType, cbCards, static_cast<BYTE>(cbNatural + cbWild), false);
}

void CLandLogic::AddOutCardResult(CardResultArray& list, const BYTE cbType, const BYTE cbCards[],
                                  const BYTE cbCount, const bool bNormalized) const {
    tagOutCardResult result;
    SetOutCardResult(result, cbType, cbCards, cbCount, bNormalized);
    list.Add(result);
}

void CLandLogic::AddOutCardResultEx(CardResultArray& list, const BYTE cbType,
                                    const BYTE cbNaturals[], const BYTE cbNatural,
                                    const BYTE cbWilds[], const BYTE cbWild,
                                    const BYTE cbFill[]) const {
    tagOutCardResult result;
    SetOutCardResultEx(result, cbType, cbNaturals, cbNatural, cbWilds, cbWild, cbFill);
    list.Add(result);
}

// Leaves result untouched when the type does not fit, which lets ReadPlay try one type after
// another on the same result.
bool CLandLogic::ReadAsType(const SplitCards& split, const BYTE cbType,
                            tagOutCardResult& result) const {
    BYTE cbFill[MAX_CARD_COUNT];
    if (!IsCardTypeByIndex(split.cbIndex, split.cbNaturalCount, cbType, split.cbWildCount,
                           cbFill)) {
        return false;
    }
    SetOutCardResultEx(result, cbType, split.cbNatural, split.cbNaturalCount, split.cbWild,
                       split.cbWildCount, cbFill);
    return true;
}

BYTE CLandLogic::GetCardType(const BYTE cbCards[], const BYTE cbCount,
                             CardResultArray* pList) const {
    // The list is emptied before the input is checked, so an invalid play leaves no older readings
    // in it. A valid play adds exactly one entry.
    if (pList != nullptr) pList->RemoveAll();
    if (cbCount < 1 || cbCount > MAX_CARD_COUNT || cbCards == nullptr) return TYPE_INVALID;
    SplitCards split;
    if (!SplitPlay(cbCards, cbCount, split)) return TYPE_INVALID;
    tagOutCardResult result;
    const BYTE cbType = ReadPlay(split, result);
    if (cbType != TYPE_INVALID && pList != nullptr) pList->Add(result);
    return cbType;
}

// Picks one reading in four branches: no wild card, wild cards alone, one natural rank filled up
// to at most four cards, and otherwise the first match in kOrder. The split must hold at least one
// card, and result is filled only when a type is returned.
BYTE CLandLogic::ReadPlay(const SplitCards& split, tagOutCardResult& result) const {
    const BYTE cbCount = static_cast<BYTE>(split.cbNaturalCount + split.cbWildCount);
    const BYTE d = split.cbNaturalCount;
    const BYTE w = split.cbWildCount;
    BYTE cbType = TYPE_INVALID;
    if (w == 0) {
        BYTE cbWork[MAX_CARD_COUNT];
        std::memcpy(cbWork, split.cbNatural, d);
        if (d <= 4 && (d == 1 || AllSameValue(cbWork, d))) {
            // Uses the count itself as the type code, which relies on single, pair and three
            // having the codes 1, 2 and 3.
            cbType = d < 4 ? d : TYPE_HARD_BOMB;
        } else {
            // The type is not known yet, so NormalizeCard has to guess the layout;
            // SetOutCardResult below sorts again for the type that was found.
            NormalizeCard(cbWork, d, TYPE_INVALID);
            cbType = AnalyseCardTypeByData(cbWork, d);
        }
        if (cbType != TYPE_INVALID) SetOutCardResult(result, cbType, cbWork, d, false);
    } else if (d == 0) {
        // Wild cards alone stand for their own rank; all four are the wild bomb.
        if (w <= 4) {
            cbType = w < 4 ? w : TYPE_WILD_BOMB;
            SetOutCardResult(result, cbType, split.cbWild, w, false);
        }
    } else if (cbCount <= 4 && AllSameValue(split.cbNatural, d)) {
        // This branch must come before kOrder, where 555 with a wild card would fit
        // TYPE_THREE_TAKE_ONE; here it becomes a soft bomb. Jokers fail AllSameValue, so a joker
        // and a wild card make no pair.
        static constexpr BYTE kSameType[5] = {0, 0, TYPE_PAIR, TYPE_THREE, TYPE_SOFT_BOMB};
        cbType = kSameType[cbCount];
        BYTE cbFill[4];
        std::memset(cbFill, GetCardIndex(split.cbNatural[0]), sizeof(cbFill));
        SetOutCardResultEx(result, cbType, split.cbNatural, d, split.cbWild, w, cbFill);
    } else {
        // The order is the priority between readings. 33 44 with two wild cards fits both 4444 33
        // and 333 444, and it is read as the four because TYPE_FOUR_TAKE_SINGLES comes before
        // TYPE_THREE_LINE.
        static constexpr BYTE kOrder[] = {
            TYPE_FOUR_TAKE_PAIRS,     TYPE_FOUR_TAKE_SINGLES, TYPE_THREE_LINE,
            TYPE_THREE_TAKE_TWO,      TYPE_THREE_TAKE_ONE,    TYPE_THREE_LINE_TAKE_ONE,
            TYPE_THREE_LINE_TAKE_TWO, TYPE_DOUBLE_LINE,       TYPE_SINGLE_LINE};
        for (const BYTE cbTry : kOrder) {
            if (ReadAsType(split, cbTry, result)) {
                cbType = cbTry;
                break;
            }
        }
    }
    return cbType;
}

// Tests one wanted type, so it can accept a reading that GetCardType would pass over in favour of
// an earlier one. Plays with wild cards go through the counts per rank, plays without them through
// the sorted cards. pResult is written on success alone.
bool CLandLogic::IsCardType(const BYTE cbCards[], const BYTE cbCount, const BYTE cbType,
                            tagOutCardResult* pResult) const {
    if (cbCount < 1 || cbCount > MAX_CARD_COUNT || cbCards == nullptr) return false;
    SplitCards split;
    if (!SplitPlay(cbCards, cbCount, split)) return false;
    tagOutCardResult result;
    if (split.cbWildCount > 0) {
        if (!ReadAsType(split, cbType, result)) return false;
    } else {
        BYTE cbWork[MAX_CARD_COUNT];
        std::memcpy(cbWork, split.cbNatural, cbCount);
        NormalizeCard(cbWork, cbCount, cbType);
        if (!IsCardTypeByData(cbWork, cbCount, cbType)) return false;
        SetOutCardResult(result, cbType, cbWork, cbCount, true);
    }
    if (pResult != nullptr) *pResult = result;
    return true;
}

BYTE CLandLogic::AnalyseBombType(const BYTE cbCards[], const BYTE cbCount,
                                 tagOutCardResult* pResult) const {
    if ((cbCount != 2 && cbCount != 4) || cbCards == nullptr) return TYPE_INVALID;
    SplitCards split;
    if (!SplitPlay(cbCards, cbCount, split)) return TYPE_INVALID;
    tagOutCardResult result;
    const BYTE cbType = ReadBomb(split, result);
    if (cbType != TYPE_INVALID && pResult != nullptr) *pResult = result;
    return cbType;
}

// Treats any count other than 2 as four cards, so callers must let through just 2 and 4, as
// AnalyseBombType does. Two cards can only be the rocket here; a pair gives TYPE_INVALID.
BYTE CLandLogic::ReadBomb(const SplitCards& split, tagOutCardResult& result) const {
    const BYTE cbCount = static_cast<BYTE>(split.cbNaturalCount + split.cbWildCount);
    BYTE cbType = TYPE_INVALID;
    const BYTE d = split.cbNaturalCount;
    const BYTE w = split.cbWildCount;
    if (cbCount == 2) {
        if (d == 2 && split.cbIndex[INDEX_SMALL_JOKER] == 1 &&
            split.cbIndex[INDEX_BIG_JOKER] == 1) {
            cbType = TYPE_ROCKET;
            SetOutCardResult(result, cbType, split.cbNatural, 2, false);
        }
    } else if (split.cbIndex[INDEX_SMALL_JOKER] == 0 && split.cbIndex[INDEX_BIG_JOKER] == 0) {
        if (d == 0) {
            cbType = TYPE_WILD_BOMB;
            SetOutCardResult(result, cbType, split.cbWild, w, false);
        } else if (AllSameValue(split.cbNatural, d)) {
            cbType = w > 0 ? TYPE_SOFT_BOMB : TYPE_HARD_BOMB;
            BYTE cbFill[4];
            // The natural cards share one rank, so the wild cards all take the rank of the first.
            // For a hard bomb w is 0 and the fill is not read.
            std::memset(cbFill, GetCardIndex(split.cbNatural[0]), sizeof(cbFill));
            SetOutCardResultEx(result, cbType, split.cbNatural, d, split.cbWild, w, cbFill);
        }
    }
    return cbType;
}

// Card bytes, ranks, the wild card and the plain hand utilities.
//
// Rank index: 3..K are 0..10, A 11, 2 12, small joker 13, big joker 14. A wild
// card is any card of the wild rank; played as another rank it carries the
// substitute flag and keeps its colour so that it can be restored.

#include <cstdlib>
#include <cstring>

#include "Logic/CLandLogic.h"

// Holds the deck as card bytes and the plain operations on card arrays: picking, counting,
// substituting, sorting, removing and shuffling. SetLaiZi stores the wild rank as a card, a value
// and a rank index, and the functions that find, count or substitute wild cards and the wild-first
// sort read these, so it must run before them. Hands are edited in place, where 0 marks an emptied
// slot. Some functions close such gaps and pad the tail with 0, while GetCardByIndex leaves them
// open.
const BYTE CLandLogic::m_cbCardData[FULL_CARD_COUNT] = {
    0x01, 0x11, 0x21, 0x31, 0x02, 0x12, 0x22, 0x32, 0x03, 0x13, 0x23, 0x33, 0x04, 0x14,
    0x24, 0x34, 0x05, 0x15, 0x25, 0x35, 0x06, 0x16, 0x26, 0x36, 0x07, 0x17, 0x27, 0x37,
    0x08, 0x18, 0x28, 0x38, 0x09, 0x19, 0x29, 0x39, 0x0A, 0x1A, 0x2A, 0x3A, 0x0B, 0x1B,
    0x2B, 0x3B, 0x0C, 0x1C, 0x2C, 0x3C, 0x0D, 0x1D, 0x2D, 0x3D, 0x4E, 0x4F,
};

CLandLogic::CLandLogic() {
    Reset();
}

CLandLogic::~CLandLogic() = default;

void CLandLogic::Reset() {
    SetLaiZi(0);
}

void CLandLogic::SetLaiZi(const BYTE cbCard) {
    const BYTE cbNatural = static_cast<BYTE>(cbCard & ~MASK_SUBSTITUTE);
    const BYTE cbIndex = GetCardIndex(cbNatural);
    // Only ranks 3 to 2 can be wild. The jokers, at 13 and 14, lie above INDEX_TWO (12), so
    // passing one clears the wild rank just as 0 does. All three fields change together, and a
    // zero value is what the functions below test for "no wild rank".
    if (cbCard == 0 || cbIndex > INDEX_TWO) {
        m_cbLaiZiCard = 0;
        m_cbLaiZiValue = 0;
        m_cbLaiZiIndex = INVALID_INDEX;
        return;
    }
    m_cbLaiZiCard = cbNatural;
    m_cbLaiZiValue = static_cast<BYTE>(cbNatural & MASK_VALUE);
    m_cbLaiZiIndex = cbIndex;
}

int CLandLogic::CompareLogicValue(const BYTE cbFirst, const BYTE cbSecond) {
    return static_cast<int>(GetCardLogicValue(cbFirst)) -
           static_cast<int>(GetCardLogicValue(cbSecond));
}

// Inverse of the rank order for plain ranks: index 0 gives 3, 10 gives 13 (the K), 11 gives 1 (the
// A) and 12 gives 2. Jokers have no plain value here and give 0.
BYTE CLandLogic::IndexToValue(const BYTE cbIndex) {
    if (cbIndex <= 10) return static_cast<BYTE>(cbIndex + 3);
    if (cbIndex <= INDEX_TWO) return static_cast<BYTE>(cbIndex - 10);
    return 0;
}

// Copies the wild cards in list order and leaves the list alone. A null cbOut turns the call into
// a pure count, which is how CountLaziCard uses it.
BYTE CLandLogic::GetLaiZiCard(const BYTE cbCards[], const BYTE cbCount, BYTE cbOut[]) const {
    if (m_cbLaiZiValue == 0 || !IsBoundedList(cbCards, cbCount)) return 0;
    BYTE cbFound = 0;
    for (BYTE i = 0; i < cbCount; ++i) {
        if (!IsLaiZiCard(cbCards[i])) continue;
        if (cbOut != nullptr) cbOut[cbFound] = cbCards[i];
        ++cbFound;
    }
    return cbFound;
}

BYTE CLandLogic::CountLaziCard(const BYTE cbCards[], const BYTE cbCount) const {
    return GetLaiZiCard(cbCards, cbCount, nullptr);
}

bool CLandLogic::IsHaveLaiZiCard(const BYTE cbCards[], const BYTE cbCount) const {
    return CountLaziCard(cbCards, cbCount) > 0;
}

// Splits the wild cards off in one pass and closes the gaps, both parts keeping their order.
// cbKept never runs ahead of i, so no unread card is overwritten. The caller's count is not
// changed: the new length is cbCount minus the result.
BYTE CLandLogic::RemoveLaiZiCard(BYTE cbCards[], const BYTE cbCount, BYTE cbOut[]) const {
    if (m_cbLaiZiValue == 0 || !IsBoundedList(cbCards, cbCount)) return 0;
    BYTE cbFound = 0;
    BYTE cbKept = 0;
    for (BYTE i = 0; i < cbCount; ++i) {
        const BYTE cbCard = cbCards[i];
        if (IsLaiZiCard(cbCard)) {
            if (cbOut != nullptr) cbOut[cbFound] = cbCard;
            ++cbFound;
        } else {
            cbCards[cbKept++] = cbCard;
        }
    }
    for (BYTE i = cbKept; i < cbCount; ++i) cbCards[i] = 0;
    return cbFound;
}

BYTE CLandLogic::MakeSubstituteCard(const BYTE cbWildCard, const BYTE cbIndex) const {
    if (!IsLaiZiCard(cbWildCard) || cbIndex > INDEX_TWO) return 0;
    const BYTE cbColor = cbWildCard & MASK_COLOR;
    // At its own rank a wild card is a natural card, so it gets no substitute flag.
    if (cbIndex == m_cbLaiZiIndex) return static_cast<BYTE>(cbColor | m_cbLaiZiValue);
    return static_cast<BYTE>(MASK_SUBSTITUTE | cbColor | IndexToValue(cbIndex));
}

// Each byte is read before its slot is written, so cbOut may be the same array as cbCards.
void CLandLogic::GetOriginalCard(const BYTE cbCards[], const BYTE cbCount, BYTE cbOut[]) const {
    if (cbOut == nullptr || !IsBoundedList(cbCards, cbCount)) return;
    for (BYTE i = 0; i < cbCount; ++i) cbOut[i] = GetOriginalCard(cbCards[i]);
}

// Adds to the counts already in cbIndex, so the caller must zero the array for a fresh count. The
// result is the highest count reached in a slot this call touched. With bWild set, a wild card
// counts at the wild rank whatever rank its byte gives.
BYTE CLandLogic::SwitchCardToIndex(const BYTE cbCards[], const BYTE cbCount,
                                   BYTE cbIndex[RANK_COUNT], const bool bWild) const {
    if (cbIndex == nullptr || !IsBoundedList(cbCards, cbCount)) return 0;
    BYTE cbMax = 0;
    for (BYTE i = 0; i < cbCount; ++i) {
        BYTE cbSlot = GetCardIndex(cbCards[i]);
        if (cbSlot == INVALID_INDEX) continue;
        if (bWild && IsLaiZiCard(cbCards[i])) cbSlot = m_cbLaiZiIndex;
        if (++cbIndex[cbSlot] > cbMax) cbMax = cbIndex[cbSlot];
    }
    return cbMax;
}

BYTE CLandLogic::GetCardCountByIndex(const BYTE cbIndex[RANK_COUNT]) {
    if (cbIndex == nullptr) return 0;
    unsigned nTotal = 0;
    for (BYTE i = 0; i < RANK_COUNT; ++i) nTotal += cbIndex[i];
    // Saturates instead of wrapping: a sum of 300 gives 255, where a bare cast would give 44.
    return static_cast<BYTE>(nTotal > 255 ? 255 : nTotal);
}

// For counts of 3, 3 and 2, asking for 3 gives 2 and asking for 2 gives 1. Asking for 0 counts the
// ranks that are absent.
BYTE CLandLogic::CountCardIndexNum(const BYTE cbIndex[RANK_COUNT], const BYTE cbNum) {
    if (cbIndex == nullptr) return 0;
    BYTE cbSlots = 0;
    for (BYTE i = 0; i < RANK_COUNT; ++i) cbSlots += cbIndex[i] == cbNum ? 1 : 0;
    return cbSlots;
}

// Inserts before the first smaller byte so that each group stays in descending
// byte order (substitutes first, then colours 3..0).
static void InsertDescending(BYTE cbOut[], const BYTE cbUsed, const BYTE cbCard) {
    BYTE cbPos = 0;
    while (cbPos < cbUsed && cbOut[cbPos] >= cbCard) ++cbPos;
    // Shifts from the back so that no byte is overwritten before it has moved. The caller's buffer
    // needs room for one more card.
    for (BYTE j = cbUsed; j > cbPos; --j) cbOut[j] = cbOut[j - 1];
    cbOut[cbPos] = cbCard;
}

BYTE CLandLogic::GetCardByIndex(const BYTE cbIndex, BYTE cbCards[], const BYTE cbCount,
                                BYTE cbOut[], const BYTE cbLimit, const bool bRemove) {
    if (cbIndex >= RANK_COUNT || cbOut == nullptr || !IsBoundedList(cbCards, cbCount)) return 0;
    BYTE cbFound = 0;
    // The limit picks by list position, and only the picked cards are then ordered: from 0x03,
    // 0x33, 0x23 with a limit of 2 the output is 0x33, 0x03.
    for (BYTE i = 0; i < cbCount && cbFound < cbLimit; ++i) {
        if (cbCards[i] == 0 || GetCardIndex(cbCards[i]) != cbIndex) continue;
        InsertDescending(cbOut, cbFound++, cbCards[i]);
        // Leaves a hole and keeps the list's length, so later positions stay valid during the
        // scan.
        if (bRemove) cbCards[i] = 0;
    }
    return cbFound;
}

BYTE CLandLogic::MakeLaiZiCardByIndex(const BYTE cbIndex, const BYTE cbWilds[], const BYTE cbCount,
                                      BYTE cbOut[], const BYTE cbLimit) const {
    if (cbIndex > INDEX_TWO || cbOut == nullptr || !IsBoundedList(cbWilds, cbCount)) return 0;
    BYTE cbFound = 0;
    for (BYTE i = 0; i < cbCount && cbFound < cbLimit; ++i) {
        // Restoring the card first lets a wild card that already stands for one rank be turned
        // into another. Cards that are not wild come back as 0 and are skipped.
        const BYTE cbCard = MakeSubstituteCard(GetOriginalCard(cbWilds[i]), cbIndex);
        if (cbCard == 0) continue;
        InsertDescending(cbOut, cbFound++, cbCard);
    }
    return cbFound;
}

void CLandLogic::SortCardList(BYTE cbCards[], const BYTE cbCount, const BYTE cbSortType) const {
    if (cbCount < 2 || cbCount > FULL_CARD_COUNT || cbCards == nullptr) return;
    if (cbSortType == SORT_BY_COUNT) {
        BYTE cbCounts[RANK_COUNT] = {};
        BYTE cbMax = 0;
        for (BYTE i = 0; i < cbCount; ++i) {
            const BYTE cbSlot = GetCardIndex(cbCards[i]);
            if (cbSlot != INVALID_INDEX && ++cbCounts[cbSlot] > cbMax) cbMax = cbCounts[cbSlot];
        }
        BYTE cbSource[FULL_CARD_COUNT];
        // The groups are written over cbCards while later groups are still being gathered, so they
        // must be read from a copy.
        std::memcpy(cbSource, cbCards, cbCount);
        BYTE cbPlaced = 0;
        // Larger groups come first, and higher ranks first among equal sizes: 5 K 3 3 K 3 becomes
        // 3 3 3 K K 5.
        for (BYTE c = cbMax; c >= 1; --c) {
            for (int i = RANK_COUNT - 1; i >= 0; --i) {
                if (cbCounts[i] != c) continue;
                BYTE cbGroup[FULL_CARD_COUNT];
                BYTE cbGot = 0;
                for (BYTE k = 0; k < cbCount; ++k) {
                    if (GetCardIndex(cbSource[k]) == i)
                        InsertDescending(cbGroup, cbGot++, cbSource[k]);
                }
                std::memcpy(cbCards + cbPlaced, cbGroup, cbGot);
                cbPlaced = static_cast<BYTE>(cbPlaced + cbGot);
            }
        }
        // Bytes that are no card keep their order at the tail.
        for (BYTE i = 0; i < cbCount; ++i) {
            if (GetCardIndex(cbSource[i]) == INVALID_INDEX) cbCards[cbPlaced++] = cbSource[i];
        }
        return;
    }
    const bool bWildFirst = cbSortType == SORT_BY_VALUE_WILD_FIRST && m_cbLaiZiValue != 0;
    const BYTE cbWildLogic = GetCardLogicValue(m_cbLaiZiCard);
    BYTE cbKey[FULL_CARD_COUNT];
    for (BYTE i = 0; i < cbCount; ++i) {
        cbKey[i] = GetCardLogicValue(cbCards[i]);
        // Only unflagged cards of the wild rank are lifted; a wild card played as another rank
        // stays with that rank.
        if (bWildFirst && (cbCards[i] & MASK_SUBSTITUTE) == 0 && cbKey[i] == cbWildLogic) {
            cbKey[i] = static_cast<BYTE>(cbKey[i] + 100);
        }
    }
    // Insertion sort: descending key, then the larger byte first (a total order,
    // so the result equals that of any other sort).
    for (BYTE i = 1; i < cbCount; ++i) {
        const BYTE cbCard = cbCards[i];
        const BYTE cbK = cbKey[i];
        // Signed, because j must reach -1 when the card belongs at the front.
        int j = i - 1;
        while (j >= 0 && (cbKey[j] < cbK || (cbKey[j] == cbK && cbCards[j] < cbCard))) {
            cbCards[j + 1] = cbCards[j];
            cbKey[j + 1] = cbKey[j];
            --j;
        }
        cbCards[j + 1] = cbCard;
        cbKey[j + 1] = cbK;
    }
}

// Takes out one exact byte, colour included, for each requested card, after restoring substitutes
// to their natural form. Cards the hand lacks are passed over while the others still go, so
// compare the result with cbRemoveCount or use SafeRemoveCard.
BYTE CLandLogic::RemoveCard(const BYTE cbRemove[], const BYTE cbRemoveCount, BYTE cbHand[],
                            const BYTE cbHandCount) const {
    if (cbRemoveCount == 0 || cbHandCount < cbRemoveCount) return 0;
    if (!IsBoundedList(cbRemove, cbRemoveCount) || !IsBoundedList(cbHand, cbHandCount)) return 0;
    BYTE cbRemoved = 0;
    for (BYTE i = 0; i < cbRemoveCount; ++i) {
        const BYTE cbCard = GetOriginalCard(cbRemove[i]);
        if (!IsValidCard(cbCard) || (cbCard & MASK_SUBSTITUTE)) continue;
        for (BYTE j = 0; j < cbHandCount; ++j) {
            if (cbHand[j] == cbCard) {
                // Emptying the slot at once means a repeated request needs a second copy of the
                // card in the hand.
                cbHand[j] = 0;
                ++cbRemoved;
                break;
            }
        }
    }
    BYTE cbKept = 0;
    for (BYTE j = 0; j < cbHandCount; ++j) {
        if (cbHand[j] != 0) cbHand[cbKept++] = cbHand[j];
    }
    for (BYTE j = cbKept; j < cbHandCount; ++j) cbHand[j] = 0;
    return cbRemoved;
}

bool CLandLogic::SafeRemoveCard(const BYTE cbRemove[], const BYTE cbRemoveCount, BYTE cbHand[],
                                const BYTE cbHandCount) const {
    if (cbRemoveCount == 0 || cbHandCount < cbRemoveCount) return false;
    if (!IsBoundedList(cbRemove, cbRemoveCount) || !IsBoundedList(cbHand, cbHandCount))
        return false;
    // Works on a copy so that removal is all or nothing. Asking for 0x03 twice when the hand has
    // it once removes 1, not 2, and the hand stays as it was.
    BYTE cbCopy[MAX_CARD_COUNT];
    std::memcpy(cbCopy, cbHand, cbHandCount);
    if (RemoveCard(cbRemove, cbRemoveCount, cbCopy, cbHandCount) != cbRemoveCount) return false;
    std::memcpy(cbHand, cbCopy, cbHandCount);
    return true;
}

void CLandLogic::RandCardList(BYTE cbOut[], const BYTE cbCount) {
    if (cbOut == nullptr || cbCount == 0 || cbCount > FULL_CARD_COUNT) return;
    BYTE cbWork[FULL_CARD_COUNT];
    std::memcpy(cbWork, m_cbCardData, sizeof(cbWork));
    for (BYTE i = 0; i < cbCount; ++i) {
        const BYTE cbLeft = static_cast<BYTE>(cbCount - i);
        const BYTE r = static_cast<BYTE>(lrand48() % cbLeft);
        cbOut[i] = cbWork[r];
        // The last card still in the pool fills the drawn slot, so no card is dealt twice. With 54
        // left and r = 10, slot 10 takes the card from slot 53 and the next draw covers 0 to 52.
        cbWork[r] = cbWork[cbLeft - 1];
    }
}

// Compares value bits only, so colour and the substitute flag do not matter. A single valid card
// passes, an empty list does not, and the two jokers count as different.
bool CLandLogic::IsAllSameCard(const BYTE cbCards[], const BYTE cbCount) {
    if (cbCount == 0 || cbCount > 4 || cbCards == nullptr) return false;
    if (!IsValidCard(cbCards[0])) return false;
    for (BYTE i = 1; i < cbCount; ++i) {
        if (!IsValidCard(cbCards[i]) || (cbCards[i] & MASK_VALUE) != (cbCards[0] & MASK_VALUE)) {
            return false;
        }
    }
    return true;
}

bool CLandLogic::IsAllValidCard(const BYTE cbCards[], const BYTE cbCount) {
    // An empty list is valid, even with a null pointer, unlike in IsAllSameCard.
    if (cbCount > FULL_CARD_COUNT || (cbCount > 0 && cbCards == nullptr)) return false;
    for (BYTE i = 0; i < cbCount; ++i) {
        if (!IsValidCard(cbCards[i])) return false;
    }
    return true;
}

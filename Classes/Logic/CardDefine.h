#pragma once
// Card byte, card-type codes and the plain records shared by the card rules,
// the table game, the robots and the table client.
//
// A card is one byte: the low nibble is the value (1 = A, 2 = 2, 3..13, 14 small
// joker, 15 big joker), bits 4-6 the colour (4 for the jokers) and bit 7 marks a
// wild card played as another rank (a substitute). 0 means "no card".

#include <cstdint>

using BYTE = std::uint8_t;

// Card counts.
inline constexpr BYTE MAX_CARD_COUNT = 20;     // most cards a hand or a play holds
inline constexpr BYTE FULL_CARD_COUNT = 54;    // the deck with both jokers
inline constexpr BYTE NORMAL_CARD_COUNT = 52;  // the deck without jokers
inline constexpr BYTE NORMAL_HAND_COUNT = 17;  // a dealt hand
inline constexpr BYTE BACK_CARD_COUNT = 3;     // the landlord's bottom cards
inline constexpr BYTE RANK_COUNT = 15;         // slots of the index form (3 .. big joker)
inline constexpr BYTE INVALID_INDEX = 255;     // "no rank"

// Card byte masks and fixed cards.
inline constexpr BYTE MASK_VALUE = 0x0F;
inline constexpr BYTE MASK_COLOR = 0x70;
inline constexpr BYTE MASK_SUBSTITUTE = 0x80;
inline constexpr BYTE CARD_SMALL_JOKER = 0x4E;
inline constexpr BYTE CARD_BIG_JOKER = 0x4F;

// Rank indexes with a meaning of their own.
inline constexpr BYTE INDEX_ACE = 11;  // highest rank a line may reach
inline constexpr BYTE INDEX_TWO = 12;  // highest rank a wild card may stand for
inline constexpr BYTE INDEX_SMALL_JOKER = 13;
inline constexpr BYTE INDEX_BIG_JOKER = 14;

// Sort modes of SortCardList.
inline constexpr BYTE SORT_BY_VALUE = 0;
inline constexpr BYTE SORT_BY_COUNT = 1;
inline constexpr BYTE SORT_BY_VALUE_WILD_FIRST = 2;

// Card types (they travel in the game messages).
inline constexpr BYTE TYPE_INVALID = 0;
inline constexpr BYTE TYPE_SINGLE = 1;
inline constexpr BYTE TYPE_PAIR = 2;
inline constexpr BYTE TYPE_THREE = 3;
inline constexpr BYTE TYPE_THREE_TAKE_ONE = 4;
inline constexpr BYTE TYPE_THREE_TAKE_TWO = 5;
inline constexpr BYTE TYPE_FOUR_TAKE_SINGLES = 6;
inline constexpr BYTE TYPE_FOUR_TAKE_PAIRS = 7;
inline constexpr BYTE TYPE_SINGLE_LINE = 8;
inline constexpr BYTE TYPE_DOUBLE_LINE = 9;
inline constexpr BYTE TYPE_THREE_LINE = 10;
inline constexpr BYTE TYPE_THREE_LINE_TAKE_ONE = 11;
inline constexpr BYTE TYPE_THREE_LINE_TAKE_TWO = 12;
inline constexpr BYTE TYPE_SOFT_BOMB = 13;
inline constexpr BYTE TYPE_HARD_BOMB = 14;
inline constexpr BYTE TYPE_WILD_BOMB = 15;
inline constexpr BYTE TYPE_ROCKET = 16;
inline constexpr BYTE TYPE_COUNT = 17;

// Guide grades of CClientLogic::GetGuidCardType.
inline constexpr BYTE GUIDE_MIDDLING = 0;
inline constexpr BYTE GUIDE_STRONG = 1;
inline constexpr BYTE GUIDE_WEAK = 2;

inline constexpr bool IsBombType(const BYTE cbType) {
    return cbType >= TYPE_SOFT_BOMB && cbType <= TYPE_ROCKET;
}
inline constexpr bool IsOrdinaryType(const BYTE cbType) {
    return cbType >= TYPE_SINGLE && cbType <= TYPE_THREE_LINE_TAKE_TWO;
}

// One recognised, searched or planned play; cards in normalized order.
struct tagOutCardResult {
    BYTE cbCardType;
    BYTE cbCardCount;
    BYTE cbResultCard[MAX_CARD_COUNT];
};
static_assert(sizeof(tagOutCardResult) == 22);

// One legal play in rank form (CLandLogic::SearchAllOutCard): its type, its
// cards counted per rank index (4 bits a rank, a wild card under the rank it
// stands for) and how many of them are wild cards.
struct tagOutCardPlay {
    BYTE cbCardType;
    BYTE cbCardCount;
    BYTE cbWildCount;
    BYTE cbTopIndex;  // rank of its first card in normalized order
    std::uint64_t qwRanks;

    BYTE RankCount(const int nIndex) const {
        return static_cast<BYTE>((qwRanks >> (4 * nIndex)) & 0x0F);
    }
};
static_assert(sizeof(tagOutCardPlay) == 16);

// A hint for the seated player: the play as sent and the same cards as held.
struct tagPromCardResult {
    BYTE cbCardType;
    BYTE cbCardCount;
    BYTE cbCardData[MAX_CARD_COUNT];
    BYTE cbHandCardData[MAX_CARD_COUNT];
};
static_assert(sizeof(tagPromCardResult) == 42);

// Groups of equal value in a hand sorted by value.
struct tagAnalyseResult {
    BYTE cbFourCount;
    BYTE cbThreeCount;
    BYTE cbDoubleCount;
    BYTE cbSignedCount;
    BYTE cbFourCardData[MAX_CARD_COUNT];
    BYTE cbThreeCardData[MAX_CARD_COUNT];
    BYTE cbDoubleCardData[MAX_CARD_COUNT];
    BYTE cbSignedCardData[MAX_CARD_COUNT];
};
static_assert(sizeof(tagAnalyseResult) == 84);

namespace carddetail {

// Rank index and logic value of every byte; bytes that are no card give
// INVALID_INDEX and 0.
struct CardTables {
    BYTE cbIndex[256];
    BYTE cbLogic[256];
    constexpr CardTables() : cbIndex(), cbLogic() {
        for (int b = 0; b < 256; ++b) {
            const int value = b & MASK_VALUE;
            const bool bJoker = b == CARD_SMALL_JOKER || b == CARD_BIG_JOKER;
            const bool bValid = bJoker || (value >= 1 && value <= 13 && (b & 0x40) == 0);
            if (!bValid) {
                cbIndex[b] = INVALID_INDEX;
                cbLogic[b] = 0;
            } else if (bJoker) {
                cbIndex[b] = static_cast<BYTE>(value - 1);
                cbLogic[b] = static_cast<BYTE>(value + 2);
            } else {
                cbIndex[b] = static_cast<BYTE>(value > 2 ? value - 3 : value + 10);
                cbLogic[b] = static_cast<BYTE>(value <= 2 ? value + 13 : value);
            }
        }
    }
};
inline constexpr CardTables kCardTables;

}  // namespace carddetail

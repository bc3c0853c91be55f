// Recognition of the sixteen card types, classic and wild.

#include "CardTestUtil.h"

namespace {

// Checks how CLandLogic recognizes cards, both when it picks the type itself and when it is asked
// about one given type. GetCardType returns the type and puts one normalized play in a list. The
// asked forms answer yes or no and can hand back the play or, for rank counts, the ranks that the
// wild cards take. The wild rank held by the logic object decides which cards may stand for
// others, so it is set before such hands are read.
struct TypeCase {
    const char* wild;  // rank of the wild card, "" for a classic hand
    const char* cards;
    BYTE type;
    const char* normalized;  // expected normalized play, nullptr to skip
};

}  // namespace

// A normalized play puts its main cards first, from high to low, and the carried cards after them:
// 3 3 5 5 5 becomes 5 5 5 3 3.
TEST(CardType, GetCardTypeTable) {
    // Where several readings fit, one is chosen: with 9 wild, Q Q Q K K 9 9 9 could be two threes
    // with two singles, but is read as four Ks, two of them wild, with the Qs filled up to two
    // pairs. In 3 3 3 4 4 4 5 5 5 5 the four 5s serve as the two pairs. A line ends at the A, so
    // in J Q K A 9 the wild card goes below the J as a 10.
    const TypeCase cases[] = {
        {"", "4", TYPE_SINGLE, "4"},
        {"", "BJ SJ", TYPE_ROCKET, "BJ SJ"},
        {"", "SJ BJ", TYPE_ROCKET, "BJ SJ"},
        {"", "5 5", TYPE_PAIR, nullptr},
        {"", "5 6", TYPE_INVALID, nullptr},
        {"", "SJ 5", TYPE_INVALID, nullptr},
        {"", "5 5 5", TYPE_THREE, nullptr},
        {"", "5 5 5 5", TYPE_HARD_BOMB, nullptr},
        {"", "3 5 5 5", TYPE_THREE_TAKE_ONE, "5 5 5 3"},
        {"", "3 3 5 5 5", TYPE_THREE_TAKE_TWO, "5 5 5 3 3"},
        {"", "5 5 5 5 9 9 8 8", TYPE_FOUR_TAKE_PAIRS, "5 5 5 5 9 9 8 8"},
        {"", "4 4 4 4 9 9 9 9", TYPE_FOUR_TAKE_PAIRS, "9 9 9 9 4 4 4 4"},
        {"", "5 5 5 5 SJ BJ", TYPE_FOUR_TAKE_SINGLES, "5 5 5 5 BJ SJ"},
        {"", "K K 5 5 5 5", TYPE_FOUR_TAKE_SINGLES, "5 5 5 5 K K"},
        {"", "3 3 3 4 4 4 5 5 5 6 6 6", TYPE_THREE_LINE, nullptr},
        {"", "3 3 3 4 4 4 5 5 5 6 7 8", TYPE_THREE_LINE_TAKE_ONE, "5 5 5 4 4 4 3 3 3 8 7 6"},
        {"", "3 3 3 4 4 4 5 5 5 9 9 9", TYPE_INVALID, nullptr},
        {"", "3 3 3 4 4 4 5 5 5 5", TYPE_THREE_LINE_TAKE_TWO, "4 4 4 3 3 3 5 5 5 5"},
        {"", "3 3 3 4 4 4 7 7 8 8", TYPE_THREE_LINE_TAKE_TWO, "4 4 4 3 3 3 8 8 7 7"},
        {"", "10 J Q K A", TYPE_SINGLE_LINE, "A K Q J 10"},
        {"", "J Q K A 2", TYPE_INVALID, nullptr},
        {"", "3 3 4 4 5 5", TYPE_DOUBLE_LINE, nullptr},
        {"", "Q Q K K A A 2 2", TYPE_INVALID, nullptr},
        {"", "3 3 3 4 4 4", TYPE_THREE_LINE, nullptr},
        {"", "5 5 5 5 4 4 4 3", TYPE_THREE_LINE_TAKE_ONE, "5 5 5 4 4 4 5 3"},
        // wild rank 9
        {"9", "5 5 9", TYPE_THREE, "5*d 5 5"},
        {"9", "5 5 9 9", TYPE_SOFT_BOMB, "5*c 5*d 5 5"},
        {"9", "9 9 9 9", TYPE_WILD_BOMB, "9 9 9 9"},
        {"9", "9 9", TYPE_PAIR, "9 9"},
        {"9", "9 9 9", TYPE_THREE, "9 9 9"},
        {"9", "9", TYPE_SINGLE, "9"},
        {"9", "9 SJ", TYPE_INVALID, nullptr},
        {"9", "K K K 9 9", TYPE_INVALID, nullptr},
        {"9", "K K 9 5 5", TYPE_THREE_TAKE_TWO, "K*d K K 5 5"},
        {"9", "10 J Q K 9", TYPE_SINGLE_LINE, "A*d K Q J 10"},
        {"9", "J Q K A 9", TYPE_SINGLE_LINE, "A K Q J 10*d"},
        {"9", "5 5 5 9 SJ 3", TYPE_INVALID, nullptr},
        {"9", "5 5 5 5 9 3", TYPE_FOUR_TAKE_SINGLES, "5 5 5 5 3*d 3"},
        {"9", "5 5 5 5 9 9", TYPE_FOUR_TAKE_SINGLES, "5 5 5 5 9 9"},
        {"9", "5 5 5 9", TYPE_SOFT_BOMB, "5*d 5 5 5"},
        {"9", "3 3 4 4 5 9", TYPE_DOUBLE_LINE, "5*d 5 4 4 3 3"},
        {"9", "Q Q Q K K 9 9 9", TYPE_FOUR_TAKE_PAIRS, "K*h K*c K K Q*d Q Q Q"},
    };
    for (const TypeCase& c : cases) {
        CLandLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        const std::vector<BYTE> cards = Cards(c.cards);
        CardResultArray list;
        const BYTE type = logic.GetCardType(cards.data(), Count(cards), &list);
        EXPECT_EQ(type, c.type) << "wild " << c.wild << ": " << c.cards;
        if (type == TYPE_INVALID) {
            EXPECT_EQ(list.GetCount(), 0);
            continue;
        }
        // One play is listed however many readings the wild cards allow, and list[0] is read
        // below.
        ASSERT_EQ(list.GetCount(), 1);
        if (c.normalized != nullptr) {
            EXPECT_EQ(Text(list[0]), c.normalized) << "wild " << c.wild << ": " << c.cards;
        }
    }
}

// A substitute 5 counts as a 5 by rank, so only its mark keeps 5*d 5 5 5 from being a hard bomb.
// The mark has to count wherever the card stands.
TEST(CardType, SoftBombRetypesAsSoftBombInAnyOrder) {
    CLandLogic logic;
    logic.SetLaiZi(0x09);
    const std::vector<BYTE> cards = Cards("5 5 5 9");
    CardResultArray list;
    ASSERT_EQ(logic.GetCardType(cards.data(), 4, &list), TYPE_SOFT_BOMB);
    tagOutCardResult normalized = list[0];
    EXPECT_EQ(normalized.cbResultCard[0] & MASK_SUBSTITUTE, MASK_SUBSTITUTE) << "substitute first";
    EXPECT_EQ(logic.GetCardType(normalized.cbResultCard, 4, nullptr), TYPE_SOFT_BOMB);
    // Moves the substitute to the end, so that a natural card comes first.
    std::swap(normalized.cbResultCard[0], normalized.cbResultCard[3]);
    EXPECT_EQ(logic.GetCardType(normalized.cbResultCard, 4, nullptr), TYPE_SOFT_BOMB);
    EXPECT_EQ(logic.AnalyseBombType(normalized.cbResultCard, 4, nullptr), TYPE_SOFT_BOMB);
}

// Three 9s are accepted as the singles of a plane when that type is asked for, while GetCardType
// calls the same twelve cards invalid.
TEST(CardType, IsCardTypeReadsTheAskedType) {
    CLandLogic logic;
    const std::vector<BYTE> plane = Cards("3 3 3 4 4 4 5 5 5 9 9 9");
    tagOutCardResult result{};
    ASSERT_TRUE(logic.IsCardType(plane.data(), Count(plane), TYPE_THREE_LINE_TAKE_ONE, &result));
    EXPECT_EQ(Text(result), "5 5 5 4 4 4 3 3 3 9 9 9");
    // The 9s do not continue 3 4 5, so these are not four threes in a row.
    EXPECT_FALSE(logic.IsCardType(plane.data(), Count(plane), TYPE_THREE_LINE, nullptr));
    // Three with one asks only for three equal cards and one more; a fourth of the rank serves.
    const std::vector<BYTE> four = Cards("5 5 5 5");
    EXPECT_TRUE(logic.IsCardType(four.data(), 4, TYPE_THREE_TAKE_ONE, nullptr));
    BYTE counts[RANK_COUNT] = {};
    counts[2] = 4;
    EXPECT_TRUE(logic.IsCardTypeByIndex(counts, 4, TYPE_THREE_TAKE_ONE, 0, nullptr));

    logic.SetLaiZi(0x07);
    const std::vector<BYTE> wild = Cards("K 7 7 A A A 5 6");
    // Both 7s join the natural K as Ks to stand next to the As, which leaves 6 and 5 as the
    // singles.
    ASSERT_TRUE(logic.IsCardType(wild.data(), Count(wild), TYPE_THREE_LINE_TAKE_ONE, &result));
    EXPECT_EQ(Text(result), "A A A K*c K*d K 6 5");
}

TEST(CardType, WildCardTestsByIndex) {
    CLandLogic logic;
    logic.SetLaiZi(0x09);
    struct Case {
        const char* naturals;
        BYTE wilds;
        BYTE type;
        bool ok;
        // One rank index per wild card, from 0 for the 3 to 12 for the 2.
        std::vector<BYTE> fill;
    };
    // 5 5 5 6 6 K Q Q with two wild cards gives {10, 3}: a K to pair the lone K and a 6 to
    // complete the second three. Q K A cannot grow above the A, so its wild cards become J and 10,
    // {8, 7}.
    const Case cases[] = {
        {"K K K", 2, TYPE_THREE_TAKE_TWO, false, {}},  // two wild cards never pair a natural three
        {"K K K 5", 1, TYPE_THREE_TAKE_TWO, true, {2}},
        {"5", 3, TYPE_THREE_TAKE_ONE, true, {12, 12, 12}},  // wild cards can make a three of 2s
        {"5 6 7 8", 1, TYPE_SINGLE_LINE, true, {6}},        // 5-9: the wild 9 plays as itself
        {"Q K A", 2, TYPE_SINGLE_LINE, true, {8, 7}},       // pushed below the Q
        {"5 5 5 5", 2, TYPE_FOUR_TAKE_SINGLES, true, {6, 6}},
        {"Q Q Q K K K", 2, TYPE_THREE_LINE_TAKE_ONE, true, {6, 6}},
        {"5 5 5 6 6 6 2 2",
         2,
         TYPE_THREE_LINE_TAKE_TWO,
         false,
         {}},                                                       // no pair of 2s with wild cards
        {"5 5 5 6 6 K K", 3, TYPE_THREE_LINE_TAKE_TWO, false, {}},  // no pair of wild cards alone
        {"5 5 5 6 6 K Q Q", 2, TYPE_THREE_LINE_TAKE_TWO, true, {10, 3}},
        {"", 4, TYPE_WILD_BOMB, true, {6, 6, 6, 6}},
        {"", 4, TYPE_SOFT_BOMB, false, {}},  // a soft bomb holds a natural card
        {"5 5 5", 1, TYPE_SOFT_BOMB, true, {2}},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> naturals = Cards(c.naturals);
        BYTE counts[RANK_COUNT] = {};
        logic.SwitchCardToIndex(naturals.data(), Count(naturals), counts, false);
        BYTE fill[MAX_CARD_COUNT] = {};
        // The count covers the natural cards only: K K K with 2 wild cards is a hand of five.
        EXPECT_EQ(logic.IsCardTypeByIndex(counts, Count(naturals), c.type, c.wilds, fill), c.ok)
            << c.naturals << " + " << int(c.wilds) << " wild as type " << int(c.type);
        // Only accepted rows have a fill to compare, and only its first c.wilds entries.
        if (c.ok) {
            EXPECT_EQ(std::vector<BYTE>(fill, fill + c.wilds), c.fill) << c.naturals;
        }
    }
}

TEST(CardType, LimitsAndHelpers) {
    CLandLogic logic;
    BYTE many[21];
    for (int i = 0; i < 21; ++i) many[i] = CLandLogic::m_cbCardData[i];
    EXPECT_EQ(logic.GetCardType(many, 0, nullptr), TYPE_INVALID);
    EXPECT_EQ(logic.GetCardType(many, 21, nullptr), TYPE_INVALID);
    // Takes the number of cards and the cards per rank, and returns the number of ranks or 0 if no
    // such line exists. 26 cards in pairs would need 13 ranks, but 3 to A has only 12.
    EXPECT_EQ(CLandLogic::CheckLineLength(5, 1), 5);
    EXPECT_EQ(CLandLogic::CheckLineLength(4, 1), 0);
    EXPECT_EQ(CLandLogic::CheckLineLength(26, 2), 0);
    EXPECT_EQ(CLandLogic::CheckLineLength(6, 3), 2);
    // Two threes and two pairs: 6 + 4 cards.
    EXPECT_EQ(CLandLogic::GetCardTypeMinCardCount(TYPE_THREE_LINE_TAKE_TWO), 10);
    EXPECT_EQ(CLandLogic::GetCardTypeMinCardCount(17), 0);
    EXPECT_EQ(CLandLogic::GetLineTypeMinLength(TYPE_DOUBLE_LINE), 3);
    // 0 marks a type that is not a line.
    EXPECT_EQ(CLandLogic::GetLineTypeMinLength(TYPE_PAIR), 0);
    const std::vector<BYTE> line = Cards("A K Q J 10");
    EXPECT_TRUE(logic.IsNormalized(line.data(), 5, 0, 15));
    const std::vector<BYTE> unordered = Cards("10 J Q K A");
    EXPECT_FALSE(logic.IsNormalized(unordered.data(), 5, 0, 15));
    // This check needs the cards in order from the highest down and does not sort them;
    // GetCardType accepts the same five cards as given here.
    EXPECT_FALSE(logic.IsLineTypeByData(unordered.data(), 5, 1));
}

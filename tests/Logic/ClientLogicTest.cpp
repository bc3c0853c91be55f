// Hint helpers of the table client.

#include "CardTestUtil.h"
#include "Logic/CClientLogic.h"

// Each case compares two parallel arrays of one result, both read with the same count: cbCardData
// shows the cards as played, cbHandCardData the cards that leave the hand. They differ only where
// a wild card stands in: with K wild, 5 6 8 9 K becomes 9 8 7 6 5, and the K fills the place of
// the 7.
TEST(ClientLogic, LongestSingleLine) {
    struct Case {
        const char* wild;
        const char* cards;
        const char* line;  // as played; "" when none
        const char* held;  // as held in the hand
    };
    // The second row leaves the spare 9 and both 2s out of its line. The fourth finds nothing
    // although six cards are held, because a 2 and a joker cannot extend J Q K A, which is one
    // rank short of five.
    const Case cases[] = {
        {"", "3 4 5 6 7 9 10 J Q K", "7 6 5 4 3", "7 6 5 4 3"},
        {"", "3 4 5 6 7 8 9 9 2 2", "9 8 7 6 5 4 3", "9 8 7 6 5 4 3"},
        {"", "3 4 5 6", "", ""},
        {"", "J Q K A 2 BJ", "", ""},
        {"K", "5 6 8 9 K", "9 8 7*d 6 5", "9 8 K 6 5"},
    };
    for (const Case& c : cases) {
        CClientLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        const std::vector<BYTE> cards = Cards(c.cards);
        tagPromCardResult result{};
        logic.GetMaxLenSingleLineCard(result, cards.data(), Count(cards));
        EXPECT_EQ(Text(result.cbCardData, result.cbCardCount), c.line) << c.cards;
        EXPECT_EQ(Text(result.cbHandCardData, result.cbCardCount), c.held) << c.cards;
        // Without a line the case expects empty texts only and says nothing about the card type.
        if (*c.line != '\0') {
            EXPECT_EQ(result.cbCardType, TYPE_SINGLE_LINE);
        }
    }
}

TEST(ClientLogic, GuideGradeAndBombs) {
    struct Case {
        const char* wild;
        const char* hand;
        BYTE bombs;
        BYTE grade;
    };
    // Each hand has 17 cards. The rocket counts as a bomb, so with four 7s the second row has two.
    // The third and fourth rows differ by one card, an SJ for a 3, which lifts the grade from weak
    // to middling without a bomb.
    const Case cases[] = {
        {"", "SJ BJ 3 4 5 6 8 9 10 J Q K A 2 3 4 5", 1, GUIDE_MIDDLING},
        {"", "SJ BJ 7 7 7 7 3 4 5 6 8 9 10 J Q K A", 2, GUIDE_STRONG},
        {"", "3 4 5 6 8 9 10 J Q K A 2 3 4 5 6 8", 0, GUIDE_WEAK},
        {"", "SJ 4 5 6 8 9 10 J Q K A 2 3 4 5 6 8", 0, GUIDE_MIDDLING},
        // The three wild cards are no three of their own: one of them makes the Ks a bomb.
        {"9", "9 9 9 K K K 3 4 5 6 7 8 10 J Q A 2", 1, GUIDE_STRONG},
        {"9", "9 K K K 3 4 5 6 7 8 10 J Q A 2 2 3", 1, GUIDE_MIDDLING},
    };
    for (const Case& c : cases) {
        CClientLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        const std::vector<BYTE> hand = Cards(c.hand);
        const std::vector<BYTE> before = hand;
        EXPECT_EQ(logic.GetBombCounts(hand.data(), Count(hand),
                                      logic.CountLaziCard(hand.data(), Count(hand))),
                  c.bombs)
            << c.hand;
        // This compares after the bomb count and before the guide call, so it covers GetBombCounts
        // alone.
        EXPECT_EQ(hand, before) << "the caller's order is kept";
        EXPECT_EQ(logic.GetGuidCardType(hand.data(), Count(hand)), c.grade) << c.hand;
    }
}

TEST(ClientLogic, GroupsAndReveal) {
    CClientLogic logic;
    std::vector<BYTE> hand = Cards("3 3 3 3 5 5 5 9 9 K BJ");
    logic.SortCardList(hand.data(), Count(hand), SORT_BY_VALUE);
    tagAnalyseResult groups{};
    ASSERT_TRUE(logic.AnalysebCardData(hand.data(), Count(hand), groups));
    EXPECT_EQ(groups.cbFourCount, 1);
    EXPECT_EQ(groups.cbThreeCount, 1);
    EXPECT_EQ(groups.cbDoubleCount, 1);
    EXPECT_EQ(groups.cbSignedCount, 2);
    // The two singles are the K and the BJ; the higher one comes first.
    EXPECT_EQ(groups.cbSignedCardData[0], CARD_BIG_JOKER);
    EXPECT_FALSE(logic.AnalysebCardData(hand.data(), 0, groups));
    EXPECT_EQ(CClientLogic::GetJokerCardCount(hand.data(), Count(hand)), 1);

    // A fixed seed gives the same random sequence on every run.
    srand48(3);
    BYTE flash[NORMAL_CARD_COUNT];
    CClientLogic::RandCardLaiZiList(flash, NORMAL_CARD_COUNT);
    for (const BYTE card : flash) EXPECT_LE(CLandLogic::GetCardIndex(card), INDEX_TWO);
    // A short draw still comes from the whole 52 cards.
    bool bSeen[256] = {};
    int nDistinct = 0;
    for (int i = 0; i < 200; ++i) {
        BYTE one = 0;
        CClientLogic::RandCardLaiZiList(&one, 1);
        ASSERT_LE(CLandLogic::GetCardIndex(one), INDEX_TWO);
        if (!bSeen[one]) ++nDistinct;
        bSeen[one] = true;
    }
    // 200 even draws from 52 cards would show about 51 different ones, so 30 leaves a wide margin
    // yet still catches a draw from a small part of the deck.
    EXPECT_GT(nDistinct, 30);
    logic.SetLaiZi(0x05);
    logic.Reset();
    EXPECT_FALSE(logic.HasLaiZi());
}

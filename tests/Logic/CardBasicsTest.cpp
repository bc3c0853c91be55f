// Card bytes, ranks, wild cards, sorting and removal.

#include <algorithm>

#include "CardTestUtil.h"

// Checks how single card bytes and short card lists are read, sorted, counted and removed. A byte
// holds its face value in the low nibble and its colour above it, and the 0x80 bit marks a wild
// card written as the card it stands for. The static calls work on bytes alone, while the others
// depend on the wild rank held in a CLandLogic. Each test therefore builds its own object and
// calls SetLaiZi before it expects any card to be wild.
TEST(CardBasics, RankIndexAndLogicValue) {
    struct Case {
        BYTE card, index, logic;
    };
    // The rank index runs from 0 for a 3 to 12 for a 2, with the jokers at 13 and 14, and the
    // logic value is the index plus 3. So 0x01, an ace, has face value 1 but index 11 and logic
    // value 14, which puts it above the king.
    const Case cases[] = {
        {0x03, 0, 3},
        {0x0D, 10, 13},
        {0x01, 11, 14},
        {0x02, 12, 15},
        {0x4E, 13, 16},
        {0x4F, 14, 17},
        {0x3A, 7, 10},
        {0xA1, 11, 14},  // a substitute has the rank it stands for
        // bytes that are no card
        {0x00, INVALID_INDEX, 0},
        {0x0E, INVALID_INDEX, 0},
        {0x0F, INVALID_INDEX, 0},
        {0x41, INVALID_INDEX, 0},
        {0xCE, INVALID_INDEX, 0},
        {0x30, INVALID_INDEX, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CLandLogic::GetCardIndex(c.card), c.index) << std::hex << int(c.card);
        EXPECT_EQ(CLandLogic::GetCardLogicValue(c.card), c.logic) << std::hex << int(c.card);
    }
}

TEST(CardBasics, WildCardAndSubstitutes) {
    CLandLogic logic;
    EXPECT_FALSE(logic.IsLaiZiCard(0xA1)) << "no wild card set";
    BYTE cards[] = {0x03, 0xA1, 0x07};
    // With no wild card set, even a byte carrying the substitute bit stays in the list, and the
    // null output is never needed.
    EXPECT_EQ(logic.RemoveLaiZiCard(cards, 3, nullptr), 0);
    EXPECT_EQ(cards[1], 0xA1);

    logic.SetLaiZi(0x27);
    EXPECT_EQ(logic.GetLaiZiIndex(), 4);
    EXPECT_TRUE(logic.IsLaiZiCard(0x07));
    EXPECT_TRUE(logic.IsLaiZiCard(0x37));
    EXPECT_FALSE(logic.IsLaiZiCard(0x4E));
    // The wild card keeps its colour and takes the new face value: 0x27 standing for index 11
    // becomes 0x80 + 0x20 + 0x01 = 0xA1. GetOriginalCard goes back by keeping the colour and
    // restoring the wild rank, here 7.
    EXPECT_EQ(logic.MakeSubstituteCard(0x27, 11), 0xA1);
    EXPECT_EQ(logic.MakeSubstituteCard(0x27, 4), 0x27) << "its own rank is written as itself";
    EXPECT_EQ(logic.MakeSubstituteCard(0x27, 13), 0) << "never a joker";
    BYTE original = 0;
    const BYTE sub = 0xA1;
    logic.GetOriginalCard(&sub, 1, &original);
    EXPECT_EQ(original, 0x27);

    BYTE hand[] = {0x03, 0x17, 0x05, 0xA1, 0x4F};
    BYTE wilds[5] = {};
    // The natural seven 0x17 and the substitute 0xA1 both leave the hand, in hand order, and the
    // three remaining cards close up at the front.
    EXPECT_EQ(logic.RemoveLaiZiCard(hand, 5, wilds), 2);
    EXPECT_EQ(Text(hand, 3), "3 5 BJ");
    EXPECT_EQ(wilds[0], 0x17);
    EXPECT_EQ(wilds[1], 0xA1);

    logic.SetLaiZi(0x4E);  // jokers are never wild
    EXPECT_FALSE(logic.HasLaiZi());
    logic.SetLaiZi(0x27);
    logic.Reset();
    EXPECT_EQ(logic.GetLaiZiIndex(), INVALID_INDEX);
}

TEST(CardBasics, SortModes) {
    CLandLogic logic;
    BYTE byValue[] = {0x03, 0x4F, 0x02, 0x11, 0x01};
    logic.SortCardList(byValue, 5, SORT_BY_VALUE);
    // The 2 goes above both aces although its byte 0x02 is below 0x11, because the order follows
    // the logic value.
    const BYTE expectValue[] = {0x4F, 0x02, 0x11, 0x01, 0x03};
    EXPECT_TRUE(std::equal(byValue, byValue + 5, expectValue));

    logic.SetLaiZi(0x05);
    BYTE wildFirst[] = {0x4F, 0x25, 0x01, 0x15};
    logic.SortCardList(wildFirst, 4, SORT_BY_VALUE_WILD_FIRST);
    const BYTE expectWild[] = {0x25, 0x15, 0x4F, 0x01};
    EXPECT_TRUE(std::equal(wildFirst, wildFirst + 4, expectWild));

    // Clearing the wild five first makes the fives ordinary cards here. Larger groups then come
    // first, and groups of equal size run from high rank to low, so the single small joker follows
    // the three kings.
    logic.SetLaiZi(0);
    std::vector<BYTE> byCount = Cards("3 K 5 K 5 K 9 5 5 SJ");
    logic.SortCardList(byCount.data(), Count(byCount), SORT_BY_COUNT);
    EXPECT_EQ(Text(byCount.data(), byCount.size()), "5 5 5 5 K K K SJ 9 3");
}

TEST(CardBasics, RemoveMatchesCardByCard) {
    CLandLogic logic;
    logic.SetLaiZi(0x27);
    struct Case {
        const char* name;
        std::vector<BYTE> remove;
        std::vector<BYTE> hand;
        BYTE removed;
        bool safe;
    };
    // Here removed is the count RemoveCard returns, and safe is the answer of SafeRemoveCard. They
    // part where only some cards match: taking 5 5 from 5 6 7 removes one card, yet the safe form
    // refuses.
    const Case cases[] = {
        {"a substitute matches its wild card", {0xA1}, {0x03, 0x27, 0x05}, 1, true},
        {"the whole hand must still match", {0x03, 0x04}, {0x05, 0x06}, 0, false},
        {"whole hand that matches", {0x06, 0x05}, {0x05, 0x06}, 2, true},
        {"a card held once is removed once", {0x05, 0x05}, {0x05, 0x06, 0x07}, 1, false},
        {"zero bytes never match", {0x00}, {0x00, 0x05}, 0, false},
        {"bytes that are no card never match", {0x4D}, {0x4D, 0x05}, 0, false},
    };
    for (const Case& c : cases) {
        // Both calls edit the hand in place, so each gets a fresh copy.
        std::vector<BYTE> hand = c.hand;
        EXPECT_EQ(logic.RemoveCard(c.remove.data(), Count(c.remove), hand.data(), Count(hand)),
                  c.removed)
            << c.name;
        std::vector<BYTE> safeHand = c.hand;
        EXPECT_EQ(logic.SafeRemoveCard(c.remove.data(), Count(c.remove), safeHand.data(),
                                       Count(safeHand)),
                  c.safe)
            << c.name;
        if (!c.safe) {
            EXPECT_EQ(safeHand, c.hand) << c.name << ": a refused removal leaves the hand";
        }
    }
    std::vector<BYTE> hand = Cards("3 4 5 6");
    const std::vector<BYTE> out = Cards("4 6");
    ASSERT_TRUE(logic.SafeRemoveCard(out.data(), 2, hand.data(), 4));
    // The cards left keep their order and close up at the front.
    EXPECT_EQ(Text(hand.data(), 2), "3 5");
}

TEST(CardBasics, SameAndValid) {
    EXPECT_TRUE(CLandLogic::IsAllSameCard(Cards("5 5 5 5").data(), 4));
    const BYTE five[] = {0x05, 0x15, 0x25, 0x35, 0x85};
    // Four fives are one rank, but a fifth byte of that rank, the substitute 0x85, makes the list
    // fail. An empty list fails too.
    EXPECT_FALSE(CLandLogic::IsAllSameCard(five, 5));
    EXPECT_FALSE(CLandLogic::IsAllSameCard(Cards("SJ BJ").data(), 2));
    EXPECT_FALSE(CLandLogic::IsAllSameCard(nullptr, 0));
    const BYTE bad[] = {0x05, 0x45};
    EXPECT_FALSE(CLandLogic::IsAllValidCard(bad, 2));
    EXPECT_TRUE(CLandLogic::IsAllValidCard(CLandLogic::m_cbCardData, FULL_CARD_COUNT));
}

TEST(CardBasics, RandomDrawIsAPermutationOfTheDeckHead) {
    srand48(7);
    BYTE deck[FULL_CARD_COUNT];
    CLandLogic::RandCardList(deck, FULL_CARD_COUNT);
    std::vector<BYTE> got(deck, deck + FULL_CARD_COUNT);
    std::vector<BYTE> want(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + FULL_CARD_COUNT);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // A draw shorter than the deck must come from the head of the deck table, so the big joker may
    // not appear. Shuffling all cards and cutting the result would often let it in.
    BYTE noJokers[NORMAL_CARD_COUNT];
    CLandLogic::RandCardList(noJokers, NORMAL_CARD_COUNT);
    EXPECT_EQ(std::count(noJokers, noJokers + NORMAL_CARD_COUNT, CARD_BIG_JOKER), 0);
}

TEST(CardBasics, IndexForm) {
    CLandLogic logic;
    logic.SetLaiZi(0x09);
    const std::vector<BYTE> cards = Cards("5 5 9 9 A*h SJ");
    BYTE counts[RANK_COUNT] = {};
    // The two nines and the substitute ace all count in slot 6, the wild rank, which gives 3 wild
    // cards, and slot 11 gets nothing.
    EXPECT_EQ(logic.SwitchCardToIndex(cards.data(), Count(cards), counts, true), 3);
    EXPECT_EQ(counts[6], 3);
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[13], 1);
    EXPECT_EQ(CLandLogic::GetCardCountByIndex(counts), 6);
    // Only ranks held exactly once are counted. The slots hold 3, 2 and 1, so the small joker
    // alone qualifies.
    EXPECT_EQ(CLandLogic::CountCardIndexNum(counts, 1), 1);
    BYTE plain[RANK_COUNT] = {};
    logic.SwitchCardToIndex(cards.data(), Count(cards), plain, false);
    EXPECT_EQ(plain[11], 1) << "without bWild a substitute counts as its rank";

    BYTE hand[] = {0x05, 0x35, 0x15, 0x07};
    BYTE out[4] = {};
    // The first two fives in hand order, 0x05 and 0x35, are taken and come out with the higher
    // byte first, while 0x15 is passed over. The taken slot becomes 0 and the hand does not close
    // up.
    EXPECT_EQ(CLandLogic::GetCardByIndex(2, hand, 4, out, 2, true), 2);
    EXPECT_EQ(out[0], 0x35);
    EXPECT_EQ(out[1], 0x05);
    EXPECT_EQ(hand[0], 0);
}

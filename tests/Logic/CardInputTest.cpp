// Lists from outside: counts above 20, null lists and bytes that are no card
// are refused without touching memory past the list.

#include <memory>

#include "CardTestUtil.h"
#include "Logic/CClientLogic.h"

namespace {

// A list of exactly n bytes on the heap, so that AddressSanitizer sees any
// read or write past it.
std::unique_ptr<BYTE[]> Exact(const std::vector<BYTE>& v) {
    // A vector may own more memory than its size, which would give an overrun somewhere valid to
    // land. The array has nothing to spare. The returned pointer owns it, so it must outlive each
    // use of get().
    auto p = std::make_unique<BYTE[]>(v.size());
    std::copy(v.begin(), v.end(), p.get());
    return p;
}

}  // namespace

TEST(CardInput, CountsAboveTwentyAreRefused) {
    CLandLogic logic;
    logic.SetLaiZi(0x07);
    std::vector<BYTE> big(40);
    // All 40 bytes are real cards from the deck table, so a refusal below comes from the count and
    // not from a bad byte.
    for (int i = 0; i < 40; ++i) big[i] = CLandLogic::m_cbCardData[i];
    auto cards = Exact(big);
    CardResultArray list;
    tagOutCardResult result{};
    // A nonzero start value lets the later check for 0 prove that the result was written even
    // though the calls failed.
    result.cbCardType = 99;
    EXPECT_EQ(logic.GetCardType(cards.get(), 21, &list), TYPE_INVALID);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(logic.IsCardType(cards.get(), 40, TYPE_SINGLE_LINE, &result));
    EXPECT_FALSE(logic.VerdictOutCard(cards.get(), 21, nullptr, 0, 0, &list));
    // The play itself is one real card, so here it is the turn's count of 30 that has to be
    // refused.
    EXPECT_FALSE(logic.VerdictOutCard(cards.get(), 1, cards.get(), 30, TYPE_SINGLE, &list));
    EXPECT_FALSE(logic.SearchOutCard(cards.get(), 25, nullptr, 0, 0, &result));
    EXPECT_EQ(result.cbCardType, 0) << "the result is cleared";
    tagOutCardResult turn{};
    // The hand's count of 5 is in range, and the bad count sits inside the turn structure. It has
    // to be checked before any loop runs over the turn's cards.
    turn.cbCardCount = 200;
    turn.cbCardType = TYPE_SINGLE;
    EXPECT_FALSE(logic.SearchOutCard(cards.get(), 5, &turn, &result));
    EXPECT_FALSE(logic.CompareCard(cards.get(), 30, TYPE_SINGLE, cards.get(), 1, TYPE_SINGLE));
    BYTE hand[20] = {};
    EXPECT_EQ(logic.RemoveCard(cards.get(), 21, hand, 20), 0);
    // SafeRemoveCard gets a good removal list and a hand of 40, the reverse of the RemoveCard call
    // above.
    EXPECT_FALSE(logic.SafeRemoveCard(cards.get(), 1, cards.get(), 40));
    EXPECT_EQ(logic.CountLaziCard(cards.get(), 21), 0);
    BYTE counts[RANK_COUNT] = {};
    EXPECT_EQ(logic.SwitchCardToIndex(cards.get(), 21, counts, true), 0);
    EXPECT_FALSE(logic.IsCardTypeByIndex(counts, 0, TYPE_SINGLE, 21, nullptr));
    CClientLogic client;
    tagAnalyseResult groups;
    EXPECT_FALSE(client.AnalysebCardData(cards.get(), 21, groups));
    tagPromCardResult line;
    client.GetMaxLenSingleLineCard(line, cards.get(), 21);
    EXPECT_EQ(line.cbCardCount, 0);
    BYTE draw[FULL_CARD_COUNT] = {};
    // The buffer holds exactly one deck of 54 cards, so a draw of 55 that went ahead would write
    // one byte past its end.
    CLandLogic::RandCardList(draw, 55);
    EXPECT_EQ(draw[0], 0) << "a draw of more than the deck does nothing";
}

TEST(CardInput, NullListsAreRefused) {
    CLandLogic logic;
    logic.SetLaiZi(0x07);
    tagOutCardResult result{};
    // The counts are in range here, so only the null pointer can cause the refusal. Calls that
    // return a rank answer INVALID_INDEX, and calls that return a number of cards answer 0.
    EXPECT_EQ(logic.GetCardType(nullptr, 3, nullptr), TYPE_INVALID);
    EXPECT_FALSE(logic.VerdictOutCard(nullptr, 2, nullptr, 0, 0, nullptr));
    const std::vector<BYTE> one = Cards("5");
    // The play is good, but the turn claims one card with no list behind it. A null turn list is
    // accepted only with a count of 0, which means a lead.
    EXPECT_FALSE(logic.VerdictOutCard(one.data(), 1, nullptr, 1, TYPE_SINGLE, nullptr));
    EXPECT_FALSE(logic.SearchOutCard(nullptr, 5, nullptr, 0, 0, &result));
    EXPECT_FALSE(logic.SearchOutCard(one.data(), 1, nullptr, 1, TYPE_SINGLE, &result));
    EXPECT_TRUE(logic.SearchOutCard(one.data(), 1, nullptr, nullptr)) << "a null result is allowed";
    EXPECT_EQ(logic.RemoveCard(nullptr, 1, nullptr, 1), 0);
    EXPECT_EQ(logic.GetLaiZiCard(nullptr, 2, nullptr), 0);
    EXPECT_FALSE(logic.IsCardTypeByIndex(nullptr, 1, TYPE_SINGLE, 0, nullptr));
    EXPECT_EQ(logic.SearchSameCardByIndex(nullptr, 1, 0, 0), INVALID_INDEX);
    EXPECT_EQ(logic.SearchLineByIndex(nullptr, 1, 5, 0, 0, true, nullptr), INVALID_INDEX);
    // These two return nothing, so reaching the end of the test without a crash is the whole
    // check.
    logic.SortCardList(nullptr, 5, SORT_BY_COUNT);
    logic.NormalizeCard(nullptr, 5, TYPE_INVALID);
}

TEST(CardInput, BytesThatAreNoCardAreRefused) {
    CLandLogic logic;
    logic.SetLaiZi(0x07);
    // The entries cover zero bytes, empty face values, colour 4 without a joker, a joker value
    // with the substitute bit, and one bad byte behind a good pair. The four zero bytes matter
    // because equal bytes could otherwise pass for a bomb.
    const std::vector<std::vector<BYTE>> plays = {
        {0x00},
        {0x0E},
        {0x0F},
        {0x45, 0x45},
        {0x03, 0x13, 0x50},
        {0x8E},
        {0x00, 0x00, 0x00, 0x00},
        {0xFF, 0xFF},
    };
    for (const auto& play : plays) {
        auto cards = Exact(play);
        const BYTE n = Count(play);
        // The same bytes go to typing, bomb analysis, verdict and search in turn, since each one
        // can be called directly and has to refuse them by itself.
        EXPECT_EQ(logic.GetCardType(cards.get(), n, nullptr), TYPE_INVALID) << int(play[0]);
        EXPECT_EQ(logic.AnalyseBombType(cards.get(), n, nullptr), TYPE_INVALID);
        EXPECT_FALSE(logic.VerdictOutCard(cards.get(), n, nullptr, 0, 0, nullptr));
        tagOutCardResult result{};
        EXPECT_FALSE(logic.SearchOutCard(cards.get(), n, nullptr, 0, 0, &result)) << int(play[0]);
        BYTE counts[RANK_COUNT] = {};
        logic.SwitchCardToIndex(cards.get(), n, counts, true);
        // Only real cards are counted; every slot stays inside the 15-slot array.
        for (BYTE i = 0; i < n; ++i) {
            if (!CLandLogic::IsValidCard(play[i])) {
                EXPECT_EQ(CLandLogic::GetCardIndex(play[i]), INVALID_INDEX);
            }
        }
    }
    // Jokers never pair, not even a joker byte named twice.
    const BYTE jokers[] = {0x4E, 0x4E};
    EXPECT_EQ(logic.GetCardType(jokers, 2, nullptr), TYPE_INVALID);
    // A substitute with no wild card set is no card of a hand.
    CLandLogic classic;
    // Here 0xA1 is refused because the new object has no wild rank, although the same byte is a
    // valid substitute once one is set.
    const BYTE sub[] = {0xA1};
    EXPECT_EQ(classic.GetCardType(sub, 1, nullptr), TYPE_INVALID);
    // Sorting keeps bytes that are no card, at the tail.
    BYTE mixed[] = {0x00, 0x05, 0x0E, 0x4F};
    // The big joker and the five move ahead of 0x00 and 0x0E, which have no rank to sort by.
    logic.SortCardList(mixed, 4, SORT_BY_COUNT);
    EXPECT_EQ(mixed[0], 0x4F);
    EXPECT_EQ(mixed[1], 0x05);
}

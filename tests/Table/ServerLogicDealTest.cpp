/*
 * Tests how CServerLogic deals: a random deal, the class of the three bottom cards, and prepared
 * deals read from text. Row and Block turn card bytes into that text, ParseLandCard or
 * LoadLandCard fills a static list from it, and DealCard takes a deal from the list with a given
 * chance. The Dealing fixture holds the arrays that the deal calls fill, and the deal tests join
 * them into one pile that must equal the deck. The list is static, so the fixture empties it after
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Server/CServerLogic.h"

namespace {

// Writes 17 cards in unpadded hex, so a leading 0x05 becomes "5," and a final 0x4E becomes "4E;".
// The pointer must have 17 readable bytes.
std::string Row(const uint8_t* cards) {
    std::string line;
    char buf[8];
    for (int i = 0; i < 17; ++i) {
        std::snprintf(buf, sizeof(buf), "%X%c", cards[i], i == 16 ? ';' : ',');
        line += buf;
    }
    return line + "\n";
}

// A whole deal: the first 51 deck cards in three rows, then "(end)".
std::string Block(const uint8_t* deal = CLandLogic::m_cbCardData) {
    return Row(deal) + Row(deal + 17) + Row(deal + 34) + "(end)\n";
}

// Sorts copies of both piles and compares them, so order does not matter but a missing, doubled or
// extra card does. The shared deck itself is not reordered.
bool IsWholeDeck(const std::vector<uint8_t>& cards) {
    std::vector<uint8_t> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + 54);
    std::vector<uint8_t> sorted = cards;
    std::sort(deck.begin(), deck.end());
    std::sort(sorted.begin(), sorted.end());
    return deck == sorted;
}

// One set of output arrays for a deal, rewritten by each deal call within a test.
class Dealing : public ::testing::Test {
protected:
    void TearDown() override { CServerLogic::ClearLandCard(); }
    CServerLogic logic;
    // Twenty places a chair: 17 dealt cards and room for the three bottom cards.
    uint8_t hands[3][20] = {};
    uint8_t counts[3] = {};
    uint8_t back[3] = {};

    // Joins the bottom cards with as many cards of each hand as its count says. Counts of 17 give
    // 3 + 3 * 17 = 54 cards; any other total makes IsWholeDeck fail by size alone.
    std::vector<uint8_t> AllCards() const {
        std::vector<uint8_t> all(back, back + 3);
        for (int c = 0; c < 3; ++c) all.insert(all.end(), hands[c], hands[c] + counts[c]);
        return all;
    }
};

TEST_F(Dealing, NormalDealHoldsTheNaturalBombsWhole) {
    // Only 13 ranks can form a bomb, so 200 asks for more than a deal can hold and tests the upper
    // limit.
    for (const uint8_t bombs : {uint8_t{0}, uint8_t{1}, uint8_t{3}, uint8_t{12}, uint8_t{200}}) {
        for (long seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << "bombs " << int(bombs) << " seed " << seed);
            srand48(seed);
            logic.DealNormalCard(hands, counts, back, bombs);
            ASSERT_EQ(counts[0], 17);
            ASSERT_EQ(counts[1], 17);
            ASSERT_EQ(counts[2], 17);
            ASSERT_TRUE(IsWholeDeck(AllCards()));
            int whole = 0;  // ranks with four cards in one hand
            for (int c = 0; c < 3; ++c) {
                // The low four bits of a card are its rank. The jokers 0x4E and 0x4F land in slots
                // 14 and 15, hence 16 slots, and the loop to 13 leaves them out.
                int perValue[16] = {};
                for (int k = 0; k < 17; ++k) ++perValue[hands[c][k] & 0x0F];
                for (int v = 1; v <= 13; ++v) whole += perValue[v] == 4;
            }
            // A lower bound, since the cards dealt at random may complete further bombs. The
            // request is cut to the limit first, so 200 expects kMaxDealBombCount.
            EXPECT_GE(whole, std::min<int>(bombs, CServerLogic::kMaxDealBombCount));
        }
    }
}

TEST_F(Dealing, BottomCardClasses) {
    struct Case {
        const char* name;
        uint8_t cards[3];
        uint8_t type;
        uint8_t multiple;
    };
    // The high four bits are the colour and the low four the rank, with 1 for the ace and 11 to 13
    // for J, Q and K. So 0x1C, 0x11, 0x1D is Q, A, K of colour 1: the ace counts above the king,
    // while 2 A K is no run. The cards are given unsorted in several cases.
    const Case cases[] = {
        {"rocket and a five", {0x05, 0x4E, 0x4F}, BACK_ROCKET, 4},
        {"A K Q of one colour", {0x1C, 0x11, 0x1D}, BACK_STRAIGHT_FLUSH, 4},
        {"3 4 5 of one colour", {0x23, 0x24, 0x25}, BACK_STRAIGHT_FLUSH, 4},
        {"three nines", {0x09, 0x19, 0x39}, BACK_THREE, 4},
        {"big joker alone", {0x4F, 0x07, 0x18}, BACK_BIG_JOKER, 2},
        {"small joker and two sevens", {0x4E, 0x07, 0x17}, BACK_SMALL_JOKER, 2},
        {"2 A K of one colour: no straight", {0x02, 0x01, 0x0D}, BACK_FLUSH, 2},
        {"2 A K mixed colours", {0x02, 0x11, 0x0D}, BACK_PLAIN, 1},
        {"one colour, not consecutive", {0x33, 0x36, 0x3A}, BACK_FLUSH, 2},
        {"8 9 10 mixed", {0x08, 0x19, 0x2A}, BACK_STRAIGHT, 2},
        {"anything else", {0x03, 0x15, 0x2B}, BACK_PLAIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t type = logic.GetBackCardType(c.cards);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(CServerLogic::GetBackCardMulitple(type), c.multiple);
    }
    // Values that are no bottom card class give the neutral multiple 1.
    EXPECT_EQ(CServerLogic::GetBackCardMulitple(208), 1);
    EXPECT_EQ(CServerLogic::GetBackCardMulitple(0), 1);
}

TEST_F(Dealing, PreparedDealFileKeepsOnlyWholeDeals) {
    uint8_t twice[51];
    std::memcpy(twice, CLandLogic::m_cbCardData, 51);
    // The deal still has 51 values but only 50 different cards, so counting values alone would not
    // reject it.
    twice[5] = twice[4];
    uint8_t bad[51];
    std::memcpy(bad, CLandLogic::m_cbCardData, 51);
    bad[9] = 0x81;  // a substitute is no card of the deck
    const std::string row = Row(CLandLogic::m_cbCardData);
    struct Case {
        const char* name;
        std::string text;
        size_t kept;
    };
    // The broken texts are cut from a good row: the sixteen-value row ends at its last comma, and
    // the row without a semicolon loses its final two characters.
    const Case cases[] = {
        {"one whole deal", Block(), 1},
        {"two deals, CRLF lines", Block() + "\r\n" + Block(), 2},
        {"a block of four lines", row + Block(), 0},
        {"a block of two lines", row + row + "(end)\n", 0},
        {"one card twice", Block(twice), 0},
        {"a byte that is no card", Block(bad), 0},
        {"sixteen values", row.substr(0, row.rfind(',')) + ";\n" + row + row + "(end)\n", 0},
        {"eighteen values", "1," + row + row + row + "(end)\n", 0},
        {"no closing semicolon", row.substr(0, row.size() - 2) + "\n" + row + row + "(end)\n", 0},
        {"no (end)", row + row + row, 0},
        {"garbage then a whole deal", "x,y;\n(end)\n" + Block(), 1},
        {"a line past 128 characters", std::string(200, ' ') + row + row + row + "(end)\n", 0},
        {"empty", "", 0},
        {"values written with 0x and leading zeros",
         [&] {
             std::string prefixed;
             for (int r = 0; r < 3; ++r) {
                 for (int i = 0; i < 17; ++i) {
                     char buf[12];
                     // Odd positions get the 0x form and even ones a tab and two zeros, so 0x05 is
                     // written as "0x05," or as a tab and "005,". The longest form takes six
                     // characters and the terminator, which fits the buffer.
                     std::snprintf(buf, sizeof(buf), i % 2 ? "0x%02X%c" : "\t00%X%c",
                                   CLandLogic::m_cbCardData[17 * r + i], i == 16 ? ';' : ',');
                     prefixed += buf;
                 }
                 prefixed += "\n";
             }
             return prefixed + "(end)\n";
         }(),
         1},
        {"a note after the semicolon",
         Row(CLandLogic::m_cbCardData) + Row(CLandLogic::m_cbCardData + 17) +
             [] {
                 std::string last = Row(CLandLogic::m_cbCardData + 34);
                 // Drops the newline, so that the note lands on the same line as the semicolon.
                 last.pop_back();
                 return last;
             }() +
             " third\n(end)\n",
         1},
        {"a value past a byte", "100," + row.substr(row.find(',') + 1) + row + row + "(end)\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CServerLogic::ParseLandCard(c.text), c.kept);
        // The list length must match the result of this parse alone, which also shows that a parse
        // replaces the earlier list: a case that keeps 0 follows one that kept 2.
        EXPECT_EQ(CServerLogic::GetLandCardCount(), c.kept);
    }
    // Checking a deal never writes the shared deck.
    std::vector<uint8_t> deck(CLandLogic::m_cbCardData, CLandLogic::m_cbCardData + 54);
    std::vector<uint8_t> sorted = deck;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    EXPECT_TRUE(IsWholeDeck(deck));
}

TEST_F(Dealing, PreparedDealGivesTheRowsToTheChairs) {
    ASSERT_EQ(CServerLogic::ParseLandCard(Block()), 1u);
    for (long seed = 1; seed <= 20; ++seed) {
        srand48(seed);
        // With chance 100 the prepared deal is used in every round, whatever the seed.
        logic.DealCard(hands, counts, back, nullptr, 100, 3);
        ASSERT_TRUE(IsWholeDeck(AllCards()));
        std::vector<std::vector<uint8_t>> rows, dealt;
        for (int r = 0; r < 3; ++r) {
            rows.emplace_back(CLandLogic::m_cbCardData + 17 * r,
                              CLandLogic::m_cbCardData + 17 * r + 17);
            // Rows and hands are both sorted, because only the cards of a hand count here and not
            // their order.
            std::sort(rows.back().begin(), rows.back().end());
            dealt.emplace_back(hands[r], hands[r] + 17);
            std::sort(dealt.back().begin(), dealt.back().end());
        }
        // Any chair may get any row, but a row must reach one chair whole.
        EXPECT_TRUE(std::is_permutation(rows.begin(), rows.end(), dealt.begin(), dealt.end()));
        // The bottom cards are the three that the rows leave over, and here their order is checked
        // too.
        EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{0x4F, 0x4E, 0x3D}));
    }
    // A deal that cannot be taken from the deck falls back to a normal deal.
    CServerLogic::tagLandCardDeal broken{};
    std::memcpy(broken.cbCardData, CLandLogic::m_cbCardData, 51);
    broken.cbCardData[1] = broken.cbCardData[0];
    // Written straight into the list, because ParseLandCard would drop a deal with a doubled card
    // and the fallback would never be reached.
    CServerLogic::m_vecLandCard.assign(1, broken);
    srand48(9);
    logic.DealCard(hands, counts, back, nullptr, 100, 2);
    EXPECT_TRUE(IsWholeDeck(AllCards()));
    // Chance 0 never uses the list.
    srand48(5);
    logic.DealCard(hands, counts, back, nullptr, 0, 0);
    EXPECT_TRUE(IsWholeDeck(AllCards()));
    EXPECT_EQ(CServerLogic::GetRandLandCardList(0), nullptr);
}

TEST_F(Dealing, PreparedDealFileIsAResourceNamedByASetting) {
    const std::string dir = ::testing::TempDir() + "landcard-res/";
    const std::string settings = ::testing::TempDir() + "landcard-settings.txt";
    // A settings file left by an earlier run could name another deal file, and the first load must
    // see the default name.
    std::remove(settings.c_str());
    base::SettingsStore::SetSharedPath(settings);
    // The search paths are shared state, so they are kept here and put back at the end. Until then
    // only the test's own directory is searched.
    const auto searchPaths = base::FileUtils::SearchPaths();
    base::FileUtils::SetSearchPaths({dir});
    ASSERT_TRUE(base::FileUtils::WriteText(dir + "randcard/1.card", Block() + Block()));
    ASSERT_TRUE(base::FileUtils::WriteText(dir + "other.card", Block()));

    CServerLogic::LoadLandCard();
    EXPECT_EQ(CServerLogic::GetLandCardCount(), 2u);  // the default name
    base::SettingsStore::Shared().SetString(CServerLogic::kLandCardFileKey, "other.card");
    CServerLogic::LoadLandCard();
    EXPECT_EQ(CServerLogic::GetLandCardCount(), 1u);
    base::SettingsStore::Shared().SetString(CServerLogic::kLandCardFileKey, "missing.card");
    CServerLogic::LoadLandCard();
    // A missing file leaves an empty list; the deal loaded before it does not stay.
    EXPECT_EQ(CServerLogic::GetLandCardCount(), 0u);

    base::FileUtils::SetSearchPaths(searchPaths);
    std::remove(settings.c_str());
}

}  // namespace

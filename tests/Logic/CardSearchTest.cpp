// Comparison, verdict and the least beating play.

#include "CardTestUtil.h"

namespace {

// Checks how CLandLogic finds the least play that beats a turn, judges a given play against a turn
// and orders two plays. The table tests run each row with a new CLandLogic, and a wild rank, where
// one is used, is set before the turn is read, because the same cards can be of another type under
// another wild rank. Cards go in as text, are parsed to bytes and come back as text or hex for the
// comparison. The last tests call the rank-count helpers directly and give the search hands that
// no deck could deal.
struct SearchCase {
    const char* name;
    const char* wild;
    const char* turn;  // "" for a lead
    const char* hand;
    const char* answer;  // normalized answer, nullptr when there is none
    BYTE type;
};

}  // namespace

// The rows pin the order in which the search spends cards. Over 5 5, the hand 6 7 7 8 8 8 gives 7
// 7, a pair that is already whole; 6 8 8 8 has no such pair, so the three is broken. When no
// ordinary answer is found a bomb is used, as K K K 9 3 with wild 9 shows over an A.
TEST(CardSearch, SearchOutCardTable) {
    // With 7 wild, K 7 7 A A A 5 6 beats Q Q Q K K K 3 4 as A A A K K K with 6 and 5: both 7s
    // become Ks. A wild card played alone keeps its own rank, so a wild 7 cannot beat a 9 but a
    // wild K can. A four broken for three with one takes its single from above it: 5 5 5 5 4 4 9 9
    // gives 5 5 5 9, while 5 5 5 5 4 4 stays whole as a bomb.
    const SearchCase cases[] = {
        {"rocket on the table", "", "SJ BJ", "2 2 2 2 A", nullptr, 0},
        {"single 2 answered by the small joker", "", "2", "K A SJ", "SJ", TYPE_SINGLE},
        {"exact pair before a broken three", "", "5 5", "6 7 7 8 8 8", "7 7", TYPE_PAIR},
        {"a three broken for a pair", "", "5 5", "6 8 8 8", "8 8", TYPE_PAIR},
        {"wild rank below the turn is no single", "7", "9", "6 7 7", nullptr, 0},
        {"wild rank above the turn plays as itself", "K", "9", "6 K", "K", TYPE_SINGLE},
        {"plane with one", "", "3 3 3 4 4 4 7 8", "5 5 5 6 6 6 9 10", "6 6 6 5 5 5 10 9",
         TYPE_THREE_LINE_TAKE_ONE},
        {"plane with wild cards as Ks", "7", "Q Q Q K K K 3 4", "K 7 7 A A A 5 6",
         "A A A K*c K*d K 6 5", TYPE_THREE_LINE_TAKE_ONE},
        {"line that starts inside a broken run", "K", "3 4 5 6 7", "5 6 7 9 K", "9 8*d 7 6 5",
         TYPE_SINGLE_LINE},
        {"no answer offers three wild 2s with the 5s", "J", "A A A Q Q", "J J J 5 5", "5*h 5*c 5 5",
         TYPE_SOFT_BOMB},
        {"four wild cards alone are the wild bomb", "7", "9 9 9 9", "7 7 7 7", "7 7 7 7",
         TYPE_WILD_BOMB},
        {"rocket found with wild cards first", "7", "7 7 7 7", "7 SJ BJ 3", "BJ SJ", TYPE_ROCKET},
        {"hard bomb beats a hard bomb by rank", "", "6 6 6 6", "5 5 5 5 7 7 7 7", "7 7 7 7",
         TYPE_HARD_BOMB},
        {"soft bomb does not beat a hard bomb", "9", "6 6 6 6", "K K K 9 3", nullptr, 0},
        {"soft bomb answers an ordinary play", "9", "A", "K K K 9 3", "K*d K K K", TYPE_SOFT_BOMB},
        {"line at the A has no ordinary answer", "", "10 J Q K A", "SJ BJ", "BJ SJ", TYPE_ROCKET},
        {"three with one", "", "3 3 3 4", "5 5 5 5 6 7 7 7", "7 7 7 6", TYPE_THREE_TAKE_ONE},
        {"three with one: a broken four takes a single above it", "", "3 3 3 4", "5 5 5 5 4 4 9 9",
         "5 5 5 9", TYPE_THREE_TAKE_ONE},
        {"three with one: no single above a broken four", "", "3 3 3 4", "5 5 5 5 4 4", "5 5 5 5",
         TYPE_HARD_BOMB},
        {"three with two: the rest of a four pairs with a wild card", "9", "3 3 3 4 4",
         "5 5 5 5 9 K", "5*d 5 5 5 5", TYPE_THREE_TAKE_TWO},
        {"four with pairs: wild cards make the lowest four and the lowest pair", "7",
         "3 3 3 3 4 4 5 5", "7 7 7 7 5 5 6 6", "5*s 5*h 5 5 6 6 3*c 3*d", TYPE_FOUR_TAKE_PAIRS},
        {"four with pairs", "", "3 3 3 3 4 4 5 5", "6 6 6 6 8 8 9 9 9", "6 6 6 6 9 9 8 8",
         TYPE_FOUR_TAKE_PAIRS},
        {"double line", "", "3 3 4 4 5 5", "6 6 7 7 8 8 9", "8 8 7 7 6 6", TYPE_DOUBLE_LINE},
        {"lead: the lowest single", "", "", "K K 9 5 5 5 5", "9", TYPE_SINGLE},
        {"lead: the whole hand", "", "", "K K 5 5 5 5", "5 5 5 5 K K", TYPE_FOUR_TAKE_SINGLES},
        {"lead: wild cards play as themselves", "7", "", "7 7 7 5 5 5 5", "7 7 7", TYPE_THREE},
        {"lead: the four above a dropped four", "", "", "K 4 4 4 4 5 5 5 5", "5 5 5 5",
         TYPE_HARD_BOMB},
    };
    for (const SearchCase& c : cases) {
        CLandLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        const std::vector<BYTE> hand = Cards(c.hand);
        tagOutCardResult turn{};
        // Must follow SetLaiZi: with 7 wild, 7 7 7 7 is read as the wild bomb, otherwise as a hard
        // bomb.
        if (*c.turn != '\0') turn = Turn(logic, c.turn);
        tagOutCardResult result{};
        // A lead is asked for with a null turn, so the zeroed turn is not passed on.
        const bool found =
            logic.SearchOutCard(hand.data(), Count(hand), *c.turn ? &turn : nullptr, &result);
        EXPECT_EQ(found, c.answer != nullptr) << c.name;
        // A std::string must not be compared with a null answer, so rows without one stop here.
        if (!found || c.answer == nullptr) continue;
        // The text leaves out the suits of natural cards but keeps them on substitutes, so K*d
        // also pins which wild card was spent.
        EXPECT_EQ(Text(result), c.answer) << c.name;
        EXPECT_EQ(result.cbCardType, c.type) << c.name;
    }
}

// The answer is the play the search built, not another reading of its cards:
// the verdict may let the wild cards stand for other ranks (a higher three, a
// line placed as high as its natural cards allow).
TEST(CardSearch, AnswerIsTheCandidateItself) {
    // Cards are hex because suit and substitute bit matter here: 0x96 is the wild K of clubs,
    // 0x1D, played as a 6, with bit 0x80 set, suit 0x10 kept and rank 6.
    struct Case {
        const char* name;
        BYTE wild;
        const char* hand;
        const char* turn;
        const char* answer;
        BYTE type;
    };
    // 6 6 7 7 and a wild K can be 6 6 6 7 7 or 7 7 7 6 6; over 4 4 4 2 2 the lower three is
    // enough. 6 7 8 9 and a wild K can be 5-9 or 6-10; over 3-7 the answer is 5-9.
    const Case cases[] = {
        {"three with two: the wild card makes the lower three", 0x1D, "0x06 0x26 0x37 0x07 0x1D",
         "0x34 0x14 0x04 0x32 0x22", "0x96 0x26 0x06 0x37 0x07", TYPE_THREE_TAKE_TWO},
        {"single line: the wild card at the bottom, not above the 9", 0x1D,
         "0x06 0x07 0x08 0x09 0x1D", "0x07 0x06 0x05 0x04 0x03", "0x09 0x08 0x07 0x06 0x95",
         TYPE_SINGLE_LINE},
    };
    for (const Case& c : cases) {
        CLandLogic logic;
        logic.SetLaiZi(c.wild);
        const std::vector<BYTE> hand = Cards(c.hand);
        const tagOutCardResult turn = Turn(logic, c.turn);
        tagOutCardResult result{};
        ASSERT_TRUE(logic.SearchOutCard(hand.data(), Count(hand), &turn, &result)) << c.name;
        // Hex compares whole bytes, so a wrong suit or a lost substitute bit on any card fails
        // here.
        EXPECT_EQ(cardtext::FormatHex(result.cbResultCard, result.cbCardCount),
                  cardtext::FormatHex(Cards(c.answer).data(), Cards(c.answer).size()))
            << c.name;
        EXPECT_EQ(result.cbCardType, c.type) << c.name;
        EXPECT_TRUE(logic.IsTablePlay(result, turn.cbResultCard, turn.cbCardCount, turn.cbCardType))
            << c.name;
    }
}

// With an empty turn a play needs only a valid type: 3 4 5 6 7 passes and 3 5 does not.
TEST(CardSearch, VerdictTable) {
    struct Case {
        const char* name;
        const char* wild;
        const char* turn;
        const char* play;
        bool legal;
        BYTE type;
    };
    // Bombs are ordered by kind before rank: soft Ks lose to hard 6s, but hard 3s beat soft Ks.
    // Against an ordinary turn the wild cards are read towards the turn's type: with 9 wild, 6 6 7
    // 7 9 8 answers 3 3 4 4 5 5 as 6 6 7 7 8 8. A four completed by a wild card may not carry a
    // joker, while a natural four may.
    const Case cases[] = {
        {"lead of a typed play", "", "", "3 4 5 6 7", true, TYPE_SINGLE_LINE},
        {"lead of no type", "", "", "3 5", false, 0},
        {"nothing beats the rocket", "", "SJ BJ", "2 2 2 2", false, 0},
        {"higher single", "", "9", "10", true, TYPE_SINGLE},
        {"equal single", "", "9", "9", false, 0},
        {"other type of the same size", "", "5 5 5 6", "7 7 8 8", false, 0},
        {"soft bomb of Ks on hard 6s", "9", "6 6 6 6", "K K K 9", false, 0},
        {"hard 5s on hard 6s", "", "6 6 6 6", "5 5 5 5", false, 0},
        {"hard 7s on hard 6s", "", "6 6 6 6", "7 7 7 7", true, TYPE_HARD_BOMB},
        {"wild bomb on hard 6s", "9", "6 6 6 6", "9 9 9 9", true, TYPE_WILD_BOMB},
        {"hard bomb on a soft bomb", "9", "K K K 9", "3 3 3 3", true, TYPE_HARD_BOMB},
        {"soft on soft by rank", "9", "5 5 5 9", "6 6 9 9", true, TYPE_SOFT_BOMB},
        {"rocket on the wild bomb", "9", "9 9 9 9", "SJ BJ", true, TYPE_ROCKET},
        {"hard bomb on the wild bomb", "9", "9 9 9 9", "A A A A", false, 0},
        {"wild cards read as the turn type", "9", "3 3 4 4 5 5", "6 6 7 7 9 8", true,
         TYPE_DOUBLE_LINE},
        {"wild cards alone are their own rank", "9", "8 8", "9 9", true, TYPE_PAIR},
        {"wild cards alone below the turn", "9", "10 10", "9 9", false, 0},
        {"wild four with singles takes no joker", "9", "3 3 3 3 4 5", "6 6 6 9 SJ 4", false, 0},
        {"natural four with singles keeps a joker", "", "3 3 3 3 4 5", "6 6 6 6 SJ 4", true,
         TYPE_FOUR_TAKE_SINGLES},
    };
    for (const Case& c : cases) {
        CLandLogic logic;
        logic.SetLaiZi(WildOf(c.wild));
        // Zeroed, so that a lead reaches the verdict with a card count of 0.
        tagOutCardResult turn{};
        if (*c.turn != '\0') turn = Turn(logic, c.turn);
        const std::vector<BYTE> play = Cards(c.play);
        CardResultArray list;
        list.Add(tagOutCardResult{});  // a stale reading must not survive
        const bool legal = logic.VerdictOutCard(play.data(), Count(play), turn.cbResultCard,
                                                turn.cbCardCount, turn.cbCardType, &list);
        EXPECT_EQ(legal, c.legal) << c.name;
        if (legal) {
            // One reading is reported even where the wild cards allow several; the ASSERT also
            // protects list[0].
            ASSERT_EQ(list.GetCount(), 1) << c.name;
            EXPECT_EQ(list[0].cbCardType, c.type) << c.name;
        } else {
            // A refused play reports no reading even if its cards are a valid type by themselves,
            // such as a single 9 on a 9.
            EXPECT_EQ(list.GetCount(), 0) << c.name;
        }
    }
}

TEST(CardSearch, CompareOrder) {
    CLandLogic logic;
    // Fixes the kinds of the bombs below: with 9 wild, 5 5 5 9 is soft, 3 3 3 3 is hard and 9 9 9
    // 9 is the wild bomb.
    logic.SetLaiZi(0x09);
    // From weakest to strongest; each beats every earlier bomb and none beats itself.
    const char* order[] = {"5 5 5 9", "K K K 9", "3 3 3 3", "A A A A", "9 9 9 9", "SJ BJ"};
    std::vector<tagOutCardResult> plays;
    for (const char* text : order) plays.push_back(Turn(logic, text));
    const tagOutCardResult single = Turn(logic, "2");
    for (std::size_t i = 0; i < plays.size(); ++i) {
        const tagOutCardResult& a = plays[i];
        // CompareCard takes the play on the table first and the challenger second, and is true
        // when the second wins.
        EXPECT_TRUE(logic.CompareCard(single.cbResultCard, 1, TYPE_SINGLE, a.cbResultCard,
                                      a.cbCardCount, a.cbCardType));
        EXPECT_FALSE(logic.CompareCard(a.cbResultCard, a.cbCardCount, a.cbCardType,
                                       single.cbResultCard, 1, TYPE_SINGLE));
        // All 36 ordered pairs are tried. For i = 1 (K K K 9) only j from 2 up may win; j = 1 sets
        // the play against itself, and an equal play does not beat.
        for (std::size_t j = 0; j < plays.size(); ++j) {
            const tagOutCardResult& b = plays[j];
            EXPECT_EQ(logic.CompareCard(a.cbResultCard, a.cbCardCount, a.cbCardType, b.cbResultCard,
                                        b.cbCardCount, b.cbCardType),
                      j > i)
                << order[j] << " on " << order[i];
        }
    }
}

TEST(CardSearch, LinesBeatOnlyLinesOfTheirLength) {
    struct Case {
        const char* name;
        const char* turn;
        const char* play;
        bool beats;
    };
    const Case cases[] = {
        {"a 6-card line on a 5-card line", "K Q J 10 9", "A K Q J 10 9", false},
        {"a 5-card line on a 6-card line", "8 7 6 5 4 3", "A K Q J 10", false},
        {"a higher line of the same length", "K Q J 10 9", "A K Q J 10", true},
        {"a four-pair line on a three-pair line", "5 5 4 4 3 3", "K K Q Q J J 10 10", false},
        {"a higher three-pair line", "5 5 4 4 3 3", "8 8 7 7 6 6", true},
        {"three threes on two", "4 4 4 3 3 3", "7 7 7 6 6 6 5 5 5", false},
    };
    for (const Case& c : cases) {
        // The trace also names the row when the ASSERT below fails, which ends the whole test.
        SCOPED_TRACE(c.name);
        CLandLogic logic;
        const tagOutCardResult turn = Turn(logic, c.turn);
        const tagOutCardResult play = Turn(logic, c.play);
        // With different types a false result would say nothing about the length.
        ASSERT_EQ(play.cbCardType, turn.cbCardType);
        EXPECT_EQ(logic.CompareCard(turn.cbResultCard, turn.cbCardCount, turn.cbCardType,
                                    play.cbResultCard, play.cbCardCount, play.cbCardType),
                  c.beats);
    }
}

// The helpers work on rank counts, where index 0 is the 3, so index 2 is the 5 and index 6 the 9.
// The line search returns the index of the highest rank in the line.
TEST(CardSearch, LineHelperTriesEveryWindow) {
    CLandLogic logic;
    // 5 6 7 _ 9 with one wild card: the 3-7 turn is beaten by 5-9.
    BYTE counts[RANK_COUNT] = {};
    counts[2] = counts[3] = counts[4] = counts[6] = 1;
    BYTE length = 0;
    // The first window above the turn, 4-8, lacks the 4 and the 8, too many for one wild card. The
    // next, 5-9, lacks only the 8, so the result is 6, the index of the 9.
    EXPECT_EQ(logic.SearchLineByIndex(counts, 1, 5, 5, 1, true, &length), 6);
    EXPECT_EQ(length, 5);
    // Without the wild card the gap at the 8 stays open and no window of five fits.
    EXPECT_EQ(logic.SearchLineByIndex(counts, 1, 5, 5, 0, true, nullptr), INVALID_INDEX);
    // Adds the 8 and the 10, so that 5 to 10 is unbroken.
    counts[5] = 1;
    counts[7] = 1;
    EXPECT_EQ(logic.SearchLineByIndex(counts, 1, 5, 5, 0, false, &length), 7);
    EXPECT_EQ(length, 6) << "without bExact the line stretches upward";

    BYTE same[RANK_COUNT] = {};
    // Three 6s and two 8s: a search for two passes over the lower 6s, since taking them would
    // break a three.
    same[3] = 3;
    same[5] = 2;
    EXPECT_EQ(logic.SearchSameCardByIndex(same, 2, 0, 0), 5) << "exact pair first";
    // Starting at index 4 leaves the 6s out, so the two 8s and the wild card make the three.
    EXPECT_EQ(logic.SearchSameCardByIndex(same, 3, 4, 1), 5) << "a wild card completes the pair";
    EXPECT_EQ(logic.SearchSameCardByIndex(same, 3, 6, 0), INVALID_INDEX);
}

TEST(CardSearch, LeadOfAHandNoDeckDeals) {
    // More cards of one rank than a deck holds: the lead is still a play, one card.
    CLandLogic logic;
    logic.SetLaiZi(0x01);
    // A rocket needs one joker of each kind, so six big jokers cannot form one.
    const BYTE jokers[6] = {0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F};
    tagOutCardResult lead{};
    ASSERT_TRUE(logic.SearchOutCard(jokers, 6, nullptr, &lead));
    EXPECT_EQ(lead.cbCardType, TYPE_SINGLE);
    // A lead is judged with null turn cards, count 0 and type 0; the list may be null when only
    // the verdict matters.
    EXPECT_TRUE(logic.VerdictOutCard(lead.cbResultCard, lead.cbCardCount, nullptr, 0, 0, nullptr));
    // Five 5s, with 0x05 given twice, and a 9. The type of this lead is left open; the verdict
    // only has to accept it.
    const BYTE fives[6] = {0x05, 0x15, 0x25, 0x35, 0x05, 0x09};
    ASSERT_TRUE(logic.SearchOutCard(fives, 6, nullptr, &lead));
    EXPECT_TRUE(logic.VerdictOutCard(lead.cbResultCard, lead.cbCardCount, nullptr, 0, 0, nullptr))
        << Text(lead);
}

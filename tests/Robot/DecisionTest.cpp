// The robot's bids, leads and answers: thresholds and situations as tables, and
// whole seeded hands in which every robot play must be legal and its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "RobotTestUtil.h"

using robot_test::Cards;
using robot_test::ParseCards;

namespace {

// Three hands at a table; chair 0 acts unless said otherwise.
struct Seats {
    // Slots past the count stay zero, which is how an unknown or absent card is written.
    BYTE hands[3][MAX_CARD_COUNT] = {};
    BYTE counts[3] = {};

    // Taking three strings lets a table row write a whole table as one braced list. The copy does
    // not check length, so a text must not name more than MAX_CARD_COUNT cards.
    Seats(const char* a, const char* b, const char* c) {
        const char* texts[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const Cards cards = ParseCards(texts[i]);
            std::copy(cards.begin(), cards.end(), hands[i]);
            counts[i] = static_cast<BYTE>(cards.size());
        }
    }
};

// Sorted, because the order in which the robot lists its cards is not under test. Whole card bytes
// are compared, so suits count as well as ranks.
Cards PlayOf(const CMD_C_OutCard& out) {
    Cards cards(out.cbCardData, out.cbCardData + out.cbCardCount);
    std::sort(cards.begin(), cards.end());
    return cards;
}

Cards Sorted(const char* text) {
    Cards cards = ParseCards(text);
    std::sort(cards.begin(), cards.end());
    return cards;
}

}  // namespace

TEST(RobotBids, CallAndShowThresholds) {
    struct Case {
        const char* name;
        const char* hand;
        const char* back;  // only read for a 17-card hand
        BYTE score;
    };
    // The strong cards are the jokers and the 2s; the score is 3 for show, 2 for call and 0 for
    // neither. In the second row X D 2 2 are four strong cards and 7 9 J K four singles, which
    // still shows; a fifth single in the third row drops it to a call. With two strong cards, four
    // singles still call and five do not.
    const Case cases[] = {
        {"four strong cards, no singles: show", "X D 2 2 3 3 5 5 7 7 9 9", "", 3},
        {"four strong cards, four singles: show", "X D 2 2 3 3 5 5 7 9 J K", "", 3},
        {"four strong cards, five singles: call", "X D 2 2 3 5 7 9 J", "", 2},
        {"three strong cards always call", "X 2 2 3 5 7 9 J K", "", 2},
        {"two strong cards, four singles: call", "2 2 3 3 5 5 7 9 J K", "", 2},
        {"two strong cards, five singles: no call", "2 2 3 3 5 5 7 9 J K A", "", 0},
        {"the bottom cards count for a dealt hand", "2 2 3 3 5 5 7 7 9 9 J J K K A A 4", "X D 2",
         3},
        {"the same hand without strong bottom cards", "2 2 3 3 5 5 7 7 9 9 J J K K A A 4", "6 8 10",
         2},
        {"unknown bottom cards are left out of a dealt hand", "2 2 3 3 4 4 5 5 7 8 8 9 J Q Q K A",
         "", 0},
    };
    CServerLogic logic;
    for (const Case& c : cases) {
        const Cards hand = ParseCards(c.hand);
        Cards back = ParseCards(c.back);
        // LandScore gets a pointer to three bottom cards, so a shorter text is padded with zeros,
        // which stand for cards not yet known.
        back.resize(3, 0);
        const BYTE n = static_cast<BYTE>(hand.size());
        // The two yes-or-no questions must agree with the score: any score but 0 calls, and only 3
        // shows.
        EXPECT_EQ(logic.LandScore(hand.data(), n, back.data()), c.score) << c.name;
        EXPECT_EQ(logic.IsCallLord(hand.data(), n, back.data()), c.score != 0) << c.name;
        EXPECT_EQ(logic.IsBrightCard(hand.data(), n, back.data()), c.score == 3) << c.name;
    }
    // A hand it cannot read (as after a deal row of zeros) never calls.
    const BYTE unknown[17] = {};
    // Three strong cards are enough to call by the table above, so the 0 can only come from the
    // hand being unreadable.
    const BYTE back[3] = {CARD_BIG_JOKER, CARD_SMALL_JOKER, 0x02};
    EXPECT_EQ(logic.LandScore(unknown, 17, back), 0);
}

// With chair 0 as landlord, chairs 1 and 2 are partners. A lead therefore depends on who sits
// next: an opponent short of cards must be denied a play of that size, while a partner short of
// cards is helped to go out.
TEST(RobotLeads, Situations) {
    struct Case {
        const char* name;
        Seats seats;
        uint16_t me;
        uint16_t land;
        const char* lead;
    };
    // Where the opponents hold 1 and 2 cards, the smaller count rules: K K 3 3 5 leads 3 3, as a
    // single could let the 7 go out, even though the pair suits the chair holding Q Q. In the
    // partner rows chair 1 leads its lowest card, 4, so that chair 2 can finish on its 8.
    const Case cases[] = {
        {"one play: the whole hand",
         {"3 3 3 4 4", "5 6 7 8 9 10", "J Q K A 2 2"},
         0,
         0,
         "3 3 3 4 4"},
        {"next opponent holds one card: no single while a group is left",
         {"3 5 5 9", "K", "J Q K A 2 2"},
         0,
         0,
         "5 5"},
        {"next opponent holds one card, only singles: the highest",
         {"3 5 9 J", "K", "4 6 8"},
         0,
         0,
         "J"},
        {"next opponent holds two cards: no pair when a bigger group exists",
         {"3 3 6 6 6 9 9 J", "K K", "4 6 8"},
         0,
         0,
         "6 6 6 3 3"},
        {"both opponents low: the smaller count rules", {"K K 3 3 5", "7", "Q Q"}, 0, 0, "3 3"},
        {"feed the partner's last card with the lowest", {"3 K K", "4 9 J J Q Q", "8"}, 1, 0, "4"},
        {"feed the partner's last pair with the lowest pair",
         {"3 K K", "5 5 4 9 9 J Q", "8 8"},
         1,
         0,
         "5 5"},
        {"ordinary lead: the line first", {"3 4 5 6 7 9 9 K", "A A A", "2 2 2"}, 0, 0, "3 4 5 6 7"},
        {"ordinary lead: the lowest small group", {"5 5 9 J", "A A A", "2 2 2"}, 0, 0, "5 5"},
    };
    CServerLogic logic;
    for (const Case& c : cases) {
        CMD_C_OutCard out{};
        // A lead is written as no turn chair, 0xFFFF, together with a null table play of count and
        // type 0.
        ASSERT_TRUE(logic.AndroidOutCard(c.seats.hands, c.seats.counts, c.me, 0xFFFF, c.land,
                                         nullptr, 0, 0, out))
            << c.name;
        EXPECT_EQ(PlayOf(out), Sorted(c.lead)) << c.name;
    }
}

TEST(RobotAnswers, Situations) {
    struct Case {
        const char* name;
        Seats seats;
        uint16_t me;
        uint16_t turnUser;
        uint16_t land;
        const char* turn;
        BYTE turnType;
        // Null is kept apart from an empty text so that an expected pass cannot be confused with a
        // play of no cards.
        const char* answer;  // null: pass
    };
    // The same single 5 gets different answers. When the next opponent's last card is a J, a 6
    // would let it go out, so the robot climbs to the A; when that opponent holds J Q, the least
    // answer, 6, is enough. The rocket goes out from X D 3 3 because 3 3 then finishes the hand in
    // one play, whereas X D 3 8 would still need two, so the 8 is played.
    const Case cases[] = {
        {"over the partner's pair of Qs with Ks",
         {"3 5 7 9 J", "4 6 8 10", "K K 4 6 8 10 A"},
         2,
         1,
         0,
         "Q Q",
         TYPE_PAIR,
         "K K"},
        {"never over the partner's pair of As",
         {"3 5 7 9 J", "4 6 8 10", "2 2 4 6 8 10 J"},
         2,
         1,
         0,
         "A A",
         TYPE_PAIR,
         nullptr},
        {"the partner next in turn goes out: pass",
         {"3 5 7 9 J K", "2 2 4 6", "8 8"},
         1,
         2,
         0,
         "5 5",
         TYPE_PAIR,
         nullptr},
        {"the rocket on the table: pass",
         {"X D", "3", "2 2 2 2"},
         2,
         1,
         0,
         "X D",
         TYPE_ROCKET,
         nullptr},
        {"the rocket when the rest is one play",
         {"X D 3 3", "4 5 6 7 9 J", "8 8 8 Q"},
         0,
         2,
         0,
         "5",
         TYPE_SINGLE,
         "X D"},
        {"no rocket when the rest is not one play",
         {"X D 3 8", "4 5 6 7 9 J", "8 8 8 Q"},
         0,
         2,
         0,
         "5",
         TYPE_SINGLE,
         "8"},
        {"an opponent going out: climb above its play",
         {"6 7 9 9 K A", "J", "3 4"},
         0,
         2,
         0,
         "5",
         TYPE_SINGLE,
         "A"},
        {"an opponent going out on a pair: the highest pair",
         {"4 4 9 9 K K 3", "Q Q", "3 5"},
         0,
         2,
         0,
         "3 3",
         TYPE_PAIR,
         "K K"},
        {"an opponent going out: a bomb when nothing else beats it",
         {"5 5 5 5 3 4", "J J", "6 7"},
         0,
         2,
         0,
         "3 3",
         TYPE_PAIR,
         "5 5 5 5"},
        {"the least answer to an opponent",
         {"6 7 9 K A 2", "J Q", "3 4 5"},
         0,
         2,
         0,
         "5",
         TYPE_SINGLE,
         "6"},
    };
    CServerLogic logic;
    for (const Case& c : cases) {
        const Cards turn = ParseCards(c.turn);
        CMD_C_OutCard out{};
        // AndroidOutCard returns false for a pass and must then leave the output count at 0. The
        // failing branch checks both, so a caller cannot pick up cards from a pass.
        const bool played =
            logic.AndroidOutCard(c.seats.hands, c.seats.counts, c.me, c.turnUser, c.land,
                                 turn.data(), static_cast<BYTE>(turn.size()), c.turnType, out);
        if (c.answer == nullptr) {
            EXPECT_FALSE(played) << c.name;
            EXPECT_EQ(out.cbCardCount, 0) << c.name;
        } else {
            ASSERT_TRUE(played) << c.name;
            EXPECT_EQ(PlayOf(out), Sorted(c.answer)) << c.name;
        }
    }
}

// What goes out is the play the robot chose, not another reading of its cards
// with the wild cards standing for other ranks.
TEST(RobotPlays, SendsThePlayItChose) {
    struct Case {
        const char* name;
        BYTE wild;
        Seats seats;
        uint16_t me;
        uint16_t turnUser;
        const char* turn;  // "" for a lead
        BYTE turnType;
        BYTE type;
        const char* values;  // ranks of the cards sent, wild cards as what they stand for
    };
    // In the first row 5 6 7 8 9 plus two wild 10s could also read as 5 to J; the least line over
    // 3 to 9 is 4 to 10, with one wild card standing for the 4. In the second, 4 4 5 5 with two
    // wild 9s could be four 4s with two singles, but the plan uses the wild cards as 6 6.
    const Case cases[] = {
        {"a 3-9 line answered 4-10, not 5-J, with two wild 10s",
         0x0A,
         {"3 4 5 6 7 8 9 J Q", "5 6 7 8 9 10 10 K", "3 3 4 4 6 J Q K A"},
         1,
         0,
         "9 8 7 6 5 4 3",
         TYPE_SINGLE_LINE,
         TYPE_SINGLE_LINE,
         "4 5 6 7 8 9 10"},
        {"the plan's double line is led as a double line, not a four with singles",
         0x09,
         {"4 4 5 5 9 9 K", "3 6 7 8 10 J Q A", "3 6 7 8 10 J Q A"},
         0,
         0xFFFF,
         "",
         TYPE_INVALID,
         TYPE_DOUBLE_LINE,
         "4 4 5 5 6 6"},
    };
    for (const Case& c : cases) {
        // The wild rank is state inside the logic object, so each row gets a new one and cannot
        // inherit the previous row's wild card.
        CServerLogic logic;
        logic.SetLaiZi(c.wild);
        const Cards turn = ParseCards(c.turn);
        CMD_C_OutCard out{};
        ASSERT_TRUE(logic.AndroidOutCard(c.seats.hands, c.seats.counts, c.me, c.turnUser, 0,
                                         turn.data(), static_cast<BYTE>(turn.size()), c.turnType,
                                         out))
            << c.name;
        EXPECT_EQ(out.cbCardType, c.type) << c.name;
        Cards values;
        // Only ranks are compared: a substituted wild card shows the rank it stands for, and its
        // other bits are beside the point here.
        for (BYTE i = 0; i < out.cbCardCount; ++i)
            values.push_back(static_cast<BYTE>(out.cbCardData[i] & MASK_VALUE));
        Cards expected;
        for (const BYTE card : ParseCards(c.values)) expected.push_back(card & MASK_VALUE);
        std::sort(values.begin(), values.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(values, expected) << c.name;
        // The message is rebuilt as a table play, because IsTablePlay judges one given reading
        // with its type. VerdictOutCard would also accept the cards if some other reading of them
        // were legal.
        tagOutCardResult sent{};
        sent.cbCardType = out.cbCardType;
        sent.cbCardCount = out.cbCardCount;
        std::copy(out.cbCardData, out.cbCardData + out.cbCardCount, sent.cbResultCard);
        BYTE turnCards[MAX_CARD_COUNT] = {};
        std::copy(turn.begin(), turn.end(), turnCards);
        EXPECT_TRUE(logic.IsTablePlay(sent, turnCards, static_cast<BYTE>(turn.size()), c.turnType))
            << c.name;
    }
}

TEST(RobotAnswers, UnknownHandsAreNeverJudgedWhole) {
    // As after a play scene: only the own hand is known.
    CServerLogic logic;
    // Chairs 1 and 2 keep rows of zeros although their counts are 1 and 2, as a client sees a
    // table.
    BYTE hands[3][MAX_CARD_COUNT] = {};
    const Cards own = ParseCards("6 7 9 K A");
    std::copy(own.begin(), own.end(), hands[0]);
    const BYTE counts[3] = {5, 1, 2};
    const Cards turn = ParseCards("5");
    CMD_C_OutCard out{};
    ASSERT_TRUE(logic.AndroidOutCard(hands, counts, 0, 2, 0, turn.data(), 1, TYPE_SINGLE, out));
    // Chair 1 is down to one card, but that card is unknown. Where the table above shows it as a J
    // the robot climbs to its A; here it must not judge the zero as a real hand, so it gives the
    // least answer, 6.
    EXPECT_EQ(PlayOf(out), Sorted("6"));
    ASSERT_TRUE(logic.AndroidOutCard(hands, counts, 0, 0xFFFF, 0, nullptr, 0, 0, out));
    EXPECT_EQ(out.cbCardCount, 1);
}

TEST(RobotAnswers, RefusesBadChairsAndCounts) {
    CServerLogic logic;
    Seats seats("3 4 5", "6", "7");
    CMD_C_OutCard out{};
    // Valid chairs are 0 to 2.
    EXPECT_FALSE(logic.AndroidOutCard(seats.hands, seats.counts, 3, 0xFFFF, 0, nullptr, 0, 0, out));
    // A hand has at most 20 cards. The bad count belongs to a chair that is not acting, and it
    // must still stop the call.
    seats.counts[1] = 21;
    EXPECT_FALSE(logic.AndroidOutCard(seats.hands, seats.counts, 0, 0xFFFF, 0, nullptr, 0, 0, out));
    EXPECT_EQ(out.cbCardCount, 0);
}

namespace {

// Plays seeded hands to the end with the robot choosing for every chair. Each
// play must be accepted by VerdictOutCard on its turn and made of the hand's
// own cards; a lead must never pass.
struct Outcome {
    int plays = 0;
    int finished = 0;
};

// Plays the table loop by itself: it keeps the hands, the play to beat and whose it was, and asks
// the logic for one chair at a time. Real cards are known for all three chairs. A failed check
// ends the run early with the totals so far.
Outcome PlayWholeHands(const long firstSeed, const int hands, const bool wild) {
    Outcome outcome;
    for (long seed = firstSeed; seed < firstSeed + hands; ++seed) {
        robot_test::Deal deal = robot_test::MakeDeal(seed);
        CServerLogic logic;
        // Gives a rank from 1 to 13, so the jokers are never wild.
        if (wild) logic.SetLaiZi(static_cast<BYTE>(1 + lrand48() % 13));
        const uint16_t land = static_cast<uint16_t>(seed % 3);
        // The landlord rotates with the seed, and its bottom cards go right behind the 17 dealt
        // ones, filling places 17 to 19.
        std::copy(deal.back, deal.back + 3, deal.hands[land] + 17);
        deal.counts[land] = 20;
        BYTE turn[MAX_CARD_COUNT] = {};
        BYTE turnCount = 0;
        BYTE turnType = 0;
        uint16_t turnUser = 0xFFFF;
        uint16_t current = land;
        // The cap keeps a robot that stops making progress from looping forever; such a hand then
        // shows up as missing from the finished total.
        for (int step = 0; step < 400; ++step) {
            CMD_C_OutCard out{};
            const bool lead = turnCount == 0;
            const bool played = logic.AndroidOutCard(deal.hands, deal.counts, current, turnUser,
                                                     land, turn, turnCount, turnType, out);
            if (lead) {
                EXPECT_TRUE(played) << "seed " << seed << ": a lead passed";
            }
            if (played) {
                ++outcome.plays;
                CardResultArray list;
                EXPECT_TRUE(logic.VerdictOutCard(out.cbCardData, out.cbCardCount, turn, turnCount,
                                                 turnType, &list))
                    << "seed " << seed << " step " << step;
                EXPECT_TRUE(robot_test::IsMadeOfHand(logic, out.cbCardData, out.cbCardCount,
                                                     deal.hands[current], deal.counts[current]))
                    << "seed " << seed << " step " << step;
                // Stops before the removal below, which relies on each card being in the hand:
                // std::find returning the end would make the shift run past it.
                if (::testing::Test::HasFailure()) return outcome;
                // Take the cards out (substitutes are their wild cards).
                BYTE& count = deal.counts[current];
                for (BYTE i = 0; i < out.cbCardCount; ++i) {
                    // A wild card is sent as the rank it stands for, but the hand stores the real
                    // card, so it must be mapped back before the search.
                    const BYTE card = logic.GetOriginalCard(out.cbCardData[i]);
                    BYTE* const end = deal.hands[current] + count;
                    BYTE* const at = std::find(deal.hands[current], end, card);
                    std::copy(at + 1, end, at);
                    --count;
                }
                // Shifting left leaves stale copies at the tail. They are zeroed so that places
                // past the count read as empty on the next turn.
                std::fill(deal.hands[current] + count, deal.hands[current] + MAX_CARD_COUNT,
                          BYTE{0});
                if (count == 0) {
                    ++outcome.finished;
                    break;
                }
                // The table keeps the cards as sent, substitutes included, together with their
                // type, since the next chair must beat that reading and no other. Cards of an
                // older, longer play may remain behind turnCount, which alone says how many are
                // valid.
                std::copy(out.cbCardData, out.cbCardData + out.cbCardCount, turn);
                turnCount = out.cbCardCount;
                turnType = out.cbCardType;
                turnUser = current;
            }
            current = static_cast<uint16_t>((current + 1) % 3);
            // The turn has come back to whoever played last, so both others passed and that chair
            // leads. If chair 2 played and chairs 0 and 1 passed, current is 2 again and the table
            // is cleared. After a fresh play current is already one further on, so this cannot
            // trigger at once.
            if (current == turnUser) {
                turnCount = 0;
                turnType = 0;
                turnUser = 0xFFFF;
            }
        }
    }
    return outcome;
}

}  // namespace

TEST(RobotPlays, EveryPlayIsLegalAndOwnOverWholeClassicHands) {
    const Outcome outcome = PlayWholeHands(1, 400, false);
    EXPECT_EQ(outcome.finished, 400);
    // Asks for more than ten plays a hand on average, so the test cannot pass on hands that end
    // almost at once.
    EXPECT_GT(outcome.plays, 400 * 10);
}

TEST(RobotPlays, EveryPlayIsLegalAndOwnOverWholeWildHands) {
    const Outcome outcome = PlayWholeHands(5001, 800, true);
    EXPECT_EQ(outcome.finished, 800);
}

// The strong robot level: it decides only from what its seat may know (a table
// whose hidden cards are dealt otherwise gets the same decisions), the same
// view always gets the same decision, and over whole seeded hands every play
// it sends is one the table takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "Base/SettingsStore.h"
#include "RecordingRobot.h"
#include "RobotTestUtil.h"
#include "Server/CAndroidUserItemSink.h"
#include "Server/CStrongRobot.h"

namespace {

// A quick budget: the same decisions code, fewer deals.
CStrongRobot::tagBudget QuickBudget() {
    CStrongRobot::tagBudget budget;
    budget.nBidDeals = 24;
    budget.nPlayDeals = 12;
    budget.nFirstDeals = 2;
    budget.nMaxCandidates = 16;
    return budget;
}

// One robot seat fed the records its chair gets; the other rows of the deal
// record are whatever the table sent.
struct StrongSeat {
    RecordingRobot robot;
    IAndroidUserItemSink* sink = nullptr;
    CAndroidUserItemSink* agent = nullptr;

    StrongSeat() {
        // sink and agent are the same object seen through two types. Only sink is released; agent
        // is there for calls the interface lacks.
        sink = static_cast<IAndroidUserItemSink*>(CAndroidUserItemSink::CreateInstance(
            IID_IAndroidUserItemSink, VER_IAndroidUserItemSink));
        agent = static_cast<CAndroidUserItemSink*>(sink);
        sink->InitUserItemSink(&robot);
    }
    // Runs before the members are destroyed, so the agent is let go while its robot still exists.
    ~StrongSeat() { SafeRelease(sink); }

    template <typename T>
    bool Send(uint16_t sub, const T& record, uint16_t size = sizeof(T)) {
        return sink->OnEventGameMessage(sub, &record, size);
    }
    // Fires a timer and returns what the robot sent for it.
    std::vector<uint8_t> Fire(const uint32_t id) {
        // Cleared first, so an earlier record cannot pass for the answer to this timer.
        robot.sent.clear();
        sink->OnEventTimer(id);
        // The single byte 0xEE marks that nothing was sent, which an empty vector could not do: a
        // record without data is empty too.
        return robot.sent.empty() ? std::vector<uint8_t>{0xEE} : robot.sent.back().data;
    }
};

// The hidden cards of a deal (rows 1 and 2, and the bottom cards while
// bDealtBottom) dealt again at random: the robot in chair 0 cannot tell.
CMD_S_SendCard Rescramble(const CMD_S_SendCard& send, std::mt19937& rng, const bool bBottom,
                          const BYTE keep) {
    // Collects 34 cards from the two rows, less the one equal to keep, plus three when bBottom is
    // set. Callers pass keep as 0 when no card has to stay in its place.
    std::vector<BYTE> hidden;
    for (int c = 1; c < 3; ++c) {
        for (int i = 0; i < 17; ++i) {
            if (send.cbHandCard[c][i] != keep) hidden.push_back(send.cbHandCard[c][i]);
        }
    }
    if (bBottom) hidden.insert(hidden.end(), send.cbBackCard, send.cbBackCard + 3);
    std::shuffle(hidden.begin(), hidden.end(), rng);
    CMD_S_SendCard out = send;
    // Walks the slots in the same order and with the same test as the collecting loop, so each
    // shuffled card is placed exactly once.
    size_t at = 0;
    for (int c = 1; c < 3; ++c) {
        for (int i = 0; i < 17; ++i) {
            if (send.cbHandCard[c][i] != keep) out.cbHandCard[c][i] = hidden[at++];
        }
    }
    if (bBottom) {
        for (BYTE& card : out.cbBackCard) card = hidden[at++];
    }
    return out;
}

// Row c is chair c's 17 cards; the fields not filled here stay zero.
CMD_S_SendCard DealRecord(const long seed) {
    const robot_test::Deal deal = robot_test::MakeDeal(seed);
    CMD_S_SendCard send{};
    for (int c = 0; c < 3; ++c) std::memcpy(send.cbHandCard[c], deal.hands[c], 17);
    std::memcpy(send.cbBackCard, deal.back, 3);
    return send;
}

class StrongRobotTest : public ::testing::Test {
protected:
    void SetUp() override { CAndroidUserItemSink::SetRobotLevelOverride(ROBOT_LEVEL_STRONG); }
    void TearDown() override { CAndroidUserItemSink::SetRobotLevelOverride(-1); }
};

}  // namespace

TEST_F(StrongRobotTest, DecidesOnlyFromWhatTheSeatMayKnow) {
    // A fixed start value, so the redealt hands are the same on every run.
    std::mt19937 rng(5);
    for (long seed = 1; seed <= 6; ++seed) {
        const CMD_S_SendCard send = DealRecord(seed);
        // The landlord (chair 1) leads the first card of his row, which stays his.
        const BYTE lead = send.cbHandCard[1][0];
        // The lead is held in place because chair 1 plays it below; redealt, it could turn up in
        // chair 2's row.
        const CMD_S_SendCard other = Rescramble(send, rng, false, lead);
        // At the call the bottom cards are still hidden from the seat, so they are mixed in as
        // well.
        const CMD_S_SendCard callOther = Rescramble(send, rng, true, 0);
        std::vector<uint8_t> decisions[3][3];
        // Variant 0 is the real deal, 1 has rows and bottom redealt, 2 only the rows. All three
        // must give the same call, and 0 and 2 the same answer.
        const CMD_S_SendCard* records[3] = {&send, &callOther, &other};
        for (int v = 0; v < 3; ++v) {
            // A new seat for each variant, so no knowledge passes from one to the next.
            StrongSeat seat;
            ASSERT_TRUE(seat.Send(SUB_S_SEND_CARD, *records[v]));
            // Without this a robot of another level could pass the comparison and prove nothing
            // about the strong one.
            ASSERT_EQ(seat.agent->GetRobotLevel(), ROBOT_LEVEL_STRONG);
            CMD_S_CallLord open{};
            // Nobody has called yet and chair 0 is asked first.
            open.wCallUser = 0xFFFF;
            open.wNextUser = 0;
            ASSERT_TRUE(seat.Send(SUB_S_CALL_LORD, open));
            decisions[v][0] = seat.Fire(ROBOT_TIMER_CALL);
            if (v == 1) continue;  // the bottom cards differ: the play would too
            // Chair 1 is the landlord; the bottom cards are shown to all.
            CMD_S_BrightCardStart start{};
            // Taken from send for both remaining variants, which fits because the redeal in other
            // left the bottom cards alone.
            std::memcpy(start.cbBackCard, send.cbBackCard, 3);
            start.wLandUser = 1;
            ASSERT_TRUE(seat.Send(SUB_S_BRIGHT_START, start));
            CMD_S_LordBrightCard bright{};
            // Even seeds play with a wild card of rank 7 (0x27 is colour 2, rank 7), odd seeds
            // with none, so three hands of each kind are covered.
            bright.cbLaiZiCard = static_cast<BYTE>(seed % 2 == 0 ? 0x27 : 0);
            ASSERT_TRUE(seat.Send(SUB_S_LORD_BRIGHT_CARD, bright, CMD_S_LORD_BRIGHT_CARD_HEAD));
            // The landlord leads a single, the next farmer passes: the robot answers.
            CMD_S_OutCard played{};
            played.cbCardType = TYPE_SINGLE;
            played.wOutCardUser = 1;
            played.wNextUser = 2;
            const uint16_t size = SetOutCardData(played, &lead, 1);
            ASSERT_TRUE(seat.Send(SUB_S_OUT_CARD, played, size));
            // Chair 2's pass names chair 0 as next, which puts the robot on turn against the
            // single.
            CMD_S_PassCard pass{};
            pass.wPassUser = 2;
            pass.wNextUser = 0;
            ASSERT_TRUE(seat.Send(SUB_S_PASS_CARD, pass));
            decisions[v][1] = seat.Fire(ROBOT_TIMER_PLAY);
        }
        // Two silent robots would compare as equal, so the real deal must first be shown to have
        // produced a record.
        ASSERT_NE(decisions[0][0], std::vector<uint8_t>{0xEE}) << "no call sent";
        ASSERT_NE(decisions[0][1], std::vector<uint8_t>{0xEE}) << "no answer sent";
        EXPECT_EQ(decisions[0][0], decisions[1][0]) << "call, seed " << seed;
        EXPECT_EQ(decisions[0][0], decisions[2][0]) << "call, seed " << seed;
        EXPECT_EQ(decisions[0][1], decisions[2][1]) << "answer, seed " << seed;
    }
}

TEST(StrongRobot, TheSameViewGetsTheSameDecision) {
    const robot_test::Deal deal = robot_test::MakeDeal(21);
    tagRobotView view;
    view.cbLaiZiCard = 0x05;
    view.wMeChair = 0;
    view.wLandUser = 0;
    std::copy(deal.hands[0], deal.hands[0] + 17, view.cbHandCard);
    std::copy(deal.back, deal.back + 3, view.cbHandCard + 17);
    // The landlord's 17 cards and the three bottom cards; with 17 in each other hand that makes
    // the full 54.
    view.cbHandCount = 20;
    view.cbCardCount[0] = 20;
    view.cbCardCount[1] = view.cbCardCount[2] = 17;
    view.bBackKnown = true;
    std::copy(deal.back, deal.back + 3, view.cbBackCard);
    // Both records start zeroed, so that card slots a play does not use compare as equal in the
    // memcmp below.
    CMD_C_OutCard first{};
    CMD_C_OutCard again{};
    CStrongRobot a(9);
    CStrongRobot b(9);
    ASSERT_TRUE(a.DecidePlay(view, first));
    ASSERT_TRUE(b.DecidePlay(view, again));
    ASSERT_TRUE(a.DecidePlay(view, again));
    EXPECT_EQ(std::memcmp(&first, &again, sizeof(first)), 0);
    EXPECT_EQ(a.DecideCall(view, false), b.DecideCall(view, false));
}

TEST(StrongRobot, BidsFollowTheCards) {
    struct Case {
        const char* name;
        const char* hand;
        bool call;
    };
    // Both hands hold 17 cards, as before the bottom cards are given out. One is plainly strong
    // and the other plainly weak, so the test does not hang on a borderline judgement.
    const Case cases[] = {
        {"rocket, bombs and twos", "X D 2 2 2 2 A A A K K 5 5 5 5 6 7", true},
        {"low singles and no bomb", "3 4 5 7 8 9 J 3 4 6 8 10 Q 6 9 J K", false},
    };
    for (const Case& c : cases) {
        const robot_test::Cards hand = robot_test::ParseCards(c.hand);
        tagRobotView view;
        view.wMeChair = 0;
        std::copy(hand.begin(), hand.end(), view.cbHandCard);
        view.cbHandCount = static_cast<BYTE>(hand.size());
        // All three chairs still hold 17, because no landlord has been chosen at the call.
        for (BYTE& n : view.cbCardCount) n = 17;
        CStrongRobot robot;
        EXPECT_EQ(robot.DecideCall(view, false), c.call) << c.name;
    }
}

// Whole seeded hands, every chair the strong robot on a quick budget: each play
// is legal on its turn, taken by the table as it stands and made of the hand's
// own cards; a lead never passes; every hand ends.
TEST(StrongRobot, EveryPlayIsOneTheTableTakes) {
    int finished = 0;
    for (long seed = 300; seed < 318; ++seed) {
        robot_test::Deal deal = robot_test::MakeDeal(seed);
        // Even seeds get a wild rank from 1 to 13: 300 % 13 is 1, so seed 300 plays with rank 2.
        // Odd seeds get 0, no wild card.
        const BYTE wild = seed % 2 == 0 ? static_cast<BYTE>(1 + seed % 13) : 0;
        CServerLogic logic;
        logic.SetLaiZi(wild);
        // The landlord moves with the seed, so over the 18 seeds each chair has the role six
        // times.
        const uint16_t land = static_cast<uint16_t>(seed % 3);
        std::copy(deal.back, deal.back + 3, deal.hands[land] + 17);
        deal.counts[land] = 20;
        CStrongRobot robots[3] = {CStrongRobot(1), CStrongRobot(2), CStrongRobot(3)};
        tagRobotView views[3];
        for (uint16_t c = 0; c < 3; ++c) {
            robots[c].SetBudget(QuickBudget());
            views[c].cbLaiZiCard = wild;
            views[c].wMeChair = c;
            views[c].wLandUser = land;
            views[c].bBackKnown = true;
            std::copy(deal.back, deal.back + 3, views[c].cbBackCard);
        }
        tagOutCardResult turn{};
        // The chair whose play has to be beaten; 0xFFFF means the current chair leads.
        uint16_t owner = 0xFFFF;
        uint16_t current = land;
        // A hand that has not ended after 300 turns is left uncounted and shows up in the check of
        // finished.
        for (int step = 0; step < 300; ++step) {
            tagRobotView& view = views[current];
            // deal holds the real state of the hands; the view is filled from it anew on every
            // turn, own cards and all three counts.
            view.cbHandCount = deal.counts[current];
            std::copy(deal.hands[current], deal.hands[current] + deal.counts[current],
                      view.cbHandCard);
            std::copy(deal.counts, deal.counts + 3, view.cbCardCount);
            // On a lead the count and type are zero, which tells the robot there is nothing to
            // beat even though turn still holds the last play.
            view.cbTurnCount = owner == 0xFFFF ? 0 : turn.cbCardCount;
            view.cbTurnType = owner == 0xFFFF ? 0 : turn.cbCardType;
            std::copy(turn.cbResultCard, turn.cbResultCard + turn.cbCardCount, view.cbTurnCard);
            view.wTurnUser = owner;
            CMD_C_OutCard out{};
            const bool played = robots[current].DecidePlay(view, out);
            if (owner == 0xFFFF) {
                ASSERT_TRUE(played) << "a lead passed, seed " << seed;
            }
            if (played) {
                // The robot's record in the form the table's logic works on, with the card type
                // the robot itself named.
                tagOutCardResult play{};
                play.cbCardType = out.cbCardType;
                play.cbCardCount = out.cbCardCount;
                std::copy(out.cbCardData, out.cbCardData + out.cbCardCount, play.cbResultCard);
                const BYTE* t = owner == 0xFFFF ? nullptr : turn.cbResultCard;
                const BYTE tc = owner == 0xFFFF ? 0 : turn.cbCardCount;
                const BYTE tt = owner == 0xFFFF ? 0 : turn.cbCardType;
                ASSERT_TRUE(
                    logic.VerdictOutCard(play.cbResultCard, play.cbCardCount, t, tc, tt, nullptr))
                    << "seed " << seed << " step " << step;
                ASSERT_TRUE(logic.IsTablePlay(play, t, tc, tt)) << "seed " << seed;
                // The rules checks look at the shape of a play; this one makes sure the cards are
                // really in the hand, with wild substitutes turned back first.
                ASSERT_TRUE(robot_test::IsMadeOfHand(logic, play.cbResultCard, play.cbCardCount,
                                                     deal.hands[current], deal.counts[current]))
                    << "seed " << seed;
                BYTE held[MAX_CARD_COUNT];
                // The hands store original cards, so a wild card played as another rank has to be
                // turned back before it is noted or removed.
                logic.GetOriginalCard(play.cbResultCard, play.cbCardCount, held);
                // Every seat sees a play, so all three views note it under the player's chair. The
                // cards go behind those already there: with 5 noted, a pair fills slots 5 and 6
                // and the count becomes 7.
                for (uint16_t c = 0; c < 3; ++c) {
                    for (BYTE i = 0; i < play.cbCardCount; ++i)
                        views[c].cbPlayedCard[current][views[c].cbPlayedCount[current] + i] =
                            held[i];
                    views[c].cbPlayedCount[current] =
                        static_cast<BYTE>(views[c].cbPlayedCount[current] + play.cbCardCount);
                    ++views[c].cbPlayTimes[current];
                }
                ASSERT_TRUE(logic.SafeRemoveCard(held, play.cbCardCount, deal.hands[current],
                                                 deal.counts[current]));
                // Lowered after the removal, which is given the count from before the play.
                deal.counts[current] = static_cast<BYTE>(deal.counts[current] - play.cbCardCount);
                if (deal.counts[current] == 0) {
                    ++finished;
                    break;
                }
                // Changed only by a play. A pass leaves both turn and owner as they are, so the
                // next chair faces the same cards.
                turn = play;
                owner = current;
            }
            current = static_cast<uint16_t>((current + 1) % 3);
            // When the turn comes back to the owner, both others have passed and he leads again:
            // chair 1 plays, 2 and 0 pass, and current is 1 once more.
            if (current == owner) owner = 0xFFFF;
        }
    }
    // One for each seed from 300 to 317.
    EXPECT_EQ(finished, 18);
}

TEST(RobotLevel, TheMostParticularSettingWins) {
    const std::string path = ::testing::TempDir() + "robot-level.txt";
    std::remove(path.c_str());
    // The shared store is pointed at a temporary file before it is first used here, so the test
    // works on settings of its own.
    base::SettingsStore::SetSharedPath(path);
    base::SettingsStore& store = base::SettingsStore::Shared();
    // The three texts go from the widest setting to the narrowest; the numbers are the levels
    // expected, 0 for standard and 1 for strong.
    struct Case {
        const char* name;
        const char* all;   // "RobotLevel", "" when unset
        const char* room;  // "RobotLevel.105"
        const char* one;   // "RobotLevel.105.101"
        uint8_t robot101;
        uint8_t robot102;
        // Robot 101 in room 102, which only the setting for all robots can reach.
        uint8_t classicRoom;
    };
    // The narrowest key that is set decides. With all on strong and room 105 on standard, robots
    // 101 and 102 there read 0 while room 102 reads 1.
    const Case cases[] = {
        {"nothing set: the specified robot", "", "", "", 0, 0, 0},
        {"every robot", "strong", "", "", 1, 1, 1},
        {"one room", "", "strong", "", 1, 1, 0},
        {"one robot of a room", "", "", "strong", 1, 0, 0},
        {"a room back to standard", "strong", "standard", "", 0, 0, 1},
        {"an unknown word is the default", "clever", "", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Keys of the case before would otherwise still count.
        store.Clear();
        // An empty text leaves the key unset, which is not the same as storing an empty value.
        if (*c.all) store.SetString(kRobotLevelKey, c.all);
        if (*c.room) store.SetString(RobotLevelKey(105), c.room);
        if (*c.one) store.SetString(RobotLevelKey(105, 101), c.one);
        EXPECT_EQ(ReadRobotLevel(105, 101), c.robot101) << c.name;
        EXPECT_EQ(ReadRobotLevel(105, 102), c.robot102) << c.name;
        EXPECT_EQ(ReadRobotLevel(102, 101), c.classicRoom) << c.name;
    }
    // The store is shared by the whole process, so no level may stay behind for later tests.
    store.Clear();
    std::remove(path.c_str());
}

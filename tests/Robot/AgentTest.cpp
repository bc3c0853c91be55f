// The seat agent driven through a recording robot user: records in, timers and
// client records out.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "RecordingRobot.h"
#include "RobotTestUtil.h"
#include "Server/CAndroidUserItemSink.h"
#include "Server/CServerUserItem.h"

using robot_test::Cards;
using robot_test::ParseCards;

namespace {

// Drives one seat sink as the table server would: records and scenes go in through
// OnEventGameMessage and OnEventGameScene, and the robot's reactions are read back from the
// RecordingRobot passed to InitUserItemSink. That recorder collects timers, sent records, the game
// status and ready or leave requests, and no clock runs, so a test makes time pass by calling
// OnEventTimer itself. SetUp creates and binds a new sink for each test and TearDown releases it.
// Tests check both sides: what the recorder holds, and the hand, turn and wild card state that the
// agent exposes.
class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The delays are drawn from lrand48, so a fixed seed makes each test see the same draws on
        // every run.
        srand48(11);
        sink = static_cast<IAndroidUserItemSink*>(CAndroidUserItemSink::CreateInstance(
            IID_IAndroidUserItemSink, VER_IAndroidUserItemSink));
        ASSERT_NE(sink, nullptr);
        // Both pointers name one object: sink is the interface the server side uses, agent adds
        // the accessors the checks need. One reference is held, so TearDown releases sink and
        // leaves agent alone.
        agent = static_cast<CAndroidUserItemSink*>(sink);
        ASSERT_TRUE(sink->InitUserItemSink(&robot));
    }
    void TearDown() override { SafeRelease(sink); }

    // Returns the sink's verdict on the record, so callers can assert acceptance or refusal. The
    // size defaults to the whole struct; records with a variable tail, such as a play, must pass
    // the shorter length actually in use.
    template <typename T>
    bool Send(uint16_t sub, const T& record, uint16_t size = sizeof(T)) {
        return sink->OnEventGameMessage(sub, &record, size);
    }

    // Deals rows for the three chairs (17 cards each) and the bottom cards.
    CMD_S_SendCard Deal() {
        const robot_test::Deal deal = robot_test::MakeDeal(99);
        CMD_S_SendCard send{};
        for (int c = 0; c < 3; ++c) std::memcpy(send.cbHandCard[c], deal.hands[c], 17);
        std::memcpy(send.cbBackCard, deal.back, 3);
        return send;
    }

    // Both bounds are inclusive. The count is asserted before the lookup because operator[] on a
    // map would create a missing entry with delay 0. A failed ASSERT here leaves this helper only;
    // the calling test carries on.
    void ExpectTimerIn(uint32_t id, uint32_t lo, uint32_t hi) {
        ASSERT_EQ(robot.timers.count(id), 1u) << "timer " << id;
        EXPECT_GE(robot.timers[id], lo) << "timer " << id;
        EXPECT_LE(robot.timers[id], hi) << "timer " << id;
    }

    RecordingRobot robot;
    IAndroidUserItemSink* sink = nullptr;
    CAndroidUserItemSink* agent = nullptr;
};

// Fields other than the two chairs stay zero. The hand test passes 0xFFFF as the acting chair,
// because nobody has called yet when calling opens.
CMD_S_CallLord CallRecord(uint16_t acted, uint16_t next) {
    CMD_S_CallLord call{};
    call.wCallUser = acted;
    call.wNextUser = next;
    return call;
}

}  // namespace

// Uses a sink of its own, since the fixture's sink is already bound to a robot. A plain server
// user and a null user must both be refused, and asking the factory for an interface other than
// the sink's yields null rather than an object of the wrong kind.
TEST_F(AgentTest, InitNeedsARobotUser) {
    IAndroidUserItemSink* other = static_cast<IAndroidUserItemSink*>(
        CAndroidUserItemSink::CreateInstance(IID_IAndroidUserItemSink, 1));
    CServerUserItem* notARobot = new CServerUserItem();
    EXPECT_FALSE(other->InitUserItemSink(notARobot));
    EXPECT_FALSE(other->InitUserItemSink(nullptr));
    notARobot->Release();
    other->Release();
    EXPECT_EQ(CAndroidUserItemSink::CreateInstance(IID_IAndroidUserItem, 1), nullptr);
}

// Walks one sink through a full hand in server order: deal, call, landlord, wild card, play, end
// and the next deal. The steps build on each other, so moving one changes what the later checks
// see.
TEST_F(AgentTest, AWholeHandFromDealToPlay) {
    const CMD_S_SendCard send = Deal();
    ASSERT_TRUE(Send(SUB_S_SEND_CARD, send));
    EXPECT_EQ(robot.status, GAME_STATUS_SEND);
    for (uint16_t c = 0; c < 3; ++c) EXPECT_EQ(agent->GetHandCount(c), 17);

    // Calling opens with the robot to act.
    ASSERT_TRUE(Send(SUB_S_CALL_LORD, CallRecord(0xFFFF, 0)));
    EXPECT_EQ(robot.status, GAME_STATUS_CALL);
    ExpectTimerIn(ROBOT_TIMER_CALL, 1, 3);
    // The recorder only stores timers, so the test fires the event by hand. The call must leave as
    // a single record carrying one byte.
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_CALL));
    ASSERT_EQ(robot.sent.size(), 1u);
    EXPECT_EQ(robot.sent[0].sub, SUB_C_CALL_LORD);
    EXPECT_EQ(robot.sent[0].data.size(), 1u);

    // The robot becomes landlord: the bottom cards join its hand.
    CMD_S_BrightCardStart start{};
    std::memcpy(start.cbBackCard, send.cbBackCard, 3);
    start.wLandUser = 0;
    ASSERT_TRUE(Send(SUB_S_BRIGHT_START, start));
    EXPECT_EQ(robot.status, GAME_STATUS_BRIGHT);
    // 17 dealt cards plus 3 bottom cards make 20.
    EXPECT_EQ(agent->GetHandCount(0), 20);
    ExpectTimerIn(ROBOT_TIMER_SHOW, 4, 6);
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_SHOW));
    EXPECT_EQ(robot.sent.back().sub, SUB_C_LORD_BRIGHT_CARD);
    // A second start record does not add the bottom cards again.
    ASSERT_TRUE(Send(SUB_S_BRIGHT_START, start));
    EXPECT_EQ(agent->GetHandCount(0), 20);

    // Play starts in a wild hand: the landlord leads a legal play of its own cards.
    CMD_S_LordBrightCard bright{};
    bright.cbLaiZiCard = 0x27;
    // The zeroed record says the landlord's hand is not shown, so only the head is sent. The agent
    // checks flag and size together: the refusal test below shows a set flag on the 7-byte form
    // being turned down.
    ASSERT_TRUE(Send(SUB_S_LORD_BRIGHT_CARD, bright, CMD_S_LORD_BRIGHT_CARD_HEAD));
    EXPECT_EQ(robot.status, GAME_STATUS_PLAY);
    // The wild rank is the low half of the card byte: 0x27 gives 7, whatever its upper half holds.
    EXPECT_EQ(agent->GetLogic().GetLaiZiValue(), 7);
    ExpectTimerIn(ROBOT_TIMER_PLAY, 4, 7);
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_PLAY));
    // This refers into the recorder's list, so the record is decoded before another send could
    // move the list's storage.
    const Sent& lead = robot.sent.back();
    ASSERT_EQ(lead.sub, SUB_C_OUT_CARD);
    CMD_C_OutCard out{};
    ASSERT_TRUE(ReadOutCard(lead.data.data(), static_cast<uint16_t>(lead.data.size()), out));
    // A null table play with count 0 and type 0 asks whether the cards are legal as a lead. The
    // next check is separate: a legal combination could still be built from cards the robot does
    // not hold.
    EXPECT_TRUE(
        agent->GetLogic().VerdictOutCard(out.cbCardData, out.cbCardCount, nullptr, 0, 0, nullptr));
    EXPECT_TRUE(robot_test::IsMadeOfHand(agent->GetLogic(), out.cbCardData, out.cbCardCount,
                                         agent->GetHandCard(0), agent->GetHandCount(0)));

    // The table echoes the play; the robot's count falls by the cards removed.
    CMD_S_OutCard echo{};
    echo.cbCardType = out.cbCardType;
    echo.wOutCardUser = 0;
    echo.wNextUser = 1;
    // Fills in the cards and returns the length of the record that really carries them; sending
    // the full struct size instead would not match the card count.
    const uint16_t size = SetOutCardData(echo, out.cbCardData, out.cbCardCount);
    ASSERT_TRUE(Send(SUB_S_OUT_CARD, echo, size));
    // The count drops when the echo arrives, not when the robot sends. A five-card lead, for
    // example, would take it from 20 to 15.
    EXPECT_EQ(agent->GetHandCount(0), 20 - out.cbCardCount);
    EXPECT_EQ(agent->GetTurnCardCount(), out.cbCardCount);
    EXPECT_TRUE(robot.timers.empty());  // not the robot's turn

    // The hand ends: ready again 1 to 8 units later, when seated.
    CMD_S_GameEnd end{};
    ASSERT_TRUE(Send(SUB_S_GAME_END, end));
    EXPECT_EQ(robot.status, GAME_STATUS_FREE);
    ExpectTimerIn(ROBOT_TIMER_READY, 1, 8);
    // The ready timer acts on the user's status at the moment it fires, so the status is set just
    // before each call. Seated sends one ready request; already ready still returns true but sends
    // nothing, and the counter stays at 1.
    robot.user->GetUserData()->cbUserStatus = USER_SEATED;
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_READY));
    EXPECT_EQ(robot.ready, 1);
    robot.user->GetUserData()->cbUserStatus = USER_READY;
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_READY));
    EXPECT_EQ(robot.ready, 1);

    // The next deal forgets the wild card.
    ASSERT_TRUE(Send(SUB_S_SEND_CARD, send));
    EXPECT_EQ(agent->GetLogic().GetLaiZiIndex(), INVALID_INDEX);
}

TEST_F(AgentTest, AfterARocketTheAnswerComesInOneUnitAndPasses) {
    ASSERT_TRUE(Send(SUB_S_SEND_CARD, Deal()));
    ASSERT_TRUE(sink->OnEventGameMessage(SUB_S_GAME_PLAY, nullptr, 0));
    robot.status = GAME_STATUS_PLAY;
    // Repetition tells a fixed delay from a random one. An ordinary answer mostly waits 1 + draw %
    // 4 units, so a single 1 could be luck, but twenty in a row could hardly be.
    for (int trial = 0; trial < 20; ++trial) {
        CMD_S_OutCard rocket{};
        rocket.cbCardType = TYPE_ROCKET;
        rocket.wOutCardUser = 2;
        rocket.wNextUser = 0;
        const BYTE cards[2] = {CARD_BIG_JOKER, CARD_SMALL_JOKER};
        const uint16_t size = SetOutCardData(rocket, cards, 2);
        ASSERT_TRUE(Send(SUB_S_OUT_CARD, rocket, size));
        ExpectTimerIn(ROBOT_TIMER_PLAY, 1, 1);
    }
    robot.sent.clear();
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_PLAY));
    ASSERT_EQ(robot.sent.size(), 1u);
    // Nothing beats the rocket, so the answer is a pass, which travels as a bare record without
    // data.
    EXPECT_EQ(robot.sent[0].sub, SUB_C_PASS_CARD);
    EXPECT_TRUE(robot.sent[0].data.empty());
}

// Each row spoils one thing about a record, its length or a chair number, and the sink must answer
// false without sending anything.
TEST_F(AgentTest, RefusesRecordsOfTheWrongSizeOrWithBadChairs) {
    // Larger than the longest size in the table, 107, so no case makes the sink read past the
    // buffer.
    uint8_t buffer[128] = {};
    struct Case {
        const char* name;
        uint16_t sub;
        uint16_t size;
        size_t offset;  // a 16-bit field to set, or 0
        uint16_t value;
    };
    const Case cases[] = {
        {"base score short", SUB_S_BASE_SCORE, 12, 0, 0},
        {"deal short", SUB_S_SEND_CARD, 70, 0, 0},
        {"bright start long", SUB_S_BRIGHT_START, 12, 0, 0},
        {"bright start landlord 3", SUB_S_BRIGHT_START, 11, 5, 3},
        {"call short", SUB_S_CALL_LORD, 8, 0, 0},
        {"call next chair 7", SUB_S_CALL_LORD, 9, 3, 7},
        {"snag acting chair 4", SUB_S_SNAG_LORD, 9, 1, 4},
        {"shown hand of 8 bytes", SUB_S_LORD_BRIGHT_CARD, 8, 0, 0},
        {"27 bytes but not shown", SUB_S_LORD_BRIGHT_CARD, 27, 0, 0},
        {"play start with data", SUB_S_GAME_PLAY, 1, 0, 0},
        {"play size and count differ", SUB_S_OUT_CARD, 12, 0, 0},
        {"play of 32 bytes", SUB_S_OUT_CARD, 32, 0, 0},
        {"play by chair 5", SUB_S_OUT_CARD, 11, 3, 5},
        {"pass short", SUB_S_PASS_CARD, 5, 0, 0},
        {"pass next chair 3", SUB_S_PASS_CARD, 6, 2, 3},
        {"game end short", SUB_S_GAME_END, 107, 0, 0},
    };
    for (const Case& c : cases) {
        std::memset(buffer, 0, sizeof(buffer));
        // The field offsets can be odd, such as 5 for the landlord chair, so the value is copied
        // in bytewise instead of being written through a 16-bit pointer. The buffer is cleared
        // first, or a bad chair from one row would leak into the next.
        if (c.offset != 0) std::memcpy(buffer + c.offset, &c.value, 2);
        EXPECT_FALSE(sink->OnEventGameMessage(c.sub, buffer, c.size)) << c.name;
    }
    // A shown flag on the 7-byte record is refused too; unknown subs are accepted.
    buffer[0] = 1;
    EXPECT_FALSE(sink->OnEventGameMessage(SUB_S_LORD_BRIGHT_CARD, buffer, 7));
    EXPECT_TRUE(sink->OnEventGameMessage(SUB_S_OUT_CARDS_INFO, buffer, 15));
    EXPECT_TRUE(robot.sent.empty());
    // A timer id the agent does not know is reported as unhandled.
    EXPECT_FALSE(sink->OnEventTimer(999));
}

TEST_F(AgentTest, APlayOfCardsNotInTheHandDoesNotLowerTheCount) {
    const CMD_S_SendCard send = Deal();
    ASSERT_TRUE(Send(SUB_S_SEND_CARD, send));
    // Cards of chair 1 claimed by chair 0.
    CMD_S_OutCard play{};
    play.cbCardType = TYPE_SINGLE;
    play.wOutCardUser = 0;
    play.wNextUser = 1;
    const uint16_t size = SetOutCardData(play, send.cbHandCard[1], 1);
    ASSERT_TRUE(Send(SUB_S_OUT_CARD, play, size));
    // The record itself is accepted, but the count follows cards actually found in the stored
    // hand. Chair 0 was dealt none of chair 1's cards, so it still has 17.
    EXPECT_EQ(agent->GetHandCount(0), 17);
}

TEST_F(AgentTest, ThePlaySceneRestoresTheOwnHandTheWildCardAndTheLandlord) {
    // The seat must be set before the scene arrives: the scene carries only the receiver's own
    // cards, and the agent files them under the robot's chair.
    robot.chair = 1;
    const Cards own = ParseCards("3 4 5 6 7 9 9 K 2");
    CMD_S_StatusPlay scene{};
    // The own hand holds two 9s, so the restored hand has two wild cards, and the answer may use
    // them for other ranks.
    scene.cbLaiZiCard = 0x09;
    std::memcpy(scene.cbHandCard, own.data(), own.size());
    scene.cbHandCardCount[0] = 12;
    scene.cbHandCardCount[1] = static_cast<uint8_t>(own.size());
    scene.cbHandCardCount[2] = 1;
    scene.wLandUser = 2;
    scene.wTurnWiner = 0;
    scene.wCurrentUser = 1;
    const Cards turn = ParseCards("8");
    scene.cbTurnCardCount = 1;
    scene.cbTurnCardType = TYPE_SINGLE;
    scene.cbTurnCardData[0] = turn[0];
    ASSERT_TRUE(sink->OnEventGameScene(GAME_STATUS_PLAY, false, &scene, sizeof(scene)));
    EXPECT_EQ(agent->GetLandUser(), 2);
    EXPECT_EQ(agent->GetTurnUser(), 0);
    EXPECT_EQ(agent->GetLogic().GetLaiZiValue(), 9);
    EXPECT_EQ(agent->GetHandCount(0), 12);
    EXPECT_EQ(agent->GetHandCard(0)[0], 0);  // others unknown
    EXPECT_EQ(robot.status, GAME_STATUS_PLAY);
    ExpectTimerIn(ROBOT_TIMER_PLAY, 1, 4);
    ASSERT_TRUE(sink->OnEventTimer(ROBOT_TIMER_PLAY));
    ASSERT_EQ(robot.sent.size(), 1u);
    ASSERT_EQ(robot.sent[0].sub, SUB_C_OUT_CARD);
    CMD_C_OutCard out{};
    ASSERT_TRUE(ReadOutCard(robot.sent[0].data.data(),
                            static_cast<uint16_t>(robot.sent[0].data.size()), out));
    // The answer must beat the single 8 that the scene put on the table, which shows that the turn
    // cards were restored along with the hand.
    EXPECT_TRUE(agent->GetLogic().VerdictOutCard(out.cbCardData, out.cbCardCount, turn.data(), 1,
                                                 TYPE_SINGLE, nullptr));
    EXPECT_TRUE(robot_test::IsMadeOfHand(agent->GetLogic(), out.cbCardData, out.cbCardCount,
                                         own.data(), static_cast<BYTE>(own.size())));

    // Counts above 20, or chairs above 2, are refused.
    scene.cbHandCardCount[0] = 21;
    EXPECT_FALSE(sink->OnEventGameScene(GAME_STATUS_PLAY, false, &scene, sizeof(scene)));
    // The count goes back to a valid 12 first, so that the next refusal comes from the chair
    // alone.
    scene.cbHandCardCount[0] = 12;
    scene.wCurrentUser = 3;
    EXPECT_FALSE(sink->OnEventGameScene(GAME_STATUS_PLAY, false, &scene, sizeof(scene)));
    EXPECT_FALSE(sink->OnEventGameScene(GAME_STATUS_PLAY, false, &scene, 94));
}

TEST_F(AgentTest, OtherScenes) {
    CMD_S_StatusFree free{};
    robot.user->GetUserData()->cbUserStatus = USER_SEATED;
    ASSERT_TRUE(sink->OnEventGameScene(GAME_STATUS_FREE, false, &free, sizeof(free)));
    ExpectTimerIn(ROBOT_TIMER_READY, 1, 1);
    EXPECT_FALSE(sink->OnEventGameScene(GAME_STATUS_FREE, false, &free, 7));
    // The phases from SEND to BRIGHT have consecutive status numbers, which the loop relies on.
    // Their scenes carry no data, so null with size 0 is accepted.
    for (uint8_t status = GAME_STATUS_SEND; status <= GAME_STATUS_BRIGHT; ++status) {
        EXPECT_TRUE(sink->OnEventGameScene(status, false, nullptr, 0));
    }
    EXPECT_FALSE(sink->OnEventGameScene(99, false, &free, sizeof(free)));
}

TEST_F(AgentTest, KickOutLeavesAndPassesOnlyOnItsTurn) {
    ASSERT_TRUE(sink->OnEventGameMessage(SUB_S_KICK_OUT, nullptr, 0));
    EXPECT_EQ(robot.leave, 1);
    CMD_S_PassCard pass{};
    pass.wPassUser = 2;
    pass.wNextUser = 0;
    // The flag says the table is open again, so the robot is to lead rather than answer.
    pass.cbNewTurn = 1;
    ASSERT_TRUE(Send(SUB_S_PASS_CARD, pass));
    ExpectTimerIn(ROBOT_TIMER_PLAY, 1, 2);
    pass.wNextUser = 1;
    ASSERT_TRUE(Send(SUB_S_PASS_CARD, pass));
    // When the turn goes to another chair the pending play timer must be dropped; left running, it
    // would make the robot act out of turn.
    EXPECT_TRUE(robot.timers.empty());
}

TEST_F(AgentTest, BaseScoreRecordByMode) {
    struct Case {
        uint8_t mode;
        int32_t expected;  // score kept after the record
        bool timer;
    };
    const Case cases[] = {{1, 200, true}, {3, 100, true}, {0, 0, false}, {2, 0, false}};
    for (const Case& c : cases) {
        // One sink serves all the rows, so its state is reset and the recorder's timers are
        // cleared; otherwise a timer from mode 1 could be mistaken for one set by mode 0 or 2.
        ASSERT_TRUE(sink->RepositUserItemSink());
        robot.timers.clear();
        uint8_t record[SUB_S_BASE_SCORE_SIZE] = {};
        const int32_t atZero = 100;
        const int32_t atFour = 200;
        std::memcpy(record, &atZero, 4);
        std::memcpy(record + 4, &atFour, 4);
        // The record holds a 4-byte score at offset 0, another at offset 4, and the mode in byte
        // 12. Mode 1 keeps the second score, 200, and mode 3 the first, 100. Modes 0 and 2 set no
        // timer, and their expected score is not compared.
        record[12] = c.mode;
        ASSERT_TRUE(sink->OnEventGameMessage(SUB_S_BASE_SCORE, record, sizeof(record)));
        EXPECT_EQ(agent->GetBaseScoreMode(), c.mode);
        if (c.timer) {
            EXPECT_EQ(agent->GetBaseScore(), c.expected) << int(c.mode);
            ExpectTimerIn(ROBOT_TIMER_BASE, 1, 4);
            EXPECT_TRUE(sink->OnEventTimer(ROBOT_TIMER_BASE));
        } else {
            EXPECT_EQ(robot.timers.count(ROBOT_TIMER_BASE), 0u) << int(c.mode);
        }
    }
}

TEST_F(AgentTest, PlayDelayDrawsTheChanceThenTheDelay) {
    const CMD_S_SendCard send = Deal();
    ASSERT_TRUE(Send(SUB_S_SEND_CARD, send));
    CMD_S_OutCard play{};
    play.cbCardType = TYPE_SINGLE;
    play.wOutCardUser = 2;
    play.wNextUser = 0;
    int longDelays = 0;
    // Predicts the delay by making the same two draws from the same seed, then reseeds so the
    // agent repeats them. A chance of 3 and a draw of 25 give 1 + 25 % 9 = 8; a chance of 40 with
    // that draw gives 1 + 25 % 4 = 2. An extra draw in the agent, or the two in another order,
    // breaks the match.
    for (long seed = 1; seed <= 300; ++seed) {
        srand48(seed);
        const long chance = lrand48() % 100;
        const long draw = lrand48();
        const uint32_t expected = static_cast<uint32_t>(chance < 5 ? 1 + draw % 9 : 1 + draw % 4);
        longDelays += chance < 5 ? 1 : 0;
        srand48(seed);
        const uint16_t size = SetOutCardData(play, &send.cbHandCard[2][seed % 17], 1);
        ASSERT_TRUE(Send(SUB_S_OUT_CARD, play, size));
        ASSERT_EQ(robot.timers.count(ROBOT_TIMER_PLAY), 1u);
        EXPECT_EQ(robot.timers[ROBOT_TIMER_PLAY], expected) << "seed " << seed;
    }
    // The long branch has a chance of 5 in 100, about 15 of the 300 seeds. Without this check the
    // test could pass having never tried it.
    EXPECT_GT(longDelays, 0);
}

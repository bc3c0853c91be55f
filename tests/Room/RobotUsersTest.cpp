// Robot users: delivery, sending while reading, timers, rounds and deferred deletion.

#include "RoomFixture.h"

using room_doubles::AgentDouble;

namespace {

// A null item gives a null agent. The static_cast checks nothing at run time, so it holds only
// while the hooked factory makes AgentDouble objects.
AgentDouble* AgentOf(CAndroidUserItem* item) {
    return item != nullptr ? static_cast<AgentDouble*>(item->GetAndroidUserItemSink()) : nullptr;
}

}  // namespace

// The shortcuts ask the frame anew at each call and keep no pointer of their own. Robot indexes
// start at 1 and equal the low 16 bits of the robot's socket.
class RobotFixture : public RoomFixture {
protected:
    CAndroidUserManager& Robots() { return frame->GetAndroidUserManager(); }
    CAndroidUserItem* Robot(uint16_t index) { return Robots().GetAndroidUserItem(index); }
};

TEST_F(RobotFixture, StartCreatesTwoSignedOnRobotsAndThePulse) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Robots().GetCreatedCount(), 2);
    EXPECT_EQ(Robots().GetActiveCount(), 2);
    EXPECT_EQ(Robots().GetAndroidCount(), 2);
    EXPECT_TRUE(transport.HasTimer(CAndroidUserManager::TIMER_ANDROID_PULSE));
    // Robot i has user id 100 + i and a socket with the round in the high 16 bits and the index in
    // the low ones. For robot 1 in its first round that is (1 << 16) | 1 = 65537.
    for (uint16_t i = 1; i <= 2; ++i) {
        CAndroidUserItem* const robot = Robot(i);
        ASSERT_NE(robot, nullptr);
        EXPECT_EQ(robot->GetUserID(), 100u + i);
        EXPECT_EQ(robot->GetSocketID(), (1u << 16) | i);
        ASSERT_NE(robot->GetMeUserItem(), nullptr);
        EXPECT_EQ(robot->GetMeUserItem()->GetUserID(), 100u + i);
        EXPECT_EQ(robot->GetTableID(), INVALID_TABLE);
        EXPECT_FALSE(robot->IsGameClientStarted());
    }
    EXPECT_EQ(Robot(0), nullptr);
    EXPECT_EQ(Robot(3), nullptr);
    // A third robot has no bind entry: it is recycled at once.
    EXPECT_EQ(Robots().CreateAndroidUserItem(0, nullptr), nullptr);
    // The third robot object was made, so it counts as created, but it went straight to the free
    // list. Recycling raised its round from 1 to 2.
    EXPECT_EQ(Robots().GetCreatedCount(), 3);
    EXPECT_EQ(Robots().GetFreeCount(), 1);
    EXPECT_EQ(Robot(3)->GetRoundID(), 2);
}

TEST_F(RobotFixture, SeatedRobotsStartTheirGameClient) {
    StartAndSeat();
    for (uint16_t i = 1; i <= 2; ++i) {
        EXPECT_TRUE(Robot(i)->IsGameClientStarted()) << i;
        EXPECT_EQ(Robot(i)->GetChairID(), i);
        ASSERT_NE(AgentOf(Robot(i)), nullptr);
        // Comparing the whole call list shows that each agent got its scene once and nothing else
        // that the double records.
        EXPECT_EQ(AgentOf(Robot(i))->calls, (std::vector<std::string>{"scene:0"})) << i;
    }
}

TEST_F(RobotFixture, SendingIsDisabledInsideAReadAndEnabledInATimer) {
    StartGame();
    AgentDouble* const agent = AgentOf(Robot(1));
    // Makes the double try to send from within its message handler and note the answer in
    // sendResults.
    agent->sendInsideRead = true;
    std::vector<bool> timerSends;
    agent->onTimer = [&](AgentDouble& a, uint32_t id) {
        // The double may have timers of its own running, so only id 9 sends.
        if (id == 9) timerSends.push_back(a.item->SendSocketData(3));
    };
    Sink()->calls.clear();
    // Chair 1 is the first robot. The message is delivered although the send tried during its read
    // is refused.
    ASSERT_TRUE(Sink()->table->SendTableData(1, 42));
    EXPECT_EQ(agent->sendResults, (std::vector<bool>{false}));
    EXPECT_TRUE(Sink()->Of("game").empty());  // nothing reached the table

    ASSERT_TRUE(agent->item->SetGameTimer(9, 1));
    // One second is ten pulses of 0.1 s; the extra 0.1 s leaves a margin for rounding.
    Advance(1.1f);
    EXPECT_EQ(timerSends, (std::vector<bool>{true}));
    const auto games = Sink()->Of("game");
    ASSERT_EQ(games.size(), 1u);
    // The value 3 is the number given to SendSocketData in the timer, and the user is the robot's
    // own, as it would be for a player's message.
    EXPECT_EQ(games[0].value, 3u);
    EXPECT_EQ(games[0].user, Chair(1));
}

TEST_F(RobotFixture, RobotTimersCountPulsesAndAreOneShot) {
    StartAndSeat();
    CAndroidUserItem* const robot = Robot(1);
    AgentDouble* const agent = AgentOf(robot);
    // Seating may leave timers and recorded firings behind. Both are removed, so the counts below
    // come from timer 5 alone.
    agent->timersFired.clear();
    robot->KillGameTimer(0);
    ASSERT_TRUE(robot->SetGameTimer(5, 3));
    ASSERT_TRUE(robot->SetGameTimer(5, 2));  // restarted: one timer, 2 s
    EXPECT_EQ(robot->GetTimerCount(), 1);
    // Two seconds are 20 pulses of 0.1 s, so 19 must pass in silence and the next one fires. Had
    // the first setting of 3 s survived, it would take 30.
    for (int pulse = 1; pulse <= 19; ++pulse)
        ASSERT_TRUE(Robots().OnEventTimerPulse(101, 0, 0.1f));
    EXPECT_TRUE(agent->timersFired.empty());
    ASSERT_TRUE(Robots().OnEventTimerPulse(101, 0, 0.1f));
    EXPECT_EQ(agent->timersFired, (std::vector<uint32_t>{5}));
    EXPECT_EQ(robot->GetTimerCount(), 0);
    // One more pulse brings no second firing, because a fired timer has already been removed.
    ASSERT_TRUE(Robots().OnEventTimerPulse(101, 0, 0.1f));
    EXPECT_EQ(agent->timersFired.size(), 1u);
    // The pulse handler answers false for a timer id that is not its own.
    EXPECT_FALSE(Robots().OnEventTimerPulse(150, 0, 0.1f));
}

TEST_F(RobotFixture, KillGameTimerZeroRemovesAllAndAnswersFalse) {
    StartAndSeat();
    CAndroidUserItem* const robot = Robot(2);
    robot->KillGameTimer(0);
    // Read after the robot's timers are given back, so they are already part of the count. The
    // free list is static and thus shared by the robots.
    const int freeBefore = CAndroidUserItem::GetFreeTimerItemCount();
    ASSERT_TRUE(robot->SetGameTimer(1, 5));
    ASSERT_TRUE(robot->SetGameTimer(2, 5));
    ASSERT_TRUE(robot->SetGameTimer(3, 5));
    // The cases build on each other. Id 2 is found once and then gone, id 7 was never set, and id
    // 0 clears the remaining two. Its false answer therefore does not mean that nothing was
    // removed.
    const struct {
        uint32_t id;
        bool result;
        int left;
    } cases[] = {{2, true, 2}, {2, false, 2}, {7, false, 2}, {0, false, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(robot->KillGameTimer(c.id), c.result) << c.id;
        EXPECT_EQ(robot->GetTimerCount(), c.left) << c.id;
    }
    // New timers take free items first. With 5 free the three timers leave 2, and giving them back
    // makes 5 again. With 1 free two more are allocated, and the list ends at 3.
    EXPECT_EQ(CAndroidUserItem::GetFreeTimerItemCount(), std::max(freeBefore, 3));
}

TEST_F(RobotFixture, ReadyAndLeaveOnlyFromTheSeatedStatus) {
    StartAndSeat();
    CAndroidUserItem* const robot = Robot(1);
    // The seated case comes last because it succeeds and moves the robot on to ready, which the
    // check after the loop relies on.
    const struct {
        uint8_t status;
        bool result;
    } cases[] = {{USER_READY, false}, {USER_PLAYING, false}, {USER_SEATED, true}};
    for (const auto& c : cases) {
        robot->GetMeUserItem()->SetUserStatus(c.status);
        EXPECT_EQ(robot->SendUserReady(nullptr, 0), c.result) << int{c.status};
    }
    EXPECT_EQ(robot->GetMeUserItem()->GetUserStatus(), USER_READY);
    // The status is set by hand to show both answers to a leave request: refused while playing,
    // granted while seated.
    robot->GetMeUserItem()->SetUserStatus(USER_PLAYING);
    EXPECT_FALSE(robot->SendLeaveRequest());
    robot->GetMeUserItem()->SetUserStatus(USER_SEATED);
    EXPECT_TRUE(robot->SendLeaveRequest());
    EXPECT_EQ(Chair(1), nullptr);
    // Leaving the chair also ends the robot's game client, so a later seat has to start it again.
    EXPECT_FALSE(robot->IsGameClientStarted());
    EXPECT_TRUE(robot->SendChatMessage(0, "hi", 0));
    EXPECT_EQ(robot->GetTableUserItem(0), nullptr);
}

TEST_F(RobotFixture, MessagesToAnEarlierRoundAreNotDelivered) {
    StartAndSeat();
    CAndroidUserItem* const robot = Robot(2);
    // Kept from round 1 as (1 << 16) | 2. Deleting the robot raises its round to 2, after which
    // this number fits no robot.
    const uint32_t oldSocket = robot->GetSocketID();
    const CMD_GF_Option option2{0, 1};
    EXPECT_TRUE(Robots().SendDataToClient(oldSocket, MAIN_FRAME, SUB_GF_OPTION, &option2, 2));
    ASSERT_TRUE(Robots().DeleteAndroidUserItem(oldSocket));
    EXPECT_EQ(Chair(2), nullptr);
    EXPECT_EQ(User(102), nullptr);
    EXPECT_EQ(robot->GetRoundID(), 2);
    // The same bytes were accepted before the deletion, so only the outdated round can be the
    // reason for the refusal.
    EXPECT_FALSE(Robots().SendDataToClient(oldSocket, MAIN_FRAME, SUB_GF_OPTION, &option2, 2));
    EXPECT_FALSE(Robots().DeleteAndroidUserItem(oldSocket));
    EXPECT_FALSE(frame->OnShut(0, 0, oldSocket));
    // Socket 5 has round 0 in its high bits and an index without a robot.
    EXPECT_FALSE(Robots().SendDataToClient(5, MAIN_FRAME, SUB_GF_OPTION, &option2, 2));

    // Recycled: the next creation takes it again, in its new round.
    IAndroidUserItem* const again = Robots().CreateAndroidUserItem(0, nullptr);
    // The same object comes back with the same user id 102, but its socket is now (2 << 16) | 2 =
    // 131074. A holder of the old number cannot reach the new user by accident.
    ASSERT_EQ(again, static_cast<IAndroidUserItem*>(robot));
    EXPECT_EQ(robot->GetSocketID(), (2u << 16) | 2);
    EXPECT_EQ(robot->GetUserID(), 102u);
    EXPECT_TRUE(Robots().SendDataToClient(robot->GetSocketID(), MAIN_FRAME, SUB_GF_OPTION,
                                          &option2, 2));
}

TEST_F(RobotFixture, RefusedRobotGameMessageIsIgnored) {
    StartGame();
    // The table game now answers false to game messages. For a robot that must have no effect: it
    // keeps its chair and its round, and the game goes on.
    Sink()->gameResult = false;
    CAndroidUserItem* const robot = Robot(1);
    AgentDouble* const agent = AgentOf(robot);
    agent->onTimer = [](AgentDouble& a, uint32_t id) {
        if (id == 9) a.item->SendSocketData(2);
    };
    ASSERT_TRUE(robot->SetGameTimer(9, 1));
    Advance(1.1f);
    // Exactly one message shows that the game was really asked and the send not dropped earlier.
    EXPECT_EQ(Sink()->Of("game").size(), 1u);
    EXPECT_EQ(Chair(1), robot->GetMeUserItem());
    EXPECT_EQ(robot->GetRoundID(), 1);
    EXPECT_TRUE(frame->GetTableFrame()->IsGameStarted());
}

TEST_F(RobotFixture, RobotThatFailsAReadIsDeletedAfterTheSendToAll) {
    StartGame();
    // Robot 1 fails its read of a game message sent to all chairs.
    AgentOf(Robot(1))->onGameMessage = [](AgentDouble&, uint16_t) { return false; };
    std::vector<std::string> seenByRobot2;
    AgentOf(Robot(2))->onGameMessage = [&](AgentDouble& a, uint16_t sub) {
        // Robot 1 is still seated while the send goes on.
        seenByRobot2.push_back(std::to_string(sub) + ":" +
                               std::to_string(a.item->GetMeUserItem() != nullptr));
        return true;
    };
    Sink()->calls.clear();
    // Taken before the failure, so the later checks can compare the chair with the very same user
    // object.
    IServerUserItem* const robotUser = Chair(1);
    {
        // As the table game would, from inside a service call.
        CAndroidUserManager::CallGuard guard(Robots());
        // Robot 1 fails here while the guard is alive. Deletion waits until the guard leaves its
        // scope, so the send can go on to chair 2 with every robot still in place.
        ASSERT_TRUE(Sink()->table->SendTableData(INVALID_CHAIR, 42));
        EXPECT_EQ(Chair(1), robotUser);  // not yet deleted
        EXPECT_TRUE(Sink()->Of("end").empty());
    }
    EXPECT_EQ(seenByRobot2, (std::vector<std::string>{"42:1"}));
    // Swept: its connection closed during play, so its user is kept as dropped for the
    // table to play for, and the robot is recycled.
    EXPECT_EQ(Robot(1)->GetRoundID(), 2);
    EXPECT_EQ(Robots().GetActiveCount(), 1);
    EXPECT_EQ(Robots().GetFreeCount(), 1);
    EXPECT_EQ(Chair(1), robotUser);
    EXPECT_EQ(robotUser->GetUserStatus(), USER_DROPPED);
    // The user outlives its robot: it moves to the off-line list and still holds chair 1 until the
    // hand is concluded.
    EXPECT_EQ(frame->GetServerUserManager().SearchOffLineUser(101), robotUser);
    // When the hand ends the dropped user leaves and is deleted.
    ASSERT_TRUE(Sink()->table->ConcludeGame(false));
    EXPECT_EQ(Chair(1), nullptr);
    EXPECT_EQ(User(101), nullptr);
}

TEST_F(RobotFixture, RobotThatFailsAReadWhenIdleIsStoodUpAndDeleted) {
    StartAndSeat();
    const CMD_GF_Option bad{0, 1};
    {
        // Without a guard the failed robot could be deleted before the call returns, and the check
        // of its chair inside this block would have nothing to see.
        CAndroidUserManager::CallGuard guard(Robots());
        // A game status of the wrong size is a failed read.
        EXPECT_FALSE(Robots().SendDataToClient(Robot(2)->GetSocketID(), MAIN_FRAME, SUB_GF_OPTION,
                                               &bad, 1));
        EXPECT_NE(Chair(2), nullptr);
    }
    // No game is running, so there is no hand to play for: the user leaves the chair and is
    // deleted together with the robot's round.
    EXPECT_EQ(Chair(2), nullptr);
    EXPECT_EQ(User(102), nullptr);
    EXPECT_EQ(Robot(2)->GetRoundID(), 2);
}

TEST_F(RobotFixture, RobotDeletedFromItsOwnTimerIsSweptAfterThePulse) {
    StartAndSeat();
    CAndroidUserItem* const robot1 = Robot(1);
    CAndroidUserItem* const robot2 = Robot(2);
    std::vector<std::string> seen;
    AgentOf(robot1)->onTimer = [&](AgentDouble& a, uint32_t id) {
        if (id != 9) return;
        // The table refuses an unknown frame message: the robot is to be deleted.
        CAndroidUserItem* const self = static_cast<CAndroidUserItem*>(a.item);
        // The agent keeps calling its robot before and after the message that dooms it. These
        // calls are only valid because the deletion is put off until the pulse is over.
        self->SendUserReady(nullptr, 0);
        const CMD_GF_Info info{0};
        a.item->SendChatMessage(0, "", 0);
        // Sub 77 is unknown to the table. The refusal marks the robot for deletion, unlike a game
        // message that the table game turns down.
        frame->GetAndroidUserManager().SendDataToServer(self->GetSocketID(), MAIN_FRAME, 77,
                                                        &info, 1);
        // Nothing was freed under the agent while it runs.
        seen.push_back("r1:" + std::to_string(self->GetRoundID()) + ":" +
                       std::to_string(a.item->GetMeUserItem() != nullptr));
    };
    // Robot 2 has the same timer id and delay, so both fire in the same pulse and their order
    // becomes visible.
    AgentOf(robot2)->onTimer = [&](AgentDouble&, uint32_t id) {
        if (id == 9) seen.push_back("r2");
    };
    ASSERT_TRUE(robot1->SetGameTimer(9, 1));
    ASSERT_TRUE(robot2->SetGameTimer(9, 1));
    Advance(1.1f);
    // The pulse runs from the last robot to the first, and finishes before the sweep.
    EXPECT_EQ(seen, (std::vector<std::string>{"r2", "r1:1:1"}));
    // Only robot 1 has moved on to round 2. Robot 2 stays in round 1, untouched by the sweep.
    EXPECT_EQ(robot1->GetRoundID(), 2);
    EXPECT_EQ(Chair(1), nullptr);
    EXPECT_EQ(User(101), nullptr);
    EXPECT_EQ(robot2->GetRoundID(), 1);
}

TEST_F(RobotFixture, RoomClosingMessageIsIgnoredByAPlayingRobot) {
    StartGame();
    CMD_GR_Message message{};
    // The size depends on the text, which stays the same, so the cases can change the type alone
    // and reuse it.
    const uint16_t size = room::BuildMessage(message, SMT_CLOSE_ROOM, "closing");
    // A closing message deletes the robot only when it is not playing. That case has to come last,
    // because a deleted robot has no user left whose status the loop could set.
    const struct {
        const char* name;
        uint16_t type;
        bool playing;
        bool deleted;
    } cases[] = {{"info_only", SMT_INFO, false, false},
                 {"closing_while_playing", SMT_CLOSE_ROOM, true, false},
                 {"closing_game_idle", SMT_CLOSE_GAME, false, true}};
    for (const auto& c : cases) {
        CAndroidUserItem* const robot = Robot(2);
        message.wMessageType = c.type;
        robot->GetMeUserItem()->SetUserStatus(c.playing ? USER_PLAYING : USER_SEATED);
        const uint16_t round = robot->GetRoundID();
        EXPECT_TRUE(Robots().SendDataToClient(robot->GetSocketID(), MAIN_SYSTEM, SUB_GR_MESSAGE,
                                              &message, size))
            << c.name;
        // The round grows when a robot is recycled, so a changed round means a deletion. No guard
        // is held here, so it has taken effect by the time the call returns.
        EXPECT_EQ(robot->GetRoundID() != round, c.deleted) << c.name;
    }
}

TEST_F(RobotFixture, LogonSuccessMustCarryFourBytes) {
    ASSERT_TRUE(Start());
    const uint32_t socket = Robot(1)->GetSocketID();
    // One byte more than the user id needs. The size must match exactly; a longer body is not cut
    // down.
    const uint8_t five[5] = {};
    EXPECT_FALSE(Robots().SendDataToClient(socket, MAIN_LOGON, SUB_GR_LOGON_SUCCESS, five, 5));
    EXPECT_EQ(Robots().GetActiveCount(), 2);  // added once only
    const uint32_t id = 101;
    // A correct repeat is accepted but does not add the robot to the active ones a second time, so
    // the count stays 2.
    EXPECT_TRUE(Robots().SendDataToClient(socket, MAIN_LOGON, SUB_GR_LOGON_SUCCESS, &id, 4));
    EXPECT_EQ(Robots().GetActiveCount(), 2);
}

TEST_F(RobotFixture, AgentThatRefusesInitLeavesARobotWithoutAgent) {
    // The hook makes agents; refuse the first one.
    game_module::tagGameModuleHooks hooks = game_module::Hooks();
    // Only this entry of the copied hooks is replaced, so the table game is still created as
    // usual. A lambda without captures converts to the plain function pointer the hook needs.
    hooks.pfnCreateRobotAgent = []() -> IUnknownEx* {
        auto* agent = new AgentDouble();
        agent->refuseInit = true;
        return agent;
    };
    // Has to happen before Start, which creates the robots and their agents.
    game_module::SetHooks(hooks);
    ASSERT_TRUE(Start());
    EXPECT_EQ(Robot(1)->GetAndroidUserItemSink(), nullptr);
    // A refused agent does not cost the robot its logon: it still counts as active and can be
    // seated below.
    EXPECT_EQ(Robots().GetActiveCount(), 2);
    ASSERT_TRUE(LogonHuman());
    ASSERT_TRUE(AutoSit());
    Advance(2.0f);  // no agent: the timers and messages have nobody to reach
    EXPECT_EQ(Chair(1), Robot(1)->GetMeUserItem());
}

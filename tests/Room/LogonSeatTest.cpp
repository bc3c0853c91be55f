// Logon, automatic seating and the user, status and score records the player receives.

#include <ostream>
#include <span>

#include "RoomFixture.h"

using room_doubles::Message;

namespace {

// A copy of a packed field (gtest takes its arguments by reference).
template <class T>
T V(const T value) {
    return value;
}

// Takes the half-open range from `from` up to but not including `to`, cut off at the end of the
// list. The default of SIZE_MAX therefore means everything from `from` on.
std::vector<room::tagRoomCommand> CommandsOf(const std::vector<Message>& messages, size_t from = 0,
                                             size_t to = SIZE_MAX) {
    std::vector<room::tagRoomCommand> out;
    for (size_t i = from; i < messages.size() && i < to; ++i)
        out.push_back({messages[i].main, messages[i].sub});
    return out;
}

}  // namespace

TEST_F(RoomFixture, PlayerLogonReceivesTheExactLogonSequence) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());

    // The list is compared whole, so an extra, missing or swapped message fails. The check against
    // LOGON_ORDER then shows that the shared order table accepts the same sequence.
    const std::vector<room::tagRoomCommand> expected = {
        {MAIN_LOGON, SUB_GR_LOGON_SUCCESS},       {MAIN_SERVER_INFO, SUB_GR_SERVER_INFO},
        {MAIN_SERVER_INFO, SUB_GR_CONFIG_FINISH}, {MAIN_USER, SUB_GR_USER_COME},
        {MAIN_USER, SUB_GR_UPDATE_CARDS_TOOL},    {MAIN_LOGON, SUB_GR_LOGON_FINISH}};
    const auto commands = transport.Commands();
    EXPECT_EQ(commands, expected);
    EXPECT_TRUE(room::FollowsOrder(room::LOGON_ORDER, commands));
    for (const Message& m : transport.messages) EXPECT_EQ(m.socket, 0u);

    const auto& m = transport.messages;
    // An assertion and not an expectation, because the lines below index the messages 0 to 5
    // directly.
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].data.size(), 4u);
    EXPECT_EQ(V(m[0].As<CMD_GR_LogonSuccess>().dwUserID), 100u);
    ASSERT_EQ(m[1].data.size(), sizeof(CMD_GR_ServerInfo));
    const auto info = m[1].As<CMD_GR_ServerInfo>();
    EXPECT_EQ(V(info.wKindID), 105);
    EXPECT_EQ(V(info.wTableCount), 1);
    EXPECT_EQ(V(info.wChairCount), 3);
    EXPECT_EQ(V(info.wServerType), 1);
    EXPECT_TRUE(m[2].data.empty());
    // The fourth message is the player's own record. At this point the player has no table yet, so
    // the table is INVALID_TABLE and the status is free.
    room::tagUserRecordView own{};
    ASSERT_TRUE(room::ReadUserRecord(m[3].data.data(), m[3].data.size(), own));
    EXPECT_EQ(V(own.head.dwUserID), 100u);
    EXPECT_STREQ(own.szName, "account");
    EXPECT_EQ(V(own.head.wTableID), INVALID_TABLE);
    EXPECT_EQ(V(own.head.cbUserStatus), USER_FREE);
    EXPECT_EQ(m[4].data.size(), 4u);
    EXPECT_EQ(V(m[4].As<CMD_GR_UpdateCardsTool>().dwCount), 0u);
    EXPECT_TRUE(m[5].data.empty());
}

TEST_F(RoomFixture, UserIdsAreTheBindIndexPlusOneHundredAndOnlyRobotsAreRobots) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman(4711));  // the id the client sends is not used for a new user
    const struct {
        // The id follows from the bind entry: index 0 is the player with 100, and indexes 1 and 2
        // are the robots with 101 and 102.
        uint32_t id;
        bool robot;
    } cases[] = {{100, false}, {101, true}, {102, true}};
    for (const auto& c : cases) {
        IServerUserItem* const user = User(c.id);
        ASSERT_NE(user, nullptr) << c.id;
        EXPECT_EQ(user->IsAndroidUser(), c.robot) << c.id;
        EXPECT_EQ(user->GetUserIndex(), c.id - 100) << c.id;
        if (c.robot) {
            // The score is only checked against its range, both ends included, and not against one
            // value.
            EXPECT_GE(user->GetScore(false), -9999) << c.id;
            EXPECT_LE(user->GetScore(false), 9999) << c.id;
        }
    }
    // One player and two robots use up the ids 100 to 102, so the next one has no user.
    EXPECT_EQ(User(103), nullptr);
    EXPECT_EQ(frame->GetAndroidUserManager().GetActiveCount(), 2);
}

TEST_F(RoomFixture, SecondRoomSlotIsAPlayerNotARobot) {
    // Must be set before Start, which lays out the bind entries from the options.
    option.wMaxConnect = 2;
    ASSERT_TRUE(Start());
    // Robots keep their own bind entries; the second slot is a player's connection.
    EXPECT_EQ(frame->GetAndroidUserManager().GetActiveCount(), 2);
    ASSERT_TRUE(frame->OnBind(0, 1));
    const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, 0, "");
    // Socket 1 has 0 in its high 16 bits. Robot 1 has socket (1 << 16) | 1, so the same low number
    // does not mix up the two connections.
    ASSERT_TRUE(ReadRecord(MAIN_LOGON, SUB_GR_LOGON_USERID, logon, 1));
    IServerUserItem* const second = frame->GetServerUserItem(1);
    ASSERT_NE(second, nullptr);
    int robots = 0;
    // EnumOnLineUser answers null after the last user, which ends the loop. Counting over the
    // whole list shows that the second player has neither replaced a robot nor been counted as
    // one.
    for (uint16_t i = 0; IServerUserItem* user = frame->GetServerUserManager().EnumOnLineUser(i);
         ++i)
        robots += user->IsAndroidUser() ? 1 : 0;
    EXPECT_EQ(robots, 2);
    EXPECT_FALSE(second->IsAndroidUser());
    // Its records go to the transport on socket 1.
    EXPECT_EQ(transport.messages.front().socket, 1u);
}

// One stored identity and the user it must lead to. The score is kept as text because the store
// holds it as a string, which lets a case supply something that is not a number.
struct IdentityCase {
    const char* name;
    // Null leaves the key unwritten, which differs from an empty text: a missing name becomes
    // "account", an empty one becomes "kx" followed by the time.
    const char* storedName;  // null: not stored
    const char* storedScore;
    int64_t storedGender;
    const char* expectedName;
    int64_t expectedScore;
    uint8_t expectedGender;
};
// Cases print as their name, not as a byte dump, in test lists and failures.
void PrintTo(const IdentityCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerIdentity : public RoomFixture, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(PlayerIdentity, ComesFromTheSettingsStore) {
    const IdentityCase& c = GetParam();
    base::SettingsStore& store = base::SettingsStore::Shared();
    // The store is filled before Start and the logon, so the new user is built from these values.
    if (c.storedName != nullptr) store.SetString("UserNickname", c.storedName);
    if (c.storedScore != nullptr) store.SetString("UserScore", c.storedScore);
    store.SetInt("UserGender", c.storedGender);
    store.SetInt("UserAvatarID", 70000);  // out of range: face 0
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    IServerUserItem* const user = User(100);
    ASSERT_NE(user, nullptr);
    EXPECT_STREQ(user->GetAccounts(), c.expectedName);
    // The stored score has to arrive in two places, the full score and the title points, with the
    // same bounds applied to both.
    EXPECT_EQ(user->GetScore(true), c.expectedScore);
    EXPECT_EQ(user->GetUserScore()->lTitlePoints, c.expectedScore);
    EXPECT_EQ(user->GetUserData()->cbGender, c.expectedGender);
    EXPECT_EQ(user->GetUserData()->wFaceID, 0);
}

// The text "lots" is no number and counts as 0, and the gender 9 is out of range and becomes 0.
// Scores beyond kMaxStoredScore are cut to it on either side of zero. The name of 40 characters
// keeps its first 32. The case names become part of the test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerIdentity,
    ::testing::Values(IdentityCase{"stored", "小明", "12345", 1, "小明", 12345, 1},
                      IdentityCase{"empty_name_is_kx_and_time", "", "5", 2, "kx1700000000", 5, 2},
                      IdentityCase{"missing_name_is_account", nullptr, nullptr, 0, "account", 0, 0},
                      IdentityCase{"bad_gender_and_score", "a", "lots", 9, "a", 0, 0},
                      IdentityCase{"huge_score_is_bounded", "a", "9223372036854775807", 1, "a",
                                   CGameServiceFrame::kMaxStoredScore, 1},
                      IdentityCase{"huge_debt_is_bounded", "a", "-9223372036854775807", 1, "a",
                                   -CGameServiceFrame::kMaxStoredScore, 1},
                      IdentityCase{"long_name_cut", "0123456789012345678901234567890123456789",
                                   "-7", 1, "01234567890123456789012345678901", -7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomFixture, ScoreLimitHoldsBackTheExcessButTheRecordsCarryIt) {
    // With 1500 stored and a limit of 1000, GetScore(false) gives the usable 1000 and
    // GetScore(true) the full 1500. The record sent to the player carries the full value, so the
    // 500 held back are not lost from view.
    option.lRestrictScore = 1000;
    base::SettingsStore::Shared().SetString("UserScore", "1500");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    IServerUserItem* const user = User(100);
    EXPECT_EQ(user->GetScore(false), 1000);
    EXPECT_EQ(user->GetScore(true), 1500);
    const auto records = transport.Of(MAIN_USER, SUB_GR_USER_COME);
    ASSERT_EQ(records.size(), 1u);
    room::tagUserRecordView view{};
    ASSERT_TRUE(room::ReadUserRecord(records[0].data.data(), records[0].data.size(), view));
    EXPECT_EQ(V(view.head.UserScoreInfo.lScore), 1500);
}

// One logon that must fail. The body is the same full record each time; only the length passed
// with it and the socket differ.
struct LogonRefusal {
    const char* name;
    uint16_t size;
    bool bindFirst;
    uint32_t socket;
};
// Cases print as their name, not as a byte dump, in test lists and failures.
void PrintTo(const LogonRefusal& c, std::ostream* os) {
    *os << c.name;
}

class LogonRefused : public RoomFixture, public ::testing::WithParamInterface<LogonRefusal> {};

TEST_P(LogonRefused, AndSendsNothing) {
    const LogonRefusal& c = GetParam();
    ASSERT_TRUE(Start());
    // Entry 0 is bound first, so a refusal comes from the body size or the socket of the case and
    // not from an unbound entry.
    if (c.bindFirst) {
        ASSERT_TRUE(frame->OnBind(0, 0));
    }
    // Drops what the start and the bind may have sent, so the empty list at the end speaks for the
    // logon alone.
    transport.messages.clear();
    const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, 0, "");
    EXPECT_FALSE(Read(MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, c.size, c.socket));
    EXPECT_TRUE(transport.messages.empty());
}

// The two socket cases pass 46 bytes so that the length is not what refuses them. Socket 7 has no
// bind entry. 0x50001 means index 1 in round 5, while the robot at index 1 is still in round 1
// after the start.
INSTANTIATE_TEST_SUITE_P(Cases, LogonRefused,
                         ::testing::Values(LogonRefusal{"body_of_45_bytes", 45, true, 0},
                                           LogonRefusal{"empty_body", 0, true, 0},
                                           LogonRefusal{"no_entry_for_socket", 46, true, 7},
                                           LogonRefusal{"stale_robot_round", 46, true, 0x50001}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomFixture, DoubleLogonOnOneEntryIsRefused) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    transport.messages.clear();
    const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, 0, "");
    // Entry 0 already has its user from the first logon, so a second one is refused without an
    // answer.
    EXPECT_FALSE(ReadRecord(MAIN_LOGON, SUB_GR_LOGON_USERID, logon));
    EXPECT_TRUE(transport.messages.empty());
    // The player and the two robots, as before: the refused logon has added no user.
    EXPECT_EQ(frame->GetServerUserManager().GetOnLineCount(), 3);
    EXPECT_FALSE(Read(MAIN_LOGON, 3, &logon, sizeof(logon)));  // other logon subs
}

TEST_F(RoomFixture, AutomaticSeatPutsThePlayerAtZeroAndRobotsAtOneAndTwo) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    // The walk over the seatings starts at message 0, so the logon messages have to go first.
    transport.messages.clear();
    ASSERT_TRUE(AutoSit());

    ASSERT_NE(Chair(0), nullptr);
    EXPECT_EQ(Chair(0)->GetUserID(), 100u);
    ASSERT_NE(Chair(1), nullptr);
    EXPECT_EQ(Chair(1)->GetUserID(), 101u);
    ASSERT_NE(Chair(2), nullptr);
    EXPECT_EQ(Chair(2)->GetUserID(), 102u);
    EXPECT_STREQ(Chair(1)->GetAccounts(), "robot1");
    EXPECT_STREQ(Chair(2)->GetAccounts(), "robot2");

    // Three seatings, each in the seating order, each closed by the sat-down notice.
    const auto& m = transport.messages;
    // Start of the seating being collected. It moves past each sat-down notice, so the segments
    // follow one another without gap or overlap.
    size_t from = 0;
    std::vector<uint32_t> sat;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i].main != MAIN_USER || m[i].sub != SUB_GR_USER_FIRST_SIT) continue;
        // The end is exclusive, so i + 1 takes in the closing notice itself.
        const auto segment = CommandsOf(m, from, i + 1);
        EXPECT_TRUE(room::FollowsOrder(room::SEATING_ORDER, segment)) << "seating " << sat.size();
        ASSERT_EQ(m[i].data.size(), 4u);
        sat.push_back(V(m[i].As<CMD_GR_UserFirstSitTable>().dwUserID));
        from = i + 1;
    }
    // The player is seated first, then the robots in the order of their chairs.
    EXPECT_EQ(sat, (std::vector<uint32_t>{100, 101, 102}));
    // If `from` has reached the end, no message follows the last notice and every message belongs
    // to one of the seatings.
    EXPECT_EQ(from, m.size());

    // Record sizes: status 9, table status 4, user records with their names.
    for (const Message& msg : m) {
        if (msg.main == MAIN_USER && msg.sub == SUB_GR_USER_STATUS) {
            EXPECT_EQ(msg.data.size(), 9u);
        }
        if (msg.main == MAIN_TABLE_STATUS) {
            EXPECT_EQ(msg.data.size(), 4u);
        }
        if (msg.main == MAIN_USER && msg.sub == SUB_GR_USER_COME) {
            room::tagUserRecordView view{};
            ASSERT_TRUE(room::ReadUserRecord(msg.data.data(), msg.data.size(), view));
            // A fixed part of 146 bytes, 4 bytes before the name, then the name with its
            // terminating zero. For "robot1" that is 146 + 4 + 6 + 1 = 157.
            EXPECT_EQ(msg.data.size(), 146u + 4u + std::strlen(view.szName) + 1u);
        }
    }
    // The robots asked for the game information and got their scene.
    ASSERT_NE(Sink(), nullptr);
    // Only chairs 1 and 2 appear: the player at chair 0 has not asked for the game information
    // here, so no scene was sent there.
    std::vector<uint16_t> scenes;
    for (const auto& call : Sink()->Of("scene")) scenes.push_back(call.chair);
    EXPECT_EQ(scenes, (std::vector<uint16_t>{1, 2}));
}

TEST_F(RoomFixture, StatusAndScoreRecordsReachThePlayerInOrder) {
    StartAndSeat();
    Advance(1.5f);  // the robots ready
    // The robots are ready by now, so the player's ready is the last one needed and starts the
    // game. Clearing just before it leaves the start messages at the front of the list.
    transport.messages.clear();
    ASSERT_TRUE(ReadyHuman());
    // Start: table status, then each chair's status (playing).
    const auto commands = transport.Commands();
    // One table status and three user statuses are the least a start can send. Stopping here also
    // protects the access to the first message below.
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(commands[0], (room::tagRoomCommand{MAIN_TABLE_STATUS, SUB_GR_TABLE_STATUS}));
    std::vector<uint32_t> order;
    for (const Message& m : transport.Of(MAIN_USER, SUB_GR_USER_STATUS)) {
        const auto status = m.As<CMD_GR_UserStatus>();
        EXPECT_EQ(V(status.cbUserStatus), USER_PLAYING);
        order.push_back(V(status.dwUserID));
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_EQ(V(transport.messages[0].As<CMD_GR_TableStatus>().bPlayStatus), 1);

    transport.messages.clear();
    // A win of 40 for chair 1 while the game runs. One score record must go out to the player,
    // though the score belongs to a robot.
    ASSERT_TRUE(Sink()->table->WriteUserScore(1, 40, 0, SCORE_KIND_WIN, 40, -1));
    const auto scores = transport.Of(MAIN_USER, SUB_GR_USER_SCORE);
    ASSERT_EQ(scores.size(), 1u);
    ASSERT_EQ(scores[0].data.size(), 56u);
    const auto score = scores[0].As<CMD_GR_UserScore>();
    EXPECT_EQ(V(score.dwUserID), 101u);
    // The record holds the full score after the win and not the change of 40.
    EXPECT_EQ(V(score.UserScore.lScore), Chair(1)->GetScore(true));
    EXPECT_EQ(V(score.UserScore.lWinCount), 1);
}

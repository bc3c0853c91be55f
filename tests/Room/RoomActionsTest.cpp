// Stand-up, re-seat, gifts, props, timer routing, bind bounds and start failure.

#include <ostream>

#include "RoomFixture.h"

using room_doubles::Message;

namespace {

// Returns a copy, because a field of a packed record may be misaligned and cannot be bound to the
// references gtest takes.
template <class T>
T V(const T value) {
    return value;
}

// Joins text and type into one string, for example "closing|2", so that one comparison covers
// both. An unreadable body gives "<bad>", which then shows up in the failure output.
std::string TextOf(const Message& m) {
    CMD_GR_Message message{};
    if (!room::ReadMessage(m.data.data(), m.data.size(), message)) return "<bad>";
    return std::string(message.szContent) + "|" + std::to_string(V(message.wMessageType));
}

}  // namespace

TEST_F(RoomFixture, StandUpDuringPlayIsRefusedWithTheTableNumber) {
    StartGame();
    transport.messages.clear();
    // The read succeeds although the request is turned down: the refusal goes to the player as a
    // message, while false is kept for requests that are not accepted at all.
    EXPECT_TRUE(Read(MAIN_USER, SUB_GR_USER_STANDUP_REQ));
    const auto texts = transport.Of(MAIN_SYSTEM, SUB_GR_MESSAGE);
    ASSERT_EQ(texts.size(), 1u);
    // Tables count from 0 inside the room but from 1 in the text, so table 0 is shown as 1.
    EXPECT_EQ(TextOf(texts[0]), "您正在的 [ 1 ] 号游戏桌游戏，暂时不能离开位置！|2");
    EXPECT_EQ(transport.messages.size(), 1u);
    EXPECT_EQ(Chair(0), User(100));
    EXPECT_TRUE(frame->GetTableFrame()->IsGameStarted());
}

TEST_F(RoomFixture, StandUpWhenIdleLeavesTheChair) {
    StartAndSeat();
    EXPECT_TRUE(Read(MAIN_USER, SUB_GR_USER_STANDUP_REQ));
    EXPECT_EQ(Chair(0), nullptr);
    // Standing up leaves the user logged on: it is still found by its id, only without a chair.
    EXPECT_EQ(User(100)->GetUserStatus(), USER_FREE);
    EXPECT_TRUE(Read(MAIN_USER, SUB_GR_USER_STANDUP_REQ));  // not at a table: ignored
}

TEST_F(RoomFixture, AutomaticSeatDuringOwnGameIsRefused) {
    StartGame();
    transport.messages.clear();
    // As with standing up, the refusal is an answer and not a failed read. Here it travels as a
    // sit-failed record and not as a system message.
    EXPECT_TRUE(AutoSit());
    const auto failed = transport.Of(MAIN_USER, SUB_GR_SIT_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    char text[300] = {};
    ASSERT_TRUE(
        room::ReadSitFailed(failed[0].data.data(), failed[0].data.size(), text, sizeof(text)));
    EXPECT_STREQ(text, "你正在游戏中，暂时不能离开位置！");
    EXPECT_TRUE(frame->GetTableFrame()->IsGameStarted());
}

TEST_F(RoomFixture, ReSeatDismissesARunningGameAndRenamesTheRobots) {
    StartGame();
    // Copied into strings, because the names behind the pointers are expected to change with the
    // new seating.
    const std::string before1 = Chair(1)->GetAccounts();
    const std::string before2 = Chair(2)->GetAccounts();
    // The game still runs, but the table game now reports that the player is not playing. That
    // lets the seat request through, where it is refused in AutomaticSeatDuringOwnGameIsRefused.
    Sink()->playing = false;  // the player may leave this game
    Sink()->calls.clear();
    ASSERT_TRUE(AutoSit());

    const auto ends = Sink()->Of("end");
    ASSERT_FALSE(ends.empty());
    // The running game is ended as dismissed before anyone is seated again.
    EXPECT_EQ(ends[0].value, GER_DISMISS);
    EXPECT_FALSE(frame->GetTableFrame()->IsGameStarted());
    for (uint16_t chair = 0; chair < 3; ++chair) {
        ASSERT_NE(Chair(chair), nullptr) << chair;
        // The same three users return to the same chairs, so only the names tell the new round of
        // robots from the old one.
        EXPECT_EQ(Chair(chair)->GetUserID(), 100u + chair);
        EXPECT_EQ(Chair(chair)->GetUserStatus(), USER_SEATED);
    }
    // The left side is a std::string, so this compares the characters and not the addresses.
    EXPECT_NE(before1, Chair(1)->GetAccounts());
    EXPECT_NE(before2, Chair(2)->GetAccounts());
}

TEST_F(RoomFixture, SitRequestsAreBoundedAndChecked) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    CMD_GR_UserSitReq request{};
    const struct {
        const char* name;
        uint16_t table, chair;
        // Bytes added to the correct size, which gives a length that does not fit the password
        // length stated in the body.
        uint16_t extraSize;
        bool result;
        bool seated;
    } cases[] = {
        {"table_out_of_range", 1, 0, 0, false, false},
        {"chair_out_of_range", 0, 3, 0, false, false},
        {"size_not_five_plus_length", 0, 0, 1, false, false},
        {"chair_none_refused", 0, INVALID_CHAIR, 0, false, false},
        {"chair_two", 0, 2, 0, true, true},
    };
    for (const auto& c : cases) {
        // The body is built anew for each case, so no case sees what an earlier one left in it.
        // The case that succeeds stands last, because it seats the player.
        const uint16_t size = room::BuildSitRequest(request, c.table, c.chair, "");
        EXPECT_EQ(Read(MAIN_USER, SUB_GR_USER_SIT_REQ, &request, size + c.extraSize), c.result)
            << c.name;
        // User(100) exists throughout, so an empty chair cannot count as equal to it.
        EXPECT_EQ(Chair(2) == User(100), c.seated) << c.name;
    }
    EXPECT_FALSE(Read(MAIN_USER, 77));
    EXPECT_FALSE(Read(MAIN_USER, SUB_GR_USER_SIT_REQ, nullptr, 0, 9));  // no user on socket 9
}

TEST_F(RoomFixture, UserRuleIsStoredFromExactlyFiftyEightBytes) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    // Two bytes longer than the accepted 58, so the call that passes 59 still stays within the
    // array.
    uint8_t body[60] = {};
    body[0] = 7;
    body[1] = 1;
    // Fills the text from offset 25 to the end of the array without a terminator. The accepted
    // body leaves 58 - 25 = 33 bytes for it.
    std::memset(body + 25, 'x', 35);  // unterminated text
    EXPECT_FALSE(Read(MAIN_USER, SUB_GR_USER_RULE, body, 57));
    EXPECT_FALSE(Read(MAIN_USER, SUB_GR_USER_RULE, body, 59));
    EXPECT_TRUE(Read(MAIN_USER, SUB_GR_USER_RULE, body, 58));
    const tagUserRule* rule = User(100)->GetUserRule();
    EXPECT_EQ(rule->cbRuleMode, 7);
    // Of the 33 text bytes 32 are kept as characters and the last place holds the terminator, so
    // the stored text ends even though the one received did not.
    EXPECT_EQ(std::strlen(rule->szRuleText), 32u);
}

TEST_F(RoomFixture, GiftsAreCheckedAndNotifiedToTheTable) {
    StartAndSeat();
    // A wrong gift id, count or size fails the read. A receiver who has gone is no such error: the
    // read succeeds, the sender gets a text, and the table gets no notice.
    const struct {
        const char* name;
        uint16_t size;
        uint16_t giftID, count;
        uint32_t receiver;
        bool result;
        const char* reply;  // the game message the sender gets, or null
        bool notice;
    } cases[] = {
        {"gift_100_refused", 9, 100, 1, 101, false, nullptr, false},
        {"count_0_refused", 9, 169, 0, 101, false, nullptr, false},
        {"short_body_refused", 8, 169, 1, 101, false, nullptr, false},
        {"receiver_gone", 9, 138, 1, 999, true, "对方已经离开，赠送失败！|3", false},
        {"flower_to_robot", 9, 169, 2, 101, true, nullptr, true},
    };
    for (const auto& c : cases) {
        // Each case looks only at its own messages.
        transport.messages.clear();
        const CMD_GF_SendGift gift{1, c.giftID, c.count, c.receiver};
        EXPECT_EQ(Read(MAIN_PRESENT, SUB_GF_SEND_GIFT, &gift, c.size), c.result) << c.name;
        const auto texts = transport.Of(MAIN_FRAME, SUB_GF_MESSAGE);
        if (c.reply != nullptr) {
            ASSERT_EQ(texts.size(), 1u) << c.name;
            EXPECT_EQ(TextOf(texts[0]), c.reply) << c.name;
        } else {
            EXPECT_TRUE(texts.empty()) << c.name;
        }
        const auto notices = transport.Of(MAIN_PRESENT, SUB_GF_SEND_GIFT);
        // An assertion, because the notice is read by index below. A refused gift must not reach
        // the table at all.
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << c.name;
        if (c.notice) {
            ASSERT_EQ(notices[0].data.size(), 13u);
            const auto notify = notices[0].As<CMD_GF_GiftNotify>();
            // The request carries no sender. The room adds it from the connection, here the player
            // with id 100.
            EXPECT_EQ(V(notify.dwSendUserID), 100u);
            EXPECT_EQ(V(notify.dwRcvUserID), 101u);
            EXPECT_EQ(V(notify.wGiftID), 169);
            EXPECT_EQ(V(notify.wCount), 2);
        }
    }
}

struct PropCase {
    const char* name;
    uint16_t serviceType;
    bool playing;
    int64_t lastScore;
    uint32_t prop;
    // Signed so that -1 can stand for no answer. An answered prop gives 0 when it took effect and
    // 1 when it did not.
    int expectedResult;  // -1: no result sent
    int64_t expectedGold;
};
// Cases print as their name, not as a byte dump, in test lists and failures.
void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.name;
}

class Props : public RoomFixture, public ::testing::WithParamInterface<PropCase> {};

TEST_P(Props, AnswerWithTheirResult) {
    const PropCase& c = GetParam();
    // Set before the room is started with it; the refund depends on this type.
    option.wServiceType = c.serviceType;
    if (c.playing) {
        StartGame();
    } else {
        StartAndSeat();
    }
    IServerUserItem* const user = User(100);
    // Written straight into the user, so a loss is there without a hand being played.
    user->SetLastScore(c.lastScore);
    transport.messages.clear();
    const CMD_GF_UseProp prop{c.prop, 1};
    // The read succeeds in each case. Whether the prop worked is told only by the result record.
    EXPECT_TRUE(ReadRecord(MAIN_PRESENT, SUB_GF_USE_PROP, prop));
    const auto results = transport.Of(MAIN_PRESENT, SUB_GF_USE_PROP_RESULT);
    if (c.expectedResult < 0) {
        EXPECT_TRUE(results.empty());
    } else {
        ASSERT_EQ(results.size(), 1u);
        ASSERT_EQ(results[0].data.size(), 9u);
        const auto result = results[0].As<CMD_GF_UsePropResult>();
        EXPECT_EQ(V(result.cbResult), c.expectedResult);
        EXPECT_EQ(V(result.dwPropID), c.prop);
    }
    EXPECT_EQ(user->GetGold(), c.expectedGold);
}

// The refund needs both service type 2 and a loss: a last score of -50 pays back 50 gold. The same
// loss in type 1 pays nothing, nor does a last score of 10 in type 2. While a game runs the table
// is asked, and here it takes neither prop.
INSTANTIATE_TEST_SUITE_P(
    Cases, Props,
    ::testing::Values(PropCase{"card_counter_not_playing", 1, false, 0, 600, 1, 0},
                      PropCase{"stop_loss_offline_room", 1, false, -50, 293, 1, 0},
                      PropCase{"stop_loss_without_loss", 2, false, 10, 293, 1, 0},
                      PropCase{"stop_loss_refunds", 2, false, -50, 293, 0, 50},
                      PropCase{"table_prop_not_taken", 1, true, 0, 5, 1, 0},
                      PropCase{"card_counter_playing_not_taken", 1, true, 0, 600, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoomFixture, StopLossRefundIsNotRepeated) {
    option.wServiceType = SERVICE_TYPE_GOLD;
    StartAndSeat();
    IServerUserItem* const user = User(100);
    user->SetLastScore(-50);
    const CMD_GF_UseProp prop{PROP_STOP_LOSS, 1};
    ASSERT_TRUE(ReadRecord(MAIN_PRESENT, SUB_GF_USE_PROP, prop));
    EXPECT_EQ(user->GetGold(), 50);
    // The refund sets the last score to 0. That is what stops the second use: it finds no loss,
    // answers 1 and leaves the gold at 50.
    EXPECT_EQ(user->GetLastScore(), 0);
    transport.messages.clear();
    ASSERT_TRUE(ReadRecord(MAIN_PRESENT, SUB_GF_USE_PROP, prop));
    EXPECT_EQ(user->GetGold(), 50);
    const auto results = transport.Of(MAIN_PRESENT, SUB_GF_USE_PROP_RESULT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(V(results[0].As<CMD_GF_UsePropResult>().cbResult), 1);
}

TEST_F(RoomFixture, PropBodiesAreChecked) {
    StartAndSeat();
    // Each record has one bad field: prop 0 with a valid count, and a known prop with count 0.
    // Both fail the read, so no result record is involved.
    const CMD_GF_UseProp zero{0, 1};
    const CMD_GF_UseProp none{600, 0};
    EXPECT_FALSE(Read(MAIN_PRESENT, SUB_GF_USE_PROP, &zero, 7));
    EXPECT_FALSE(ReadRecord(MAIN_PRESENT, SUB_GF_USE_PROP, zero));
    EXPECT_FALSE(ReadRecord(MAIN_PRESENT, SUB_GF_USE_PROP, none));
    EXPECT_FALSE(Read(MAIN_PRESENT, 999));
}

TEST_F(RoomFixture, TimerIdsAreRoutedByTheirRange) {
    StartAndSeat();
    // Table timers start at 200, and the table sees the id without that base: 225 arrives as 25
    // and 200 as 0. The ids below 200, and 350 and 500 above, belong to no table timer and are
    // answered with false.
    const struct {
        uint32_t id;
        bool result;
        int tableTimer;  // -1: the table is not reached
    } cases[] = {{225, true, 25},  {200, true, 0},   {230, true, 30},  {350, false, -1},
                 {500, false, -1}, {150, false, -1}, {101, false, -1}, {99, false, -1}};
    for (const auto& c : cases) {
        Sink()->calls.clear();
        EXPECT_EQ(frame->OnTimer(c.id, 77, 0.5f), c.result) << c.id;
        const auto timers = Sink()->Of("timer");
        if (c.tableTimer < 0) {
            EXPECT_TRUE(timers.empty()) << c.id;
        } else {
            ASSERT_EQ(timers.size(), 1u) << c.id;
            EXPECT_EQ(timers[0].value, static_cast<uint32_t>(c.tableTimer)) << c.id;
            uint32_t param = 0;
            // The parameter is kept in the first four bytes of the recorded call and has to arrive
            // unchanged.
            std::memcpy(&param, timers[0].data.data(), 4);
            EXPECT_EQ(param, 77u);
        }
    }
}

TEST_F(RoomFixture, TableTimersComposeTheirTransportIds) {
    StartAndSeat();
    // The transport id is 200 plus the timer id for table 0, so 25 becomes 225. This is the
    // reverse of the routing in OnTimer.
    EXPECT_TRUE(frame->SetTableTimer(0, 25, 1000, 1, 3));
    EXPECT_TRUE(transport.HasTimer(225));
    // Set through the table itself, the timer takes the same path: 4 becomes 204.
    EXPECT_TRUE(Sink()->table->SetGameTimer(4, 500, 1, 0));
    EXPECT_TRUE(transport.HasTimer(204));
    // Only table 0 exists, so table 1 is refused. The next call is refused for its timer id, which
    // is beyond the range of a table.
    EXPECT_FALSE(frame->SetTableTimer(1, 25, 1000, 1, 3));
    EXPECT_FALSE(frame->SetTableTimer(0, 300, 1000, 1, 3));
    EXPECT_TRUE(frame->KillTableTimer(0, 25));
    EXPECT_FALSE(transport.HasTimer(225));
    EXPECT_FALSE(frame->KillTableTimer(1, 4));
    // A fired table timer reaches the game once.
    Sink()->calls.clear();
    // The timer was set to 500 ms with one repeat, so half a second fires it once and the
    // transport then drops it.
    Advance(0.5f);
    ASSERT_EQ(Sink()->Of("timer").size(), 1u);
    EXPECT_EQ(Sink()->Of("timer")[0].value, 4u);
    EXPECT_FALSE(transport.HasTimer(204));
}

TEST_F(RoomFixture, OnlyBindIndexesWithAnEntryBind) {
    ASSERT_TRUE(Start());
    // A plain number reaches only the player's entry 0. Indexes 1 and 2 belong to robots, so 1
    // without a round is refused, (1 << 16) | 1 binds, and the same index with round 2 does not.
    // Index 3 has no entry in either form, and 256 and 0xFFFF lie beyond the entries.
    const struct {
        uint32_t socket;
        bool result;
    } cases[] = {{0, true},
                 {1, false},
                 {3, false},
                 {256, false},
                 {0xFFFF, false},
                 {(2u << 16) | 1, false},
                 {(1u << 16) | 1, true},
                 {(1u << 16) | 3, false}};
    for (const auto& c : cases) EXPECT_EQ(frame->OnBind(0, c.socket), c.result) << c.socket;
    EXPECT_EQ(frame->GetBindParameter(3), nullptr);
    EXPECT_EQ(frame->GetBindParameter(256), nullptr);
    EXPECT_NE(frame->GetBindParameter(2), nullptr);
}

TEST_F(RoomFixture, StartFailsWhenTheTableCannotBeInitialised) {
    // Makes the next table game refuse its initialisation. The flag is static because the object
    // does not exist yet; Start creates it.
    room_doubles::RoomTableSink::nextInitResult = false;
    EXPECT_FALSE(Start());
    // A failed start leaves no table and no robots behind, and binding, logon and timers are
    // refused instead of reaching a missing table.
    EXPECT_EQ(frame->GetTableFrame(), nullptr);
    EXPECT_EQ(frame->GetAndroidUserManager().GetCreatedCount(), 0);
    EXPECT_FALSE(frame->OnBind(0, 0));
    EXPECT_FALSE(LogonHuman());
    EXPECT_FALSE(frame->OnTimer(225, 0, 0.1f));
}

TEST_F(RoomFixture, StartFailsWithoutATransportOrATableGame) {
    EXPECT_FALSE(frame->OnStart(nullptr));
    // Hooks are cleared so that no table game can be created, while the transport is valid this
    // time.
    game_module::SetHooks({});
    EXPECT_FALSE(Start());
}

TEST_F(RoomFixture, StopReturnsEveryUserAndRobotAndKillsTimers) {
    StartGame();
    // Stopped in the middle of a game, the hardest moment: users at the table could otherwise be
    // kept as dropped, which is why the off-line count is checked too.
    ASSERT_TRUE(frame->OnStop(&transport));
    EXPECT_TRUE(transport.timers.empty());
    EXPECT_EQ(frame->GetServerUserManager().GetOnLineCount(), 0);
    EXPECT_EQ(frame->GetServerUserManager().GetOffLineCount(), 0);
    EXPECT_EQ(frame->GetAndroidUserManager().GetCreatedCount(), 0);
    // Started again, the room works as new.
    transport.messages.clear();
    // The same frame is started again. A new logon gets id 100 and status free, so nothing of the
    // interrupted game clings to it.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(LogonHuman());
    EXPECT_EQ(User(100)->GetUserStatus(), USER_FREE);
}

TEST_F(RoomFixture, PlayerDroppingDuringPlayIsKeptAndReconnects) {
    StartGame();
    // The connection closes during play, so the user moves to the off-line list and keeps chair 0
    // instead of being deleted.
    ASSERT_TRUE(frame->OnShut(0, 0, 0));
    IServerUserItem* const user = frame->GetServerUserManager().SearchOffLineUser(100);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetUserStatus(), USER_DROPPED);
    EXPECT_EQ(Chair(0), user);
    transport.messages.clear();
    // Here the id sent by the client matters: it finds the dropped user. For a new user it is
    // ignored.
    ASSERT_TRUE(LogonHuman(100));
    // The same object is back among the on-line users, so its chair and score need not be
    // restored.
    EXPECT_EQ(frame->GetServerUserManager().SearchOnLineUser(100), user);
    EXPECT_EQ(user->GetUserStatus(), USER_PLAYING);
    EXPECT_FALSE(user->IsAndroidUser());
    // The logon sequence carries the records of the others at the table.
    const auto commands = transport.Commands();
    // The player's own record and those of the two robots at the table.
    EXPECT_EQ(transport.Of(MAIN_USER, SUB_GR_USER_COME).size(), 3u);
    EXPECT_EQ(commands.front(), (room::tagRoomCommand{MAIN_LOGON, SUB_GR_LOGON_SUCCESS}));
}

TEST_F(RoomFixture, PlayerLeavingWhenIdleIsDeleted) {
    StartAndSeat();
    ASSERT_TRUE(frame->OnShut(0, 0, 0));
    // With no game running there is nothing to come back to, so the user, the chair and the
    // entry's link to the user all go at once. Compare
    // PlayerDroppingDuringPlayIsKeptAndReconnects.
    EXPECT_EQ(User(100), nullptr);
    EXPECT_EQ(Chair(0), nullptr);
    EXPECT_EQ(frame->GetServerUserItem(0), nullptr);
}

TEST_F(RoomFixture, GameAndFrameMessagesNeedALoggedOnUser) {
    ASSERT_TRUE(Start());
    // Before the logon the entry has no user, which makes the read fail. After it the same message
    // is accepted but goes nowhere until the player sits at a table.
    EXPECT_FALSE(Read(MAIN_GAME, 2));
    ASSERT_TRUE(LogonHuman());
    EXPECT_TRUE(Read(MAIN_GAME, 2));   // not at a table: ignored
    EXPECT_TRUE(Read(MAIN_FRAME, 1));  // the same
    EXPECT_FALSE(Read(55, 1));
    ASSERT_TRUE(AutoSit());
    const uint8_t body[3] = {1, 2, 3};
    Sink()->calls.clear();
    EXPECT_TRUE(Read(MAIN_GAME, 2, body, 3));
    ASSERT_EQ(Sink()->Of("game").size(), 1u);
    // The game gets the user found through the connection, not one named in the message.
    EXPECT_EQ(Sink()->Of("game")[0].user, User(100));
    // A null body with a size of 3 is refused even for a seated player.
    EXPECT_FALSE(Read(MAIN_GAME, 2, nullptr, 3));
}

/*
 * Drives a table with three chairs through seating, readiness, games, leaving, messages, timers
 * and revenue. Tests act on the table or feed it client messages, then look at two recorders:
 * service for what the table sends out, and sink for what it asks of the game. Both keep earlier
 * calls, so a test that counts the calls of one step clears them first. Room options and
 * attributes are shared with the table and may be changed while it runs, except for the score
 * limit applied on sitting down, which is read at initialisation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TableFixture.h"

namespace {

// Main command numbers under which the service records outgoing data: frame messages such as chat
// and notices, game data, and user status.
constexpr uint16_t kMainFrame = 101;
constexpr uint16_t kMainGame = 100;
constexpr uint16_t kMainUser = 2;

// Builds a chat message: a 14-byte header with the length at offset 0, the sender at 6 and the
// target at 10, then the text. The length counts the terminator, so "a" gives length 2 and 16
// bytes. A lengthField of 0 or more replaces the true length, and terminate set to false leaves
// out the closing zero byte.
std::vector<uint8_t> ChatRecord(const std::string& text, uint32_t sender, uint32_t target,
                                int lengthField = -1, bool terminate = true) {
    const uint16_t length = static_cast<uint16_t>(text.size() + (terminate ? 1 : 0));
    const uint16_t field = lengthField >= 0 ? static_cast<uint16_t>(lengthField) : length;
    // Filled with zeros, so the byte after the text already is the terminator when one is counted
    // in.
    std::vector<uint8_t> record(14 + length, 0);
    std::memcpy(record.data(), &field, 2);
    std::memcpy(record.data() + 6, &sender, 4);
    std::memcpy(record.data() + 10, &target, 4);
    std::memcpy(record.data() + 14, text.data(), text.size());
    return record;
}

uint32_t U32At(const std::vector<uint8_t>& data, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, data.data() + offset, 4);
    return value;
}

using TableFrame = TableFixture;

// The start mode sets how many chairs, and which ones, must be taken. In full and two mode a
// single seated user who is not ready holds the start back.
TEST_F(TableFrame, StartModesDecideWhenTheTableStarts) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<uint16_t> chairs;  // seated chairs
        int readyCount;                // the first n of them are ready
        bool starts;
    };
    const Case cases[] = {
        {"full: all three ready", START_WHEN_FULL, {0, 1, 2}, 3, true},
        {"full: one not ready holds the start", START_WHEN_FULL, {0, 1, 2}, 2, false},
        {"full: a free chair holds the start", START_WHEN_FULL, {0, 1}, 2, false},
        {"two: two seated and ready", START_WHEN_TWO, {0, 2}, 2, true},
        {"two: one seated is not enough", START_WHEN_TWO, {1}, 1, false},
        {"two: one of two not ready", START_WHEN_TWO, {0, 1}, 1, false},
        {"paired: odd count refused", START_WHEN_PAIRED, {0}, 1, false},
        {"paired: two unpaired chairs of three", START_WHEN_PAIRED, {0, 2}, 2, false},
        {"paired: two paired chairs (0 and 1)", START_WHEN_PAIRED, {0, 1}, 2, true},
        {"by game: never by the table", START_BY_GAME, {0, 1, 2}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an unused table, so the fixture is rebuilt inside the test; the start
        // mode has to be set after that.
        TearDown();
        SetUp();
        sink->startMode = c.mode;
        std::vector<IServerUserItem*> users_;
        for (const uint16_t chair : c.chairs) {
            IServerUserItem* user = Logon(chair);
            ASSERT_TRUE(table->PerformSitDownAction(chair, user, nullptr));
            users_.push_back(user);
        }
        for (int i = 0; i < c.readyCount; ++i) EXPECT_TRUE(Ready(users_[i]));
        EXPECT_EQ(sink->Of("start").size(), c.starts ? 1u : 0u);
        EXPECT_EQ(table->IsGameStarted(), c.starts);
        for (int i = 0; i < static_cast<int>(users_.size()); ++i) {
            // After a start all are playing. Without one, only the users who readied have moved on
            // from seated; in by-game mode all three stay ready.
            const uint8_t expected =
                c.starts ? USER_PLAYING : (i < c.readyCount ? USER_READY : USER_SEATED);
            EXPECT_EQ(users_[i]->GetUserStatus(), expected) << "user " << i;
        }
    }
}

TEST_F(TableFrame, ThirdReadyStartsTheGameAndAnnouncesIt) {
    SeatThree();
    Ready(seated[0]);
    Ready(seated[1]);
    EXPECT_TRUE(sink->Of("start").empty());
    service.calls.clear();
    Ready(seated[2]);
    ASSERT_EQ(sink->Of("start").size(), 1u);
    EXPECT_TRUE(table->IsGameStarted());
    EXPECT_EQ(table->GetGameCount(), 1);
    EXPECT_EQ(service.Of("table").size(), 1u);
    // Exactly three status messages, all playing: the user whose ready starts the game is not
    // announced as ready first.
    ASSERT_EQ(service.Of("status").size(), 3u);
    for (const auto& call : service.Of("status")) EXPECT_EQ(call.a, USER_PLAYING);
}

TEST_F(TableFrame, SitDownSendsTheSeatingSequence) {
    IServerUserItem* user = Logon(0);
    ASSERT_TRUE(table->PerformSitDownAction(1, user, nullptr));
    // The order of these four calls is part of the check, and the batch message carries one 4-byte
    // user ID.
    ASSERT_EQ(service.calls.size(), 4u);
    EXPECT_EQ(service.calls[0].what, "tableuser");
    EXPECT_EQ(service.calls[0].a, 0xFFFFFFFFu);
    EXPECT_EQ(service.calls[1].what, "table");
    EXPECT_EQ(service.calls[2].what, "status");
    EXPECT_EQ(service.calls[2].a, USER_SEATED);
    EXPECT_EQ(service.calls[3].what, "batch");
    EXPECT_EQ(service.calls[3].main, kMainUser);
    EXPECT_EQ(service.calls[3].sub, 113);
    ASSERT_EQ(service.calls[3].data.size(), 4u);
    EXPECT_EQ(U32At(service.calls[3].data, 0), 100u);
    EXPECT_EQ(user->GetTableID(), 0);
    EXPECT_EQ(user->GetChairID(), 1);
    EXPECT_EQ(table->GetSitUserCount(), 1);
    EXPECT_EQ(sink->Of("sitdown").size(), 1u);

    // A taken chair or a user already seated is refused.
    EXPECT_FALSE(table->PerformSitDownAction(1, Logon(1), nullptr));
    EXPECT_FALSE(table->PerformSitDownAction(2, user, nullptr));
    EXPECT_FALSE(table->PerformSitDownAction(3, Logon(2), nullptr));
    EXPECT_EQ(table->GetSitUserCount(), 1);
}

TEST_F(TableFrame, SitDownHoldsBackScoreAboveTheLimit) {
    option.lRestrictScore = 1000;  // read at initialisation
    // The limit is fixed at initialisation, so the fixture's table is replaced, and the class-wide
    // values are cleared before a new one reads the option.
    table->Release();
    CTableFrame::ResetConfig();
    table = new CTableFrame();
    ASSERT_TRUE(table->InitTableFrame(0, Parameter()));
    IServerUserItem* user = Logon(1, nullptr, 1500);
    ASSERT_TRUE(table->PerformSitDownAction(0, user, nullptr));
    EXPECT_EQ(user->GetScore(false), 1000);
    EXPECT_EQ(user->GetScore(true), 1500);
}

TEST_F(TableFrame, ReadyAfterAConcludedHandStandsTheUserUp) {
    SeatThree();
    ReadyAll();
    ASSERT_TRUE(table->IsGameStarted());
    ASSERT_TRUE(table->ConcludeGame(false));
    EXPECT_FALSE(table->IsGameStarted());
    for (IServerUserItem* user : seated) EXPECT_EQ(user->GetUserStatus(), USER_SEATED);
    EXPECT_EQ(sink->Of("reposit").size(), 1u);

    // Each next ready gives a fresh seat instead of a game.
    for (IServerUserItem* user : seated) {
        EXPECT_TRUE(Ready(user));
        EXPECT_EQ(user->GetUserStatus(), USER_FREE);
        EXPECT_EQ(user->GetTableID(), INVALID_TABLE);
    }
    EXPECT_EQ(sink->Of("start").size(), 1u);
    EXPECT_EQ(table->GetSitUserCount(), 0);

    // Sitting down again and readying starts the next game.
    for (uint16_t chair = 0; chair < 3; ++chair)
        ASSERT_TRUE(table->PerformSitDownAction(chair, seated[chair], nullptr));
    // Sitting down again clears what the concluded game left on the chairs, so these readies
    // count.
    ReadyAll();
    EXPECT_EQ(sink->Of("start").size(), 2u);
}

TEST_F(TableFrame, StandingUpFromARunningGameEndsItFirst) {
    SeatThree();
    ReadyAll();
    ASSERT_TRUE(table->IsGameStarted());
    EXPECT_TRUE(table->PerformStandUpAction(seated[1], true));
    const auto ends = sink->Of("end");
    ASSERT_EQ(ends.size(), 1u);
    // The game learns the reason, the chair and the user before the chair is cleared, so it can
    // still look up the one who leaves.
    EXPECT_EQ(ends[0].value, GER_USER_LEFT);
    EXPECT_EQ(ends[0].chair, 1);
    EXPECT_EQ(ends[0].user, seated[1]);
    EXPECT_EQ(ends[0].data[0], 1) << "the chair still held the user when the game ended";
    EXPECT_EQ(table->GetServerUserItem(1), nullptr);
    EXPECT_EQ(seated[1]->GetUserStatus(), USER_FREE);
    EXPECT_FALSE(table->IsGameStarted());

    // The others are told the user left (status 1, no table).
    const auto left = service.Of("data", kMainUser, 101);
    ASSERT_EQ(left.size(), 2u);
    for (const auto& call : left) {
        EXPECT_NE(call.user, seated[1]);
        ASSERT_EQ(call.data.size(), 9u);
        EXPECT_EQ(U32At(call.data, 0), seated[1]->GetUserID());
        EXPECT_EQ(call.data[8], USER_FREE);
    }
}

// Standing up someone who has no chair here counts as done: it returns true, sends nothing and
// keeps the three seated. Null is treated the same way.
TEST_F(TableFrame, StandUpOfAStrangerChangesNothing) {
    SeatThree();
    IServerUserItem* stranger = Logon(5);
    service.calls.clear();
    EXPECT_TRUE(table->PerformStandUpAction(stranger, true));
    EXPECT_TRUE(table->PerformStandUpAction(nullptr, true));
    EXPECT_TRUE(service.calls.empty());
    EXPECT_EQ(table->GetSitUserCount(), 3);
}

TEST_F(TableFrame, DroppedUsersLeaveWhenTheGameConcludes) {
    SeatThree();
    ReadyAll();
    // The table hears of the drop first and keeps the chair while the game runs; only then does
    // the manager move the user to its off-line list.
    ASSERT_TRUE(table->OnUserOffLine(2));
    ASSERT_TRUE(users.RegOffLineUserItem(seated[2]));  // the connection is gone
    ASSERT_TRUE(table->ConcludeGame(false));
    EXPECT_EQ(table->GetServerUserItem(2), nullptr);
    // On conclusion the table gives up the dropped user's chair and asks the service to delete the
    // user, while a connected user stays seated.
    const auto deleted = service.Of("delete");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].user, seated[2]);
    EXPECT_EQ(seated[0]->GetUserStatus(), USER_SEATED);
}

TEST_F(TableFrame, DismissEndsTheGameAndEmptiesTheTable) {
    SeatThree();
    ReadyAll();
    // Even with concludeOnEnd off, the dismissal has to leave no game running and no table flag
    // set.
    sink->concludeOnEnd = false;
    service.calls.clear();
    ASSERT_TRUE(table->DismissGame("散桌"));
    const auto ends = sink->Of("end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value, GER_DISMISS);
    EXPECT_EQ(ends[0].chair, INVALID_CHAIR);
    EXPECT_EQ(table->GetSitUserCount(), 0);
    EXPECT_FALSE(table->IsGameStarted());
    EXPECT_EQ(table->GetTableStatus(0xFFFF), 0);
    const auto notices = service.Of("data", kMainFrame, 300);
    ASSERT_EQ(notices.size(), 3u);
    uint16_t type = 0;
    std::memcpy(&type, notices[0].data.data(), 2);
    EXPECT_EQ(type, 0x1003);

    // A game that refuses to end keeps the table.
    SeatThree();
    ReadyAll();
    // A false result from the game stops the dismissal before any chair is cleared.
    sink->gameEndResult = false;
    EXPECT_FALSE(table->DismissGame(nullptr));
    EXPECT_EQ(table->GetSitUserCount(), 3);
}

TEST_F(TableFrame, ContinueGameOnlyWhileStarted) {
    SeatThree();
    EXPECT_FALSE(table->ContinueGame(true));
    ReadyAll();
    EXPECT_FALSE(table->StartGame(false));
    EXPECT_TRUE(table->ContinueGame(true));
    EXPECT_EQ(sink->Of("start").size(), 2u);
    EXPECT_TRUE(table->ContinueGame(false));
    EXPECT_EQ(sink->Of("start").size(), 2u);
    // The start and both continues each count as a game, 1 + 1 + 1 = 3, although continuing with
    // false does not call the game again.
    EXPECT_EQ(table->GetGameCount(), 3);
}

TEST_F(TableFrame, GameTimersAcceptIdsUpToThirty) {
    struct Case {
        uint32_t id;
        bool accepted;
    };
    // 30 is the highest ID taken and 31 the first refused; 0xFFFFFFFF guards against a signed
    // comparison, in which it would be -1 and pass.
    const Case cases[] = {{0, true}, {3, true}, {30, true}, {31, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        service.calls.clear();
        sink->calls.clear();
        // All three calls share the same range check, and a refused ID must reach neither the
        // service nor the game.
        EXPECT_EQ(table->SetGameTimer(c.id, 1500, 1, 77), c.accepted) << c.id;
        EXPECT_EQ(table->KillGameTimer(c.id), c.accepted) << c.id;
        EXPECT_EQ(table->OnEventTimer(c.id, 77), c.accepted) << c.id;
        if (c.accepted) {
            const auto set = service.Of("settimer");
            ASSERT_EQ(set.size(), 1u);
            EXPECT_EQ(set[0].a, c.id);
            EXPECT_EQ(set[0].b, 1500u);
            EXPECT_EQ(set[0].c, 1u);
            EXPECT_EQ(set[0].d, 77u);
            EXPECT_EQ(service.Of("killtimer").size(), 1u);
            ASSERT_EQ(sink->Of("timer").size(), 1u);
            EXPECT_EQ(sink->Of("timer")[0].value, c.id);
        } else {
            EXPECT_TRUE(service.calls.empty());
            EXPECT_TRUE(sink->calls.empty());
        }
    }
}

TEST_F(TableFrame, ChatIsBoundedTerminatedAndCarriesTheRealSender) {
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        bool accepted;
    };
    const std::string longest(511, 'x');
    // Sizes are header plus text plus terminator: 14 + 511 + 1 = 526 is the most accepted.
    // Thirteen bytes are less than a header, and "abcde" with its terminator has length 6, so a
    // field of 7 does not match.
    const Case cases[] = {
        {"one character", ChatRecord("a", 999, 0), true},
        {"longest text (526 bytes)", ChatRecord(longest, 999, 0), true},
        {"13 bytes", std::vector<uint8_t>(13, 0), false},
        {"length field says 7 for 20 bytes", ChatRecord("abcde", 999, 0, 7), false},
        {"length zero", ChatRecord("", 999, 0, 0, false), false},
        {"text without its terminator", ChatRecord("hello", 999, 0, -1, false), false},
        {"527 bytes", ChatRecord(std::string(512, 'y'), 999, 0), false},
    };
    SeatThree();
    for (const Case& c : cases) {
        service.calls.clear();
        const bool result = table->OnEventSocketFrame(
            200, c.record.data(), static_cast<uint16_t>(c.record.size()), seated[1]);
        EXPECT_EQ(result, c.accepted) << c.name;
        const auto relayed = service.Of("data", kMainFrame, 200);
        if (!c.accepted) {
            EXPECT_TRUE(relayed.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(relayed.size(), 3u) << c.name;
        for (const auto& call : relayed) {
            ASSERT_EQ(call.data.size(), c.record.size()) << c.name;
            // The sender field, sent in as 999, is overwritten with the ID of the user the message
            // came from; target and text after it pass unchanged.
            EXPECT_EQ(U32At(call.data, 6), seated[1]->GetUserID()) << c.name << ": forged sender";
            EXPECT_TRUE(std::equal(call.data.begin() + 10, call.data.end(), c.record.begin() + 10))
                << c.name;
        }
    }
}

TEST_F(TableFrame, FrameMessagesGoToTheGameFirst) {
    SeatThree();
    // A true result from the game ends the handling, so message 2 no longer changes the user's
    // status.
    sink->frameHandled = true;
    EXPECT_TRUE(table->OnEventSocketFrame(2, nullptr, 0, seated[0]));
    EXPECT_EQ(seated[0]->GetUserStatus(), USER_SEATED) << "the game handled it";
    // With the game declining, the table acts itself: 3 and 4 are accepted, 99 is unknown, and 1
    // is refused without a body.
    sink->frameHandled = false;
    EXPECT_TRUE(table->OnEventSocketFrame(3, nullptr, 0, seated[0]));
    EXPECT_TRUE(table->OnEventSocketFrame(4, nullptr, 0, seated[0]));
    EXPECT_FALSE(table->OnEventSocketFrame(99, nullptr, 0, seated[0]));
    EXPECT_FALSE(table->OnEventSocketFrame(1, nullptr, 0, seated[0])) << "empty info request";
}

TEST_F(TableFrame, GameInformationSendsStatusThenScene) {
    SeatThree();
    table->SetGameStatus(104);
    const uint8_t body = 0;
    service.calls.clear();
    EXPECT_TRUE(table->OnEventSocketFrame(1, &body, 1, seated[2]));
    // The answer goes only to the user who asked, and the game is told which chair the scene is
    // for.
    const auto status = service.Of("data", kMainFrame, 100);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].user, seated[2]);
    EXPECT_EQ(status[0].data, (std::vector<uint8_t>{104, 1}));
    const auto scenes = sink->Of("scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].chair, 2);
    EXPECT_EQ(scenes[0].value, 104u);

    EXPECT_FALSE(table->OnEventSocketFrame(1, &body, 1, Logon(7))) << "not at this table";
}

TEST_F(TableFrame, SendGameSceneMarksTheChair) {
    SeatThree();
    const uint8_t scene[8] = {1, 2, 3};
    EXPECT_TRUE(table->SendGameScene(seated[1], scene, sizeof(scene)));
    // Masked, because other flags may share the value; only the chair that was sent the scene gets
    // this one.
    EXPECT_EQ(table->GetTableUserStatus(1) & CHAIR_SCENE_SENT, CHAIR_SCENE_SENT);
    EXPECT_EQ(table->GetTableUserStatus(0) & CHAIR_SCENE_SENT, 0);
    const auto sent = service.Of("data", kMainFrame, 101);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data.size(), sizeof(scene));
}

TEST_F(TableFrame, OffLineNoticeReachesOnlyTheOthers) {
    SeatThree();
    ReadyAll();
    service.calls.clear();
    ASSERT_TRUE(table->OnUserOffLine(1));
    EXPECT_EQ(seated[1]->GetUserStatus(), USER_DROPPED);
    ASSERT_EQ(sink->Of("offline").size(), 1u);
    const auto notices = service.Of("data", kMainFrame, 300);
    ASSERT_EQ(notices.size(), 2u);
    const std::string expected = "[ user101 ] 断线了";
    for (const auto& call : notices) {
        EXPECT_NE(call.user, seated[1]);
        uint16_t type = 0, length = 0;
        std::memcpy(&type, call.data.data(), 2);
        // The notice is a type, a length and then the text at offset 4. The length counts bytes
        // with the terminator: 12 for the ASCII part, 9 for the three Chinese characters and 1 for
        // the zero, 22 in all.
        std::memcpy(&length, call.data.data() + 2, 2);
        EXPECT_EQ(type, 1);
        EXPECT_EQ(length, expected.size() + 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(call.data.data() + 4)), expected);
    }
    // A dropped user gets no game data.
    EXPECT_FALSE(table->SendTableData(1, 110));
    EXPECT_FALSE(table->SendUserData(seated[1], 110));

    ASSERT_TRUE(table->OnUserReConnect(1));
    EXPECT_EQ(seated[1]->GetUserStatus(), USER_PLAYING);
    EXPECT_EQ(sink->Of("reconnect").size(), 1u);
    EXPECT_FALSE(table->OnUserOffLine(3));
}

TEST_F(TableFrame, SendTableDataBounds) {
    SeatThree();
    table->PerformStandUpAction(seated[2], false);
    service.calls.clear();
    const uint8_t body[3] = {1, 2, 3};
    // INVALID_CHAIR addresses every seated user; chair 2 has just been emptied, so two copies go
    // out.
    EXPECT_TRUE(table->SendTableData(INVALID_CHAIR, 113, body, 3));
    EXPECT_EQ(service.Of("data", kMainGame, 113).size(), 2u);
    EXPECT_TRUE(table->SendTableData(0, 113, body, 3));
    EXPECT_FALSE(table->SendTableData(2, 113, body, 3)) << "empty chair";
    EXPECT_FALSE(table->SendTableData(3, 113, body, 3)) << "out of range";
    // Sending to onlookers succeeds even though nobody is watching this chair.
    EXPECT_TRUE(table->SendLookonData(0, 113, body, 3));
    EXPECT_EQ(table->EnumLookonUserItem(0), nullptr);
}

TEST_F(TableFrame, LongMessagesAreCut) {
    SeatThree();
    service.calls.clear();
    const std::string text(2000, 'm');
    EXPECT_TRUE(table->SendRoomMessage(seated[0], text.c_str(), 2));
    const auto sent = service.Of("data", 10, 100);
    ASSERT_EQ(sent.size(), 1u);
    // The text is cut to 1023 bytes and keeps its terminator behind a 4-byte header, 1028 bytes in
    // all.
    EXPECT_EQ(sent[0].data.size(), 4u + 1023u + 1u);
    EXPECT_EQ(sent[0].data.back(), 0);
    // A null user means the whole table, while a null text is refused.
    EXPECT_TRUE(table->SendGameMessage(nullptr, "hi", 2));
    EXPECT_EQ(service.Of("data", kMainFrame, 300).size(), 3u);
    EXPECT_FALSE(table->SendGameMessage(seated[0], nullptr, 2));

    // A text to the whole table reaches a dropped user as well; one to him alone does not.
    ASSERT_TRUE(seated[2]->SetUserStatus(USER_DROPPED));
    service.calls.clear();
    EXPECT_TRUE(table->SendRoomMessage(nullptr, "all", 2));
    EXPECT_EQ(service.Of("data", 10, 100).size(), 3u);
    EXPECT_FALSE(table->SendRoomMessage(seated[2], "one", 2));
    EXPECT_EQ(service.Of("data", 10, 100).size(), 3u);
}

TEST_F(TableFrame, SendFlowerChecksChairsGiftAndCount) {
    SeatThree();
    struct Case {
        const char* name;
        uint16_t from, to;
        uint32_t gift, count;
        bool toReceiverOnly;
        bool ok;
        size_t receivers;
    };
    // Of the three seated users only one is not a robot, so sending to every human also gives one
    // receiver. The count 70000 must be refused, since cut to 16 bits it would pass as 70000 -
    // 65536 = 4464.
    const Case cases[] = {
        {"to the receiver only", 1, 0, 169, 1, true, true, 1},
        {"to every human at the table", 1, 2, 138, 2, false, true, 1},
        {"unknown gift", 1, 0, 100, 1, true, false, 0},
        {"count zero", 1, 0, 138, 0, true, false, 0},
        {"count beyond 16 bits", 1, 0, 138, 70000, true, false, 0},
        {"sender out of range", 3, 0, 138, 1, true, false, 0},
    };
    for (const Case& c : cases) {
        service.calls.clear();
        EXPECT_EQ(table->SendFlower(c.from, c.to, c.gift, c.count, c.toReceiverOnly), c.ok)
            << c.name;
        const auto sent = service.Of("data", 102, 501);
        ASSERT_EQ(sent.size(), c.receivers) << c.name;
        if (c.receivers == 0) continue;
        ASSERT_EQ(sent[0].data.size(), 13u);
        EXPECT_EQ(sent[0].data[0], 1);
        // The sender ID is at offset 1 and the receiver ID at 5; the latter names the receiving
        // chair's user even when the message goes to somebody else.
        EXPECT_EQ(U32At(sent[0].data, 1), seated[c.from]->GetUserID());
        EXPECT_EQ(U32At(sent[0].data, 5), seated[c.to]->GetUserID());
        EXPECT_FALSE(sent[0].user->IsAndroidUser());
    }
    table->PerformStandUpAction(seated[2], false);
    EXPECT_FALSE(table->SendFlower(1, 2, 138, 1, true)) << "empty receiver chair";
}

TEST_F(TableFrame, RevenueFollowsServiceTypeAndRate) {
    struct Case {
        const char* name;
        uint16_t serviceType, rate, chair;
        int64_t score, revenue;
    };
    // The rate is in thousandths: 1000 * 50 / 1000 = 50. Either bit, 0x02 or 0x08, turns revenue
    // on; a positive amount below one is raised to one, and a loss costs nothing.
    const Case cases[] = {
        {"offline room pays none", 1, 50, 0, 1000, 0},
        {"gold room 5 percent", 0x02, 50, 0, 1000, 50},
        {"revenue bit alone", 0x08, 50, 1, 1000, 50},
        {"less than one rounds up to one", 0x0A, 1, 0, 10, 1},
        {"rate zero", 0x0A, 0, 0, 1000, 0},
        {"negative score", 0x0A, 50, 0, -1000, 0},
        {"chair out of range", 0x0A, 50, 3, 1000, 0},
        {"huge score does not overflow", 0x0A, 1000, 0, INT64_MAX,
         INT64_MAX / 1000 * 1000 + INT64_MAX % 1000},
    };
    for (const Case& c : cases) {
        option.wServiceType = c.serviceType;
        option.wRevenueRate = c.rate;
        // INT64_MAX times the rate would not fit in 64 bits, so the expected value splits the
        // score into thousands and remainder; at a rate of 1000 the revenue equals the score.
        EXPECT_EQ(table->CalculateRevenue(c.chair, c.score), c.revenue) << c.name;
    }
}

TEST_F(TableFrame, WriteUserScoreMeasuresPlayTimeAndReapliesTheLimit) {
    SeatThree();
    ReadyAll();
    base::Clock::AdvanceMs(42'000);
    option.lRestrictScore = 100;
    // A play time of -1 asks the table to measure it: 42000 ms on the manual clock since the start
    // make 42 seconds.
    ASSERT_TRUE(table->WriteUserScore(1, 150, 0, SCORE_KIND_WIN, 150, -1));
    EXPECT_EQ(seated[1]->GetPlayTimeCount(), 42u);
    // The limit set after seating is applied to the new score: 150 becomes 100 usable and 50 held
    // back.
    EXPECT_EQ(seated[1]->GetScore(false), 100);
    EXPECT_EQ(seated[1]->GetScore(true), 150);
    EXPECT_EQ(service.Of("score").size(), 1u);
    EXPECT_FALSE(table->WriteUserScore(3, 1, 0, SCORE_KIND_WIN, 0, 0));
    EXPECT_FALSE(
        table->WriteUserScore(static_cast<IServerUserItem*>(nullptr), 1, 0, SCORE_KIND_WIN, 0, 0));
}

TEST_F(TableFrame, NullChairAndChairFlags) {
    EXPECT_EQ(table->GetNullChairID(false), 0);
    SeatThree();
    EXPECT_EQ(table->GetNullChairID(false), INVALID_CHAIR);
    EXPECT_EQ(table->GetNullChairID(true), INVALID_CHAIR);
    table->PerformStandUpAction(seated[1], false);
    EXPECT_EQ(table->GetNullChairID(false), 1);
    // Fixes the random sequence so that picks are repeatable; with chair 1 the only free one, each
    // of the 20 picks has to find it.
    srand48(1);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(table->GetNullChairID(true), 1);

    // The result tells whether a flag changed, so setting it again gives false.
    EXPECT_TRUE(table->SetTableUserStatus(0, CHAIR_MUST_RESEAT, true));
    EXPECT_FALSE(table->SetTableUserStatus(0, CHAIR_MUST_RESEAT, true)) << "unchanged";
    EXPECT_FALSE(table->SetTableUserStatus(5, CHAIR_MUST_RESEAT, true));
    // INVALID_CHAIR applies the flag to all occupied chairs.
    EXPECT_TRUE(table->SetTableUserStatus(INVALID_CHAIR, CHAIR_SCENE_SENT, true));
    EXPECT_EQ(table->GetTableUserStatus(2), CHAIR_SCENE_SENT);
    EXPECT_EQ(table->GetTableUserStatus(1), 0) << "empty chairs are left alone";
    EXPECT_TRUE(table->SetTableStatus(TABLE_STATUS_LOCKED, true));
    EXPECT_TRUE(table->IsTableLocked());
    EXPECT_FALSE(table->SetTableStatus(TABLE_STATUS_LOCKED, true));
}

TEST_F(TableFrame, JoiningARunningGameWhenTheRoomAllowsIt) {
    attrib.cbAttribFlags = ATTRIB_JOIN_RUNNING_GAME;
    // With a start at two users, the third chair is still free while the game runs.
    sink->startMode = START_WHEN_TWO;
    IServerUserItem* a = Logon(0);
    IServerUserItem* b = Logon(1);
    ASSERT_TRUE(table->PerformSitDownAction(0, a, nullptr));
    ASSERT_TRUE(table->PerformSitDownAction(1, b, nullptr));
    Ready(a);
    Ready(b);
    ASSERT_TRUE(table->IsGameStarted());
    IServerUserItem* late = Logon(2);
    ASSERT_TRUE(table->PerformSitDownAction(2, late, nullptr));
    EXPECT_EQ(late->GetUserStatus(), USER_PLAYING);
    EXPECT_EQ(table->GetTableUserStatus(2), CHAIR_JOINED_LATE);
    table->ConcludeGame(false);
    EXPECT_EQ(table->GetTableUserStatus(2) & CHAIR_MUST_RESEAT, 0) << "joined during that game";
    // Only those who were there from the start have to take a seat again before the next game.
    EXPECT_EQ(table->GetTableUserStatus(0) & CHAIR_MUST_RESEAT, CHAIR_MUST_RESEAT);
}

TEST_F(TableFrame, LeaveRules) {
    SeatThree();
    EXPECT_TRUE(table->IsUserLeaveEnabled(seated[0]));
    ReadyAll();
    EXPECT_FALSE(table->IsUserLeaveEnabled(seated[0]));
    EXPECT_TRUE(table->IsUserPlaying(seated[0]));
    // The attribute is read at the time of the question, so it also lets users leave a game
    // already running.
    attrib.cbAttribFlags = ATTRIB_LEAVE_ANY_TIME;
    EXPECT_TRUE(table->IsUserLeaveEnabled(seated[0]));
    EXPECT_FALSE(table->IsUserPlaying(nullptr));
}

TEST_F(TableFrame, GameMessagesPassThrough) {
    SeatThree();
    const uint8_t body[2] = {5, 0};
    // The game's own answer is handed back, and the body reaches it byte for byte.
    sink->gameResult = false;
    EXPECT_FALSE(table->OnEventSocketGame(5, body, 2, seated[0]));
    ASSERT_EQ(sink->Of("game").size(), 1u);
    EXPECT_EQ(sink->Of("game")[0].data, (std::vector<uint8_t>{5, 0}));
    EXPECT_FALSE(table->OnEventSocketGame(5, nullptr, 2, seated[0])) << "no body for a size";
}

TEST_F(TableFrame, InitFailsWithoutAGameOrWhenTheGameRefuses) {
    table->Release();
    CTableFrame::ResetConfig();
    module.initResult = false;
    table = new CTableFrame();
    EXPECT_FALSE(table->InitTableFrame(0, Parameter()));
    // The failed table still holds the game that refused, and releasing the table must release
    // that game too.
    table->Release();
    CTableFrame::ResetConfig();
    module.initResult = true;
    table = new CTableFrame();
    tagTableFrameParameter parameter = Parameter();
    parameter.pIGameServiceManager = nullptr;
    EXPECT_FALSE(table->InitTableFrame(0, parameter));
    // The fixture's table made one game and the refused one a second; without a service manager
    // the table has nobody to ask, so none is added.
    EXPECT_EQ(module.created, 2);
    table->Release();
    table = nullptr;
    EXPECT_EQ(module.released, 2) << "every game made was released with its table";
    table = new CTableFrame();
}

TEST_F(TableFrame, ARoomThatStopsLeavesTheTablesOfOthersWorking) {
    SeatThree();
    // Another room starts its own table and then stops, clearing the class-wide values.
    tagGameServiceAttrib otherAttrib = attrib;
    // Two chairs here against three there, so a value leaking between rooms would show.
    otherAttrib.wChairCount = 2;
    tagGameServiceOption otherOption = option;
    doubles::RecordingServiceFrame otherService;
    CTableFrame::ResetConfig();
    CTableFrame* const other = new CTableFrame();
    ASSERT_TRUE(other->InitTableFrame(
        0, {static_cast<IUnknownEx*>(&otherService), &module, &otherAttrib, &otherOption}));
    EXPECT_EQ(other->GetChairCount(), 2);
    EXPECT_EQ(other->GetGameServiceOption(), &otherOption);
    EXPECT_EQ(other->GetServerUserItem(2), nullptr);
    other->Release();
    // Clears the class-wide values while the first table is still in use; that table must go on
    // with what it took at its own initialisation.
    CTableFrame::ResetConfig();

    EXPECT_EQ(table->GetChairCount(), 3);
    EXPECT_EQ(table->GetGameServiceOption(), &option);
    EXPECT_EQ(table->GetServerUserItem(2), seated[2]);
    service.calls.clear();
    EXPECT_TRUE(table->SendTableData(2, 110));
    ASSERT_TRUE(table->PerformStandUpAction(seated[2], false));
    EXPECT_EQ(seated[2]->GetTableID(), INVALID_TABLE);
    EXPECT_EQ(table->GetSitUserCount(), 2);
}

}  // namespace

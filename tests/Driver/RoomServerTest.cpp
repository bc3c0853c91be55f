// GameSocket against the real room server program on 127.0.0.1 with a kernel-chosen port:
// logon, automatic seat, a whole hand, the keep-alive, a killed server, the one-packet-per-frame
// pump, close and reconnect, and the identity check of a reconnection to a dropped hand.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Network/GameSocket.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Server/CMD_Game.h"
#include "Server/UserRecords.h"
#include "Support/RoomServerProcess.h"

namespace {

using Steady = std::chrono::steady_clock;

// One message as the sink received it, with its own copy of the body so that tests can read it
// after the callback has returned.
struct Message {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> body;
};

// A table client reduced to what the tests need: it records every message and, when asked,
// sits down automatically, gets ready and hands its chair to the server's trustee.
class Player : public ISocketEventSink {
public:
    // With Process, the scrambler state is the one GetProcessScramblerState returns. Tests that
    // have several players connected at once pass Connection, so that the players' states do not
    // mix.
    explicit Player(GameSocket::ScramblerScope scope = GameSocket::ScramblerScope::Process)
        : socket(std::make_unique<GameSocket>(scope)) {
        socket->setEventSink(this);
    }
    ~Player() override {
        // Members are destroyed in reverse order, so messages is gone before socket. Taking the
        // sink off first keeps a closing socket from calling into a half-destroyed player.
        if (socket) socket->setEventSink(nullptr);
    }

    // The socket delivers just the commands added here. A player who skips this call still
    // connects and answers keep-alives, but sees no messages.
    void AddTableCommands() {
        for (uint16_t sub : {SUB_GR_LOGON_SUCCESS, SUB_GR_LOGON_ERROR, SUB_GR_LOGON_FINISH})
            socket->doAddCommand(MAIN_LOGON, sub);
        // Both ends of the range are included, so user commands without a handler below are
        // recorded too.
        for (uint16_t sub = 100; sub <= 115; ++sub) socket->doAddCommand(MAIN_USER, sub);
        for (uint16_t sub : {SUB_GF_OPTION, SUB_GF_SCENE, SUB_GF_MESSAGE})
            socket->doAddCommand(MAIN_FRAME, sub);
        for (uint16_t sub = 100; sub <= 116; ++sub) socket->doAddCommand(MAIN_GAME, sub);
    }

    bool Connect(const int port, const char* userID, const char* digest) {
        // True means that the connection stands and the logon was sent. The room's answer comes
        // later, through the pump.
        return socket->call_socket("127.0.0.1", port) >= 0 && socket->doLoginIn(userID, digest, 0);
    }

    void onSocketBorken() override { ++broken; }
    // Moves the player along by reacting to the room: the end of the logon asks for a seat, the
    // seated status sends ready, and the playing status or the deal hands over to the trustee.
    // Each message is recorded before it is acted on.
    bool onSocketEvent(const uint16_t main, const uint16_t sub, const void*, const void* data,
                       const uint16_t size) override {
        // The pointer is null for a message without a body, which is recorded as an empty one.
        const auto* p = static_cast<const uint8_t*>(data);
        messages.push_back(
            {main, sub, p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{}});
        if (main == MAIN_LOGON && sub == SUB_GR_LOGON_SUCCESS) {
            CMD_GR_LogonSuccess success{};
            // The room's id for this player, not the one he logged on with. The status branch
            // needs it to pick out his own changes, so this message has to come before them.
            if (room::ReadFixed(data, size, success)) userID = success.dwUserID;
        } else if (main == MAIN_LOGON && sub == SUB_GR_LOGON_FINISH && autoSit) {
            const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
            socket->send_data(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit));
        } else if (main == MAIN_USER && sub == SUB_GR_USER_STATUS) {
            CMD_GR_UserStatus status{};
            // Status changes of the others at the table arrive here too. They stay in messages but
            // must not trigger this player's actions.
            if (!room::ReadAtLeast(data, size, status) || status.dwUserID != userID) return true;
            statuses.push_back(status.cbUserStatus);
            if (status.cbUserStatus == USER_SEATED && autoReady) {
                const uint8_t cbInfo = 0;
                // The info request goes ahead of ready, in the same order as in the room
                // connection tests.
                socket->send_data(MAIN_FRAME, SUB_GF_INFO, &cbInfo, 1);
                socket->send_data(MAIN_FRAME, SUB_GF_USER_READY);
            } else if (status.cbUserStatus == USER_PLAYING && trustee) {
                // A player who returns to a running hand gets no deal, so this status is his cue.
                // In a fresh hand the request may go out here and again at the deal.
                SendTrustee();
            }
        } else if (main == MAIN_GAME && sub == SUB_S_SEND_CARD && trustee) {
            SendTrustee();
        }
        return true;
    }

    void SendTrustee() {
        const CMD_C_UserTrustee record{TRUST_SERVER};
        socket->send_data(MAIN_GAME, SUB_C_USER_TRUSTEE, &record, sizeof(record));
    }

    // Gives the index of the first match at or after from, or -1. Indexes follow arrival, so
    // comparing two of them compares the order of the messages.
    int Find(const uint16_t main, const uint16_t sub, const size_t from = 0) const {
        for (size_t i = from; i < messages.size(); ++i) {
            if (messages[i].main == main && messages[i].sub == sub) return static_cast<int>(i);
        }
        return -1;
    }
    bool Has(const uint16_t main, const uint16_t sub) const { return Find(main, sub) >= 0; }

    // Pumps as the table scene does, frame after frame, until the condition holds (or a
    // generous wall-clock bound passes: the server runs in real time).
    template <class F>
    bool PumpUntil(F done, const int seconds = 60) {
        // A steady clock is not moved by changes to the system time, so the bound stays true.
        const auto deadline = Steady::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (Steady::now() > deadline) return false;
            // The pump sleeps just when the queue was empty beforehand, so a backlog is worked off
            // without delay. doAction still runs on an empty queue, because a broken connection is
            // reported through it.
            const size_t before = socket->getQueuedCount();
            socket->doAction();
            if (before == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::unique_ptr<GameSocket> socket;
    std::vector<Message> messages;
    std::vector<uint8_t> statuses;  // own status changes, in order
    uint32_t userID = 0;
    int broken = 0;
    // These switches set how far a player goes alone. Without autoSit he stops after the logon,
    // without autoReady he sits but starts no hand, and without trustee his hand is left waiting
    // for him. Set them before connecting.
    bool autoSit = true;
    bool autoReady = true;
    bool trustee = true;
};

// The two digests differ, so a test can use the same user id for two different identities.
const char kDigest[] = "0123456789abcdef0123456789abcdef";
const char kOtherDigest[] = "fedcba9876543210fedcba9876543210";

bool Contains(const std::vector<uint8_t>& list, const uint8_t value) {
    for (uint8_t v : list) {
        if (v == value) return true;
    }
    return false;
}

TEST(RoomServer, PrintsItsKernelChosenPortFirst) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({})) << server.FirstLine();
    EXPECT_GT(server.Port(), 0);
}

TEST(RoomServer, LogonAutomaticSeatAndAWholeHandWithTrustee) {
    RoomServerProcess server;
    // PumpUntil gives up after 60 real seconds, so the room's time is scaled for a whole hand to
    // fit.
    ASSERT_TRUE(server.Start({"--time-scale", "20"}));
    Player player;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
    EXPECT_NE(player.userID, 0u);
    // Nothing is sent by the test itself: the seat, the ready and the trustee requests all come
    // from onSocketEvent while the pump runs.
    ASSERT_TRUE(player.PumpUntil([&] { return Contains(player.statuses, USER_SEATED); }));
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_GAME, SUB_S_GAME_END); }));

    // Deal before the first play, every card played or left, scores zero-sum.
    const int deal = player.Find(MAIN_GAME, SUB_S_SEND_CARD);
    const int firstPlay = player.Find(MAIN_GAME, SUB_S_OUT_CARD);
    const int end = player.Find(MAIN_GAME, SUB_S_GAME_END);
    ASSERT_GE(deal, 0);
    // A missing play would give -1, which is below deal and fails here; a missing end fails the
    // next line in the same way.
    EXPECT_LT(deal, firstPlay);
    EXPECT_LT(firstPlay, end);
    int played = 0;
    for (const Message& m : player.messages) {
        // Byte 2 of a play is its number of cards. Added to what the three players still hold at
        // the end, the plays must give the full 54-card deck.
        if (m.main == MAIN_GAME && m.sub == SUB_S_OUT_CARD) played += m.body.at(2);
        // Keep-alives are the socket's own business and must not show up among the recorded
        // messages.
        EXPECT_FALSE(m.main == MAIN_KEEP_ALIVE && m.sub == SUB_KEEP_ALIVE);
    }
    CMD_S_GameEnd result{};
    // The size has to match before the bytes are copied into the record, or memcpy would read past
    // the body.
    ASSERT_EQ(player.messages[end].body.size(), sizeof(result));
    std::memcpy(&result, player.messages[end].body.data(), sizeof(result));
    EXPECT_EQ(played + result.cbCardCount[0] + result.cbCardCount[1] + result.cbCardCount[2], 54);
    EXPECT_EQ(result.lGameScore[0] + result.lGameScore[1] + result.lGameScore[2], 0);
    EXPECT_EQ(player.broken, 0);
}

TEST(RoomServer, KeepAliveIsAnsweredAndNeverReachesTheSink) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({"--keepalive-ms", "20"}));
    Player player;  // only "0-1" in the filter: the sink must see nothing at all
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    // The logon is the one packet sent so far. Reaching 6 therefore takes at least five answered
    // keep-alives.
    ASSERT_EQ(GameSocket::GetProcessScramblerState().GetSendPacketCount(), 1u);
    // Nothing but the pump sends from here on: every further packet is an answer.
    ASSERT_TRUE(player.PumpUntil(
        [&] { return GameSocket::GetProcessScramblerState().GetSendPacketCount() >= 6; }));
    EXPECT_TRUE(player.messages.empty());
    EXPECT_EQ(player.broken, 0);
    EXPECT_FALSE(player.socket->isBroken());
}

TEST(RoomServer, TwoPacketsQueuedInOneFrameTakeTwoFrames) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({}));
    Player player;
    // Without a seat request the room has just its logon answers to send, so the test knows what
    // is queued first.
    player.autoSit = false;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    // The queue fills without doAction, so waiting here gathers packets while none is delivered.
    while (player.socket->getQueuedCount() < 2 && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t queued = player.socket->getQueuedCount();
    ASSERT_GE(queued, 2u);
    player.socket->doAction();
    // At least two packets were waiting, yet one call delivered exactly one; the second needs the
    // next frame.
    EXPECT_EQ(player.messages.size(), 1u);
    EXPECT_EQ(player.messages[0].main, MAIN_LOGON);
    EXPECT_EQ(player.messages[0].sub, SUB_GR_LOGON_SUCCESS);
    player.socket->doAction();
    EXPECT_EQ(player.messages.size(), 2u);
}

TEST(RoomServer, KilledServerIsReportedAsBrokenEveryFrame) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({}));
    Player player;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    ASSERT_TRUE(player.PumpUntil([&] { return Contains(player.statuses, USER_SEATED); }));
    // SIGKILL leaves the server no chance to say goodbye, so the client learns of it from the lost
    // connection alone.
    server.Stop(SIGKILL);
    ASSERT_TRUE(player.PumpUntil([&] { return player.broken > 0; }));
    // The count may already be above 1, so the check is relative: two more frames must add two
    // more reports.
    const int before = player.broken;
    player.socket->doAction();
    player.socket->doAction();
    EXPECT_EQ(player.broken, before + 2);
}

TEST(RoomServer, CloseAndReconnectStartANewFirstPacket) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({}));
    Player player;
    player.autoSit = false;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
    // Moves the scrambler state past the logon, so the zeros below come from the close and not
    // from a state that had hardly been used.
    player.socket->send_data(MAIN_FRAME, SUB_GF_INFO, "\0", 1);
    player.socket->close_socket();
    // This is a copy taken after the close; the second connection does not change it.
    const CPacketScrambler state = GameSocket::GetProcessScramblerState();
    EXPECT_EQ(state.GetSendPacketCount(), 0u);
    EXPECT_EQ(state.GetSendXorKey(), 0u);
    EXPECT_EQ(state.GetRecvXorKey(), 0u);
    EXPECT_EQ(state.GetSendRound(), 0);
    EXPECT_EQ(state.GetRecvRound(), 0);

    // The server takes the key from the new connection's first packet: only a fresh first
    // packet gets a logon answered.
    player.messages.clear();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
    // The list was cleared, so index 0 means that the success is the first thing the new
    // connection delivers, with nothing left over from the old one.
    EXPECT_EQ(player.Find(MAIN_LOGON, SUB_GR_LOGON_SUCCESS), 0);
    EXPECT_EQ(player.broken, 0);
}

TEST(RoomServer, ReconnectionTakesOverTheDroppedHandOnlyWithTheSameDigest) {
    RoomServerProcess server;
    // The grace time is far longer than the test needs, so the dropped hand is still held when its
    // owner returns.
    ASSERT_TRUE(server.Start({"--time-scale", "10", "--grace-seconds", "120"}));
    // The stranger stays connected while the owner comes back, so each player needs a scrambler
    // state of his own.
    const auto own = GameSocket::ScramblerScope::Connection;

    // The first connection starts a hand and drops in the middle of it.
    uint32_t roomUserID = 0;
    {
        Player first(own);
        // No trustee plays for him, so the hand cannot run to its end before he drops out.
        first.trustee = false;
        first.AddTableCommands();
        ASSERT_TRUE(first.Connect(server.Port(), "7", kDigest));
        ASSERT_TRUE(first.PumpUntil([&] { return first.Has(MAIN_GAME, SUB_S_SEND_CARD); }));
        // Saved because first is destroyed at the end of this block, and the returning player must
        // be given the same id.
        roomUserID = first.userID;
        first.socket->close_socket();
    }

    // The same id with another digest is another player: he may wait for a chair at the
    // dropped player's table, but never takes the dropped player's chair in the hand.
    Player stranger(own);
    // Not getting ready means that a playing status could come just from being put into the
    // dropped hand.
    stranger.autoReady = false;
    stranger.trustee = false;
    stranger.AddTableCommands();
    ASSERT_TRUE(stranger.Connect(server.Port(), "7", kOtherDigest));
    ASSERT_TRUE(stranger.PumpUntil([&] { return stranger.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
    EXPECT_NE(stranger.userID, roomUserID);
    EXPECT_FALSE(Contains(stranger.statuses, USER_PLAYING));
    EXPECT_FALSE(stranger.Has(MAIN_GAME, SUB_S_OUT_CARD));

    // The same id and digest take the running hand over and finish it.
    Player back(own);
    // He asks for no seat: the logon alone has to bring him back to his chair.
    back.autoSit = false;
    back.AddTableCommands();
    ASSERT_TRUE(back.Connect(server.Port(), "7", kDigest));
    // This status also makes the player hand over to the trustee, which is what lets the hand
    // finish below.
    ASSERT_TRUE(back.PumpUntil([&] { return Contains(back.statuses, USER_PLAYING); }));
    EXPECT_EQ(back.userID, roomUserID);
    EXPECT_FALSE(back.Has(MAIN_GAME, SUB_S_SEND_CARD));  // no new deal: the same hand
    ASSERT_TRUE(back.PumpUntil([&] { return back.Has(MAIN_GAME, SUB_S_GAME_END); }));
    EXPECT_EQ(back.broken, 0);

    // The stranger's room never saw the other hand.
    stranger.PumpUntil([&] { return stranger.socket->getQueuedCount() == 0; });
    EXPECT_FALSE(stranger.Has(MAIN_GAME, SUB_S_GAME_END));
    EXPECT_EQ(stranger.broken, 0);
}

// An empty digest does not identify a player, so two logons with id 9 and no digest count as two
// different people.
TEST(RoomServer, AnEmptyDigestNeverTakesAHandOver) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({"--time-scale", "10", "--grace-seconds", "120"}));
    const auto own = GameSocket::ScramblerScope::Connection;
    {
        Player first(own);
        first.trustee = false;
        first.AddTableCommands();
        ASSERT_TRUE(first.Connect(server.Port(), "9", ""));
        ASSERT_TRUE(first.PumpUntil([&] { return first.Has(MAIN_GAME, SUB_S_SEND_CARD); }));
        first.socket->close_socket();
    }
    Player second(own);
    // He sits but does not get ready, so a playing status could have come just from a takeover.
    second.autoReady = false;
    second.trustee = false;
    second.AddTableCommands();
    ASSERT_TRUE(second.Connect(server.Port(), "9", ""));
    // Waits for either outcome, so that a wrong takeover fails the check below at once instead of
    // running into the time limit.
    ASSERT_TRUE(second.PumpUntil([&] {
        return Contains(second.statuses, USER_SEATED) || Contains(second.statuses, USER_PLAYING);
    }));
    EXPECT_FALSE(Contains(second.statuses, USER_PLAYING));
}

// Stopping with a player at his table: the server closes every connection, exits 0 and leaves
// no temporary file behind.
TEST(RoomServer, StopsCleanlyWithAConnectionOpen) {
    struct Case {
        const char* name;
        int signal;  // 0: the time limit stops it
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, {}},
        {"SIGINT", SIGINT, {}},
        {"the time limit", 0, {"--max-seconds", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, since the one before has exited.
        RoomServerProcess server;
        ASSERT_TRUE(server.Start(c.args));
        // The player stays connected until the end of the pass, so the server has to stop with his
        // connection open.
        Player player(GameSocket::ScramblerScope::Connection);
        player.trustee = false;
        player.AddTableCommands();
        ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
        // In the last case the server runs for just 2 seconds, and the logon and the seat have to
        // fit into them.
        ASSERT_TRUE(player.PumpUntil([&] { return Contains(player.statuses, USER_SEATED); }));
        // Both calls give a wait status, not an exit code. Wait allows 30 seconds for the server
        // to end by itself.
        const int status = c.signal != 0 ? server.Stop(c.signal) : server.Wait(30);
        // A server killed by the signal would not count as exited: it has to catch the signal and
        // return on its own.
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << server.Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << server.Log();
        EXPECT_TRUE(std::filesystem::is_empty(server.TempDir()));
    }
}

// The coins of the room's player (user id and score of his own user record or score record).
int64_t OwnCoins(const Player& player) {
    // Stands for no record found, which keeps that apart from a real balance of 0.
    int64_t coins = INT64_MIN;
    // The list is in order of arrival and a later record replaces an earlier one, so a record with
    // 0 followed by a score of 30 gives 30.
    for (const Message& m : player.messages) {
        if (m.main != MAIN_USER) continue;
        if (m.sub == SUB_GR_USER_COME) {
            room::tagUserRecordView view{};
            if (room::ReadUserRecord(m.body.data(), m.body.size(), view) &&
                view.head.dwUserID == player.userID)
                coins = view.head.UserScoreInfo.lScore;
        } else if (m.sub == SUB_GR_USER_SCORE) {
            CMD_GR_UserScore score{};
            if (room::ReadFixed(m.body.data(), m.body.size(), score) &&
                score.dwUserID == player.userID)
                coins = score.UserScore.lScore;
        }
    }
    return coins;
}

TEST(RoomServer, EachIdentityKeepsItsOwnCoins) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({"--time-scale", "20"}));
    const auto own = GameSocket::ScramblerScope::Connection;
    int64_t won = 0;
    {
        Player first(own);
        first.AddTableCommands();
        ASSERT_TRUE(first.Connect(server.Port(), "7", kDigest));
        ASSERT_TRUE(first.PumpUntil([&] { return first.Has(MAIN_GAME, SUB_S_GAME_END); }));
        // Read as soon as the game end is in, so it relies on the new score having arrived by
        // then. A lost hand makes it negative, which the last case below must show as well.
        won = OwnCoins(first);
        ASSERT_NE(won, 0);  // a hand always moves coins
        first.socket->close_socket();
    }
    struct Case {
        const char* name;
        const char* id;
        const char* digest;
        int64_t coins;
    };
    // The first player comes last on purpose: his coins must still be there after three other
    // identities have logged on, two of them with his user id.
    const Case cases[] = {
        {"another player", "8", kOtherDigest, 0},
        {"the same id with another digest", "7", kOtherDigest, 0},
        {"no digest", "7", "", 0},
        {"the same player again", "7", kDigest, won},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player(own);
        // Without a seat no hand is played, so the coins are those the server kept for this
        // identity.
        player.autoSit = false;
        player.AddTableCommands();
        ASSERT_TRUE(player.Connect(server.Port(), c.id, c.digest));
        ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
        EXPECT_EQ(OwnCoins(player), c.coins);
        player.socket->close_socket();
    }
}

// A server serving two connections holds at most two dropped hands: a third drop lets the
// oldest go.
TEST(RoomServer, HeldHandsAreBoundedInNumber) {
    // Each player drops out in the middle of his hand, in the order 1, 2, 3. With room for two,
    // the third drop pushes out the hand of 1.
    RoomServerProcess server;
    ASSERT_TRUE(
        server.Start({"--time-scale", "10", "--grace-seconds", "120", "--max-connections", "2"}));
    const auto own = GameSocket::ScramblerScope::Connection;
    for (const char* id : {"1", "2", "3"}) {
        Player player(own);
        // The hand must still be running when the connection closes, or there would be nothing to
        // hold.
        player.trustee = false;
        player.AddTableCommands();
        ASSERT_TRUE(player.Connect(server.Port(), id, kDigest));
        ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_GAME, SUB_S_SEND_CARD); }));
        player.socket->close_socket();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the server sees it go
    }
    struct Case {
        const char* id;
        bool playing;
    };
    // Checks the two ends of the order: the oldest hand must be gone and the newest must still be
    // held.
    for (const Case c : {Case{"1", false}, Case{"3", true}}) {
        SCOPED_TRACE(c.id);
        Player back(own);
        // He asks for neither a seat nor a hand, so any sign of playing comes from the hand the
        // server held for him.
        back.autoSit = false;
        back.autoReady = false;
        back.trustee = false;
        back.AddTableCommands();
        ASSERT_TRUE(back.Connect(server.Port(), c.id, kDigest));
        ASSERT_TRUE(back.PumpUntil([&] { return back.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
        // Delivers what came with the logon, such as a status change right after it. The result is
        // not checked, since the tests below decide.
        back.PumpUntil([&] { return back.socket->getQueuedCount() == 0; });
        // Kept outside the loop because the status is read after it. The view is also filled by
        // other players' records, so found tells whether it holds his own.
        room::tagUserRecordView view{};
        bool found = false;
        for (const Message& m : back.messages) {
            if (m.main == MAIN_USER && m.sub == SUB_GR_USER_COME &&
                room::ReadUserRecord(m.body.data(), m.body.size(), view) &&
                view.head.dwUserID == back.userID) {
                found = true;
                break;
            }
        }
        ASSERT_TRUE(found);
        // Any of three signs will do: his own record may still show him as dropped or already as
        // playing, or a later status message may say so.
        const bool playing = view.head.cbUserStatus == USER_DROPPED ||
                             view.head.cbUserStatus == USER_PLAYING ||
                             Contains(back.statuses, USER_PLAYING);
        EXPECT_EQ(playing, c.playing);
        back.socket->close_socket();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Out of descriptors, the server stops accepting for a while (instead of retrying at once,
// forever) and takes connections again once descriptors are free.
TEST(RoomServer, OutOfDescriptorsItWaitsAndRecovers) {
    RoomServerProcess server;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit small = saved;
    // Just the soft limit is lowered. The hard limit stays, which allows the test to raise its own
    // limit again afterwards.
    small.rlim_cur = 48;  // inherited by the server
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
    // The result is kept and checked after the limit is restored: a failed ASSERT returns at once
    // and would leave this process, and the tests after it, with 48 descriptors.
    const bool started = server.Start({});
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(started);

    std::vector<int> sockets;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // 80 connections are more than the server's 48 descriptors can take. The connects still
    // succeed, as the kernel completes them in the listen queue before the server accepts them.
    for (int i = 0; i < 80; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        sockets.push_back(fd);
    }
    const auto deadline = Steady::now() + std::chrono::seconds(20);
    while (server.Log().find("cannot accept connections") == std::string::npos &&
           Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(server.Log().find("cannot accept connections"), std::string::npos) << server.Log();
    // Leaves the server short of descriptors for a while, so that the number of its retries says
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Closing this end lets the server close its own and get the descriptors back.
    for (const int fd : sockets) ::close(fd);

    Player player(GameSocket::ScramblerScope::Connection);
    player.autoSit = false;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest)) << server.Log();
    // An answered logon shows that connections are not just accepted again but served.
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
    player.socket->close_socket();
    // The server is stopped before its log is read for the last time, so the log is complete.
    const int status = server.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server.Log();
    const std::string log = server.Log();
    EXPECT_NE(log.find("accepting connections again"), std::string::npos) << log;
    // Paused at growing intervals over about half a second: a handful of pauses, not a spin.
    const size_t at = log.find(" accept pauses)");
    ASSERT_NE(at, std::string::npos) << log;
    // Finds the number in front of the phrase: in "after 7 accept pauses)" at is the space behind
    // the 7, the search back from at - 1 finds the space before it, and one further is the digit.
    // atoi stops at the next space.
    const size_t start = log.rfind(' ', at - 1) + 1;
    const int pauses = std::atoi(log.c_str() + start);
    EXPECT_GE(pauses, 1);
    // Retrying without a pause would run up far more than 40 in half a second.
    EXPECT_LE(pauses, 40) << log;
}

}  // namespace

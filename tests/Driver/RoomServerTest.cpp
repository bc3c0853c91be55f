// GameSocket against the real room server program on 127.0.0.1 with a kernel-chosen port:
// logon, automatic seat, a whole hand, the keep-alive, a killed server, the one-packet-per-frame
// pump, close and reconnect, and the identity check of a reconnection to a dropped hand.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Network/GameSocket.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Server/CMD_Game.h"
#include "Server/UserRecords.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

// The built zevad-room-server, started with --port 0; stopped (or killed) by the test.
class RoomServerProcess {
public:
    bool Start(std::vector<std::string> args) {
        const std::string path = std::string(ZEVAD_BINARY_DIR) + "/apps/zevad-room-server";
        args.insert(args.begin(),
                    {path, "--address", "127.0.0.1", "--port", "0", "--max-seconds", "300"});
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            m_pid = -1;
            ::close(out[0]);
            return false;
        }
        m_out = out[0];
        return ReadPort();
    }
    ~RoomServerProcess() {
        Stop(SIGTERM);
        if (m_out >= 0) ::close(m_out);
    }
    void Stop(const int nSignal) {
        if (m_pid <= 0) return;
        ::kill(m_pid, nSignal);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
    int Port() const { return m_port; }
    const std::string& FirstLine() const { return m_line; }

private:
    bool ReadPort() {
        const auto deadline = Steady::now() + std::chrono::seconds(20);
        char c = 0;
        while (Steady::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 200) != 1) continue;
            if (::read(m_out, &c, 1) != 1) return false;
            if (c == '\n') break;
            m_line.push_back(c);
        }
        const std::string prefix = "listening on 127.0.0.1:";
        if (m_line.rfind(prefix, 0) != 0) return false;
        m_port = std::atoi(m_line.c_str() + prefix.size());
        return m_port > 0;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
    std::string m_line;
};

struct Message {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> body;
};

// A table client reduced to what the tests need: it records every message and, when asked,
// sits down automatically, gets ready and hands its chair to the server's trustee.
class Player : public ISocketEventSink {
public:
    explicit Player(GameSocket::ScramblerScope scope = GameSocket::ScramblerScope::Process)
        : socket(std::make_unique<GameSocket>(scope)) {
        socket->setEventSink(this);
    }
    ~Player() override {
        if (socket) socket->setEventSink(nullptr);
    }

    void AddTableCommands() {
        for (uint16_t sub : {SUB_GR_LOGON_SUCCESS, SUB_GR_LOGON_ERROR, SUB_GR_LOGON_FINISH})
            socket->doAddCommand(MAIN_LOGON, sub);
        for (uint16_t sub = 100; sub <= 115; ++sub) socket->doAddCommand(MAIN_USER, sub);
        for (uint16_t sub : {SUB_GF_OPTION, SUB_GF_SCENE, SUB_GF_MESSAGE})
            socket->doAddCommand(MAIN_FRAME, sub);
        for (uint16_t sub = 100; sub <= 116; ++sub) socket->doAddCommand(MAIN_GAME, sub);
    }

    bool Connect(const int port, const char* userID, const char* digest) {
        return socket->call_socket("127.0.0.1", port) >= 0 && socket->doLoginIn(userID, digest, 0);
    }

    void onSocketBorken() override { ++broken; }
    bool onSocketEvent(const uint16_t main, const uint16_t sub, const void*, const void* data,
                       const uint16_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        messages.push_back(
            {main, sub, p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{}});
        if (main == MAIN_LOGON && sub == SUB_GR_LOGON_SUCCESS) {
            CMD_GR_LogonSuccess success{};
            if (room::ReadFixed(data, size, success)) userID = success.dwUserID;
        } else if (main == MAIN_LOGON && sub == SUB_GR_LOGON_FINISH && autoSit) {
            const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
            socket->send_data(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit));
        } else if (main == MAIN_USER && sub == SUB_GR_USER_STATUS) {
            CMD_GR_UserStatus status{};
            if (!room::ReadAtLeast(data, size, status) || status.dwUserID != userID) return true;
            statuses.push_back(status.cbUserStatus);
            if (status.cbUserStatus == USER_SEATED && autoReady) {
                const uint8_t cbInfo = 0;
                socket->send_data(MAIN_FRAME, SUB_GF_INFO, &cbInfo, 1);
                socket->send_data(MAIN_FRAME, SUB_GF_USER_READY);
            } else if (status.cbUserStatus == USER_PLAYING && trustee) {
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
        const auto deadline = Steady::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (Steady::now() > deadline) return false;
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
    bool autoSit = true;
    bool autoReady = true;
    bool trustee = true;
};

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
    ASSERT_TRUE(server.Start({"--time-scale", "20"}));
    Player player;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_LOGON, SUB_GR_LOGON_FINISH); }));
    EXPECT_NE(player.userID, 0u);
    ASSERT_TRUE(player.PumpUntil([&] { return Contains(player.statuses, USER_SEATED); }));
    ASSERT_TRUE(player.PumpUntil([&] { return player.Has(MAIN_GAME, SUB_S_GAME_END); }));

    // Deal before the first play, every card played or left, scores zero-sum.
    const int deal = player.Find(MAIN_GAME, SUB_S_SEND_CARD);
    const int firstPlay = player.Find(MAIN_GAME, SUB_S_OUT_CARD);
    const int end = player.Find(MAIN_GAME, SUB_S_GAME_END);
    ASSERT_GE(deal, 0);
    EXPECT_LT(deal, firstPlay);
    EXPECT_LT(firstPlay, end);
    int played = 0;
    for (const Message& m : player.messages) {
        if (m.main == MAIN_GAME && m.sub == SUB_S_OUT_CARD) played += m.body.at(2);
        EXPECT_FALSE(m.main == MAIN_KEEP_ALIVE && m.sub == SUB_KEEP_ALIVE);
    }
    CMD_S_GameEnd result{};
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
    player.autoSit = false;
    player.AddTableCommands();
    ASSERT_TRUE(player.Connect(server.Port(), "7", kDigest));
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    while (player.socket->getQueuedCount() < 2 && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const size_t queued = player.socket->getQueuedCount();
    ASSERT_GE(queued, 2u);
    player.socket->doAction();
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
    server.Stop(SIGKILL);
    ASSERT_TRUE(player.PumpUntil([&] { return player.broken > 0; }));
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
    player.socket->send_data(MAIN_FRAME, SUB_GF_INFO, "\0", 1);
    player.socket->close_socket();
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
    EXPECT_EQ(player.Find(MAIN_LOGON, SUB_GR_LOGON_SUCCESS), 0);
    EXPECT_EQ(player.broken, 0);
}

TEST(RoomServer, ReconnectionTakesOverTheDroppedHandOnlyWithTheSameDigest) {
    RoomServerProcess server;
    ASSERT_TRUE(server.Start({"--time-scale", "10", "--grace-seconds", "120"}));
    const auto own = GameSocket::ScramblerScope::Connection;

    // The first connection starts a hand and drops in the middle of it.
    uint32_t roomUserID = 0;
    {
        Player first(own);
        first.trustee = false;
        first.AddTableCommands();
        ASSERT_TRUE(first.Connect(server.Port(), "7", kDigest));
        ASSERT_TRUE(first.PumpUntil([&] { return first.Has(MAIN_GAME, SUB_S_SEND_CARD); }));
        roomUserID = first.userID;
        first.socket->close_socket();
    }

    // The same id with another digest gets a room of its own: it is free to sit at a new
    // table, where the dropped player would find himself playing.
    Player stranger(own);
    stranger.autoReady = false;
    stranger.trustee = false;
    stranger.AddTableCommands();
    ASSERT_TRUE(stranger.Connect(server.Port(), "7", kOtherDigest));
    ASSERT_TRUE(stranger.PumpUntil([&] {
        return Contains(stranger.statuses, USER_SEATED) ||
               Contains(stranger.statuses, USER_PLAYING);
    }));
    EXPECT_FALSE(Contains(stranger.statuses, USER_PLAYING));
    EXPECT_FALSE(stranger.Has(MAIN_GAME, SUB_S_OUT_CARD));

    // The same id and digest take the running hand over and finish it.
    Player back(own);
    back.autoSit = false;
    back.AddTableCommands();
    ASSERT_TRUE(back.Connect(server.Port(), "7", kDigest));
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
    second.autoReady = false;
    second.trustee = false;
    second.AddTableCommands();
    ASSERT_TRUE(second.Connect(server.Port(), "9", ""));
    ASSERT_TRUE(second.PumpUntil([&] {
        return Contains(second.statuses, USER_SEATED) || Contains(second.statuses, USER_PLAYING);
    }));
    EXPECT_FALSE(Contains(second.statuses, USER_PLAYING));
}

}  // namespace

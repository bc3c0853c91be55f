/*
 * Exercises GameSocket over loopback connections to a ScrambledPeer and, near the end, over small
 * IStreamChannel classes that flood or stop slowly on purpose. Packets arrive on a reader thread
 * and wait in a queue until the test calls doAction, which hands them to a RecordingSink. So a
 * test first waits with WaitFor for the queue or the broken flag to change, then pumps, then looks
 * at the sink. The client's first packet carries the key, which is why a logon comes before the
 * peer sends scrambled data. Sockets made without a scope share one process-wide scrambler, so
 * tests that talk over two sockets at once ask for one per connection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Clock.h"
#include "Network/GameSocket.h"
#include "Network/RoomCommands.h"
#include "Network/RoomRecords.h"
#include "ScrambledPeer.h"

namespace {

// Waits for something another thread does; the deadline only guards against a hang.
bool WaitFor(const std::function<bool()>& done) {
    // Uses steady_clock rather than base::Clock: the fixture freezes the latter, and a deadline on
    // a frozen clock would not expire.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns without
    // sleeping, and one that comes true during the last sleep still counts as success.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One delivered packet, copied so that it can be checked after the callback has returned. wRawSize
// is the size written in the packet head, so it includes the 8 head bytes: a body of 4 gives 12.
// It stays 0 when no raw pointer is passed.
struct Event {
    uint16_t wMain;
    uint16_t wSub;
    std::vector<uint8_t> body;
    uint16_t wRawSize;
};

// Keeps what the socket reports and then runs an optional hook. Its members have no lock, so the
// tests depend on callbacks arriving inside doAction, on the thread that calls it.
class RecordingSink : public ISocketEventSink {
public:
    void onSocketBorken() override {
        ++broken;
        if (onBroken) onBroken();
    }
    bool onSocketEvent(const uint16_t wMain, const uint16_t wSub, const void* pRaw,
                       const void* pData, const uint16_t wSize) override {
        Event e{wMain, wSub, {}, 0};
        if (pData != nullptr) {
            const auto* p = static_cast<const uint8_t*>(pData);
            e.body.assign(p, p + wSize);
        }
        if (pRaw != nullptr) {
            const auto* raw = static_cast<const uint8_t*>(pRaw);
            // Bytes 2 and 3 hold the packet size, low byte first: 0x0C, 0x00 gives 12.
            e.wRawSize = static_cast<uint16_t>(raw[2] | (raw[3] << 8));
        }
        // Stored before the hook runs, because the hook may destroy the socket; pRaw and pData are
        // not touched after it.
        events.push_back(e);
        if (onEvent) onEvent();
        return true;
    }
    std::vector<Event> events;
    int broken = 0;
    std::function<void()> onEvent;
    std::function<void()> onBroken;
};

// Lives outside the test because CountConnect is a plain function that cannot capture anything. It
// outlasts a single test, so the test that uses it sets it to 0 first.
std::atomic<int> g_connects{0};
void CountConnect() {
    ++g_connects;
}

// Gives each test a peer, a sink and a socket with two commands let through. The socket is
// declared last and holds a pointer to the sink, so it must go before the sink does.
class NetworkGameSocket : public testing::Test {
protected:
    void SetUp() override {
        // Set before the socket exists, so that time stands still from its construction on and
        // moves just when a test calls AdvanceMs.
        base::Clock::UseManual(1'000, 1'700'000'000);
        socket = std::make_unique<GameSocket>();
        socket->setEventSink(&sink);
        socket->setVersionInfo(7, 9);
        // Commands not added here are dropped before the sink. A test that builds its own socket
        // starts with an empty list and has to add what it expects to receive.
        socket->doAddCommand(MAIN_LOGON, SUB_GR_LOGON_SUCCESS);
        socket->doAddCommand(MAIN_USER, SUB_GR_USER_STATUS);
    }
    void TearDown() override {
        // The socket goes while the sink, the peer and the manual clock are still in place; the
        // real clock comes back only after that.
        socket.reset();
        base::Clock::UseReal();
    }

    // Connects, logs on and checks the logon reached the peer.
    void ConnectAndLogon() {
        // The order matters: connect, accept, send the logon, read it at the peer. Reading it
        // gives the peer the key, so tests may call peer.Send straight afterwards. The helper
        // returns void because the ASSERT macros need that.
        ASSERT_GE(socket->call_socket("127.0.0.1", peer.Port()), 0);
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(socket->doLoginIn("12345", "0123456789abcdef0123456789abcdef", 1));
        ScrambledPeer::Packet logon;
        ASSERT_TRUE(peer.Recv(logon));
        ASSERT_EQ(logon.wMain, MAIN_LOGON);
        ASSERT_EQ(logon.wSub, SUB_GR_LOGON_USERID);
    }

    // Compares with >= because the reader may queue further packets between two looks at the
    // count.
    bool WaitQueued(const size_t n) {
        return WaitFor([&] { return socket->getQueuedCount() >= n; });
    }

    ScrambledPeer peer;
    RecordingSink sink;
    std::unique_ptr<GameSocket> socket;
};

TEST_F(NetworkGameSocket, LogonArrivesIntactAndAnswersReachTheSink) {
    g_connects = 0;
    socket->setConnectCallback(CountConnect);
    ASSERT_GE(socket->call_socket("127.0.0.1", peer.Port()), 0);
    EXPECT_EQ(g_connects.load(), 1);
    ASSERT_TRUE(peer.Accept());
    // The password passed in has 37 characters; the record is expected to carry the first 32,
    // without EXTRA.
    ASSERT_TRUE(socket->doLoginIn("12345", "0123456789abcdef0123456789abcdefEXTRA", 1));

    ScrambledPeer::Packet logon;
    ASSERT_TRUE(peer.Recv(logon));
    EXPECT_EQ(logon.wWireSize, 8 + 46 + 4);  // the first packet carries the key
    ASSERT_EQ(logon.body.size(), sizeof(CMD_GR_LogonByUserID));
    CMD_GR_LogonByUserID record;
    std::memcpy(&record, logon.body.data(), sizeof(record));
    // The unary plus turns the field into a temporary value. EXPECT_EQ binds its arguments by
    // reference, and the fields of this 46-byte packed record need not be aligned for that.
    EXPECT_EQ(+record.cbLogonFlag, 1);
    EXPECT_EQ(+record.dwVersionCode, 7u);
    EXPECT_EQ(+record.dwChannelCode, 9u);
    EXPECT_EQ(+record.dwUserID, 12345u);
    EXPECT_STREQ(record.szPassword, "0123456789abcdef0123456789abcdef");

    const CMD_GR_UserAutoSit sit{INVALID_TABLE, {}};
    ASSERT_TRUE(socket->send_data(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit)));
    ScrambledPeer::Packet second;
    ASSERT_TRUE(peer.Recv(second));
    // 44 bytes: head and body without the 4 key bytes, which travel in the first packet alone.
    EXPECT_EQ(second.wWireSize, 8 + 36);

    // 0x39, 0x30, 0, 0 is 0x3039 with the low byte first, so 12345, the user id that logged on.
    ASSERT_TRUE(peer.Send(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, {0x39, 0x30, 0, 0}));
    // Without this wait doAction could run before the reader has queued anything, and the sink
    // would still be empty.
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].wMain, MAIN_LOGON);
    EXPECT_EQ(sink.events[0].wSub, SUB_GR_LOGON_SUCCESS);
    EXPECT_EQ(sink.events[0].body, (std::vector<uint8_t>{0x39, 0x30, 0, 0}));
    EXPECT_EQ(sink.events[0].wRawSize, 12);

    // With traffic gone both ways, the two ends must agree crosswise: what the client uses to send
    // is what the peer uses to receive, and the reverse. A key or round out of step would garble
    // the next packet.
    const CPacketScrambler client = GameSocket::GetProcessScramblerState();
    EXPECT_EQ(client.GetSendXorKey(), peer.Scrambler().GetRecvXorKey());
    EXPECT_EQ(client.GetRecvXorKey(), peer.Scrambler().GetSendXorKey());
    EXPECT_EQ(client.GetSendRound(), peer.Scrambler().GetRecvRound());
    EXPECT_EQ(client.GetRecvRound(), peer.Scrambler().GetSendRound());
}

TEST_F(NetworkGameSocket, FilterDropsCommandsNotAskedFor) {
    ConnectAndLogon();
    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_COME, {1, 2, 3}));  // not in the filter
    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_STATUS, {4}));
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    // The second call matters: had SUB_GR_USER_COME been queued ahead of the status packet, the
    // two calls would have produced two events instead of one.
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].wSub, SUB_GR_USER_STATUS);
}

TEST_F(NetworkGameSocket, KeepAliveIsAnsweredAndNeverPassedOn) {
    ConnectAndLogon();
    ASSERT_TRUE(peer.Send(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE));
    // The keep-alive is queued although SetUp did not add it to the filter, so the filter must let
    // it pass without it ever reaching the sink.
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    EXPECT_TRUE(sink.events.empty());
    ScrambledPeer::Packet answer;
    ASSERT_TRUE(peer.Recv(answer));
    EXPECT_EQ(answer.wMain, MAIN_KEEP_ALIVE);
    EXPECT_EQ(answer.wSub, SUB_KEEP_ALIVE);
    EXPECT_TRUE(answer.body.empty());
    // Just the head: there is no body, and the key already went out with the logon.
    EXPECT_EQ(answer.wWireSize, 8);
}

TEST_F(NetworkGameSocket, TwoQueuedPacketsTakeTwoFrames) {
    ConnectAndLogon();
    ASSERT_TRUE(peer.Send(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, {1, 0, 0, 0}));
    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_STATUS, {2}));
    ASSERT_TRUE(WaitQueued(2));
    // One call delivers one packet, in order of arrival. The third call below finds the queue
    // empty and must not repeat the last event.
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].wMain, MAIN_LOGON);
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].wMain, MAIN_USER);
    socket->doAction();
    EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(NetworkGameSocket, HeadOfSizeZeroIsSkippedAndSizeEightHasNoBody) {
    ConnectAndLogon();
    // Bytes 2 and 3 give a size of 0. The reader has to step over these 8 bytes and stay aligned
    // with the stream, or the status packet after them would not decode.
    const uint8_t empty[8] = {DATA_KIND_SCRAMBLED, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(peer.SendRaw(empty, sizeof(empty)));
    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_STATUS));
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_TRUE(sink.events[0].body.empty());
    EXPECT_EQ(sink.events[0].wRawSize, 8);
    EXPECT_FALSE(socket->isBroken());
}

TEST_F(NetworkGameSocket, BadHeadSizesBreakTheConnection) {
    // 1, 5 and 7 are not zero yet are smaller than the 8-byte head; 8193 and 0xFFFF lie above the
    // largest packet of 8192 bytes. Size 0 is left out because it is skipped rather than treated
    // as an error.
    for (const uint16_t wSize : {1, 5, 7, 8193, 0xFFFF}) {
        ConnectAndLogon();
        // The size is written low byte first: 8193 is 0x2001, so the bytes are 0x01 and 0x20.
        const uint8_t head[8] = {DATA_KIND_SCRAMBLED,
                                 0,
                                 static_cast<uint8_t>(wSize),
                                 static_cast<uint8_t>(wSize >> 8),
                                 0,
                                 0,
                                 0,
                                 0};
        ASSERT_TRUE(peer.SendRaw(head, sizeof(head)));
        ASSERT_TRUE(WaitFor([&] { return socket->isBroken(); })) << "size " << wSize;
        // The sink is shared by all rounds, so the count is cleared to let each round expect
        // exactly one report.
        sink.broken = 0;
        socket->doAction();
        EXPECT_EQ(sink.broken, 1) << "size " << wSize;
        // Needed before the next round can connect again with the same socket.
        socket->close_socket();
    }
}

TEST_F(NetworkGameSocket, KilledPeerIsReportedEveryFrame) {
    ConnectAndLogon();
    peer.Drop();
    ASSERT_TRUE(WaitFor([&] { return socket->isBroken(); }));
    // The broken state is reported on each pump, not once: two calls give two reports, so a sink
    // has to cope with repeats.
    socket->doAction();
    socket->doAction();
    EXPECT_EQ(sink.broken, 2);
}

TEST_F(NetworkGameSocket, SilenceOf31SecondsAfterTheFirstPacketIsBroken) {
    ConnectAndLogon();
    base::Clock::AdvanceMs(120'000);  // nothing received yet: no silence rule
    socket->doAction();
    EXPECT_EQ(sink.broken, 0);

    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_STATUS));
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    // The clock has not moved since the packet arrived, so this stops 1 ms short of the limit, and
    // the next step reaches exactly 31,000 ms. The earlier 120,000 ms do not count, as they passed
    // before the first packet.
    base::Clock::AdvanceMs(30'999);
    socket->doAction();
    EXPECT_EQ(sink.broken, 0);
    base::Clock::AdvanceMs(1);
    socket->doAction();
    EXPECT_EQ(sink.broken, 1);
}

TEST_F(NetworkGameSocket, SendRefusesOversizedBodiesAndClosedSockets) {
    // One byte above the limit, so the same buffer serves for the refused size and, one byte
    // shorter, for the largest size accepted.
    std::vector<uint8_t> body(MAX_SEND_BODY_SIZE + 1, 0x5A);
    EXPECT_FALSE(socket->send_data(MAIN_GAME, 5, body.data(), 10));  // not connected
    ConnectAndLogon();
    EXPECT_FALSE(socket->send_data(MAIN_GAME, 5, body.data(), static_cast<uint16_t>(body.size())));
    // A null body is refused when the size is not 0; commands without a body leave both arguments
    // out.
    EXPECT_FALSE(socket->send_data(MAIN_GAME, 5, nullptr, 4));
    // A refused call must leave the connection usable, which the full-size send below then proves.
    EXPECT_FALSE(socket->isBroken());
    ASSERT_TRUE(socket->send_data(MAIN_GAME, 5, body.data(), MAX_SEND_BODY_SIZE));
    ScrambledPeer::Packet big;
    ASSERT_TRUE(peer.Recv(big));
    EXPECT_EQ(big.body, std::vector<uint8_t>(MAX_SEND_BODY_SIZE, 0x5A));
    socket->close_socket();
    EXPECT_FALSE(socket->send_data(MAIN_USER, SUB_GR_USER_STANDUP_REQ));
}

TEST_F(NetworkGameSocket, WriteToAKilledPeerFailsAndMarksBroken) {
    ConnectAndLogon();
    peer.Drop();
    // Waiting is necessary: TCP may still accept a write just after the other end has gone, so an
    // immediate send could succeed.
    ASSERT_TRUE(WaitFor([&] { return socket->isBroken(); }));
    // The reader has shut the descriptor down: every later write fails.
    EXPECT_FALSE(socket->send_data(MAIN_USER, SUB_GR_USER_STANDUP_REQ));
}

TEST_F(NetworkGameSocket, CloseAndReconnectStartANewFirstPacket) {
    ConnectAndLogon();
    socket->close_socket();
    // Closing puts the process-wide state back to zero. If the count stayed, the next logon would
    // go out without its key, as 54 bytes instead of 58, and the newly accepted peer could not
    // decode it.
    const CPacketScrambler reset = GameSocket::GetProcessScramblerState();
    EXPECT_EQ(reset.GetSendPacketCount(), 0u);
    EXPECT_EQ(reset.GetSendXorKey(), 0u);
    EXPECT_EQ(reset.GetRecvXorKey(), 0u);
    EXPECT_EQ(reset.GetSendRound(), 0);
    EXPECT_EQ(reset.GetRecvRound(), 0);
    EXPECT_FALSE(socket->isConnected());

    ASSERT_GE(socket->call_socket("127.0.0.1", peer.Port()), 0);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(socket->doLoginIn("7", "pw", 0));
    ScrambledPeer::Packet logon;
    ASSERT_TRUE(peer.Recv(logon));
    EXPECT_EQ(logon.wWireSize, 8 + 46 + 4);
    ASSERT_TRUE(peer.Send(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, {7, 0, 0, 0}));
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].body, (std::vector<uint8_t>{7, 0, 0, 0}));
}

TEST_F(NetworkGameSocket, ConnectFailures) {
    EXPECT_EQ(socket->call_socket("not-an-address", peer.Port()), -2);
    EXPECT_EQ(socket->call_socket("127.0.0.1", 0), -2);
    EXPECT_EQ(socket->call_socket(nullptr, peer.Port()), -2);
    int port = 0;
    {
        // Takes a port and gives it up again when the scope ends, which leaves a port number with
        // no listener behind it.
        ScrambledPeer closed;
        port = closed.Port();
    }
    EXPECT_EQ(socket->call_socket("127.0.0.1", port), -2);
    EXPECT_FALSE(socket->isConnected());
}

TEST_F(NetworkGameSocket, SinkMayDestroyTheSocketInsideItsCallbacks) {
    ConnectAndLogon();
    // The hook frees the object whose doAction is still running, so doAction must not use its own
    // members once the sink has returned. The pointer raw serves for this one call and dangles
    // afterwards; the null check shows that the hook ran.
    sink.onEvent = [&] { socket.reset(); };
    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_STATUS, {1}));
    ASSERT_TRUE(WaitQueued(1));
    GameSocket* const raw = socket.get();
    raw->doAction();
    EXPECT_EQ(socket, nullptr);

    // onEvent is still set, but this socket adds no commands to its filter, so the broken report
    // is the callback under test here.
    socket = std::make_unique<GameSocket>();
    socket->setEventSink(&sink);
    ConnectAndLogon();
    sink.onBroken = [&] { socket.reset(); };
    peer.Drop();
    ASSERT_TRUE(WaitFor([&] { return socket->isBroken(); }));
    GameSocket* const raw2 = socket.get();
    raw2->doAction();
    EXPECT_EQ(socket, nullptr);
    EXPECT_EQ(sink.broken, 1);
}

// A peer that keeps sending while the client closes and destroys its socket: the readers
// must never touch a socket or context that is gone (run under the tsan preset too).
TEST_F(NetworkGameSocket, CloseAndDestroyWhileThePeerFloods) {
    // Repeated to hit different moments of the reader's work. Even rounds close first and then
    // destroy; odd rounds destroy a socket that is still connected.
    for (int round = 0; round < 20; ++round) {
        auto flooded = std::make_unique<GameSocket>();
        flooded->setEventSink(&sink);
        flooded->doAddCommand(MAIN_USER, SUB_GR_USER_STATUS);
        ASSERT_GE(flooded->call_socket("127.0.0.1", peer.Port()), 0);
        ASSERT_TRUE(peer.Accept());
        ASSERT_TRUE(flooded->doLoginIn("1", "pw", 0));
        ScrambledPeer::Packet logon;
        ASSERT_TRUE(peer.Recv(logon));
        std::atomic<bool> stop{false};
        // Captures locals by reference, so it has to be joined before the round ends. It stops on
        // the flag or on the first failed send.
        std::thread flood([&] {
            const std::vector<uint8_t> body(500, 1);
            while (!stop.load() && peer.Send(MAIN_USER, SUB_GR_USER_STATUS, body)) {
            }
        });
        // Makes sure packets are flowing, so that the close below meets a busy reader instead of
        // an idle one.
        ASSERT_TRUE(WaitFor([&] { return flooded->getQueuedCount() > 0; }));
        flooded->doAction();
        if (round % 2 == 0) {
            flooded->close_socket();
            EXPECT_FALSE(flooded->send_data(MAIN_USER, SUB_GR_USER_STANDUP_REQ));
        }
        flooded.reset();  // odd rounds: destroyed while connected
        stop.store(true);
        flood.join();  // its writes fail once the client's descriptor is gone
        // Done after the join, because the flood thread uses the peer up to that point. The next
        // round then accepts a fresh connection.
        peer.Drop();
    }
}

TEST_F(NetworkGameSocket, DestroyWhileTheReaderWaitsForABody) {
    ConnectAndLogon();
    // The size bytes 0x00, 0x20 make 0x2000, which is 8192, the largest size allowed. With the
    // head read, 8184 bytes are still due and 100 arrive, so the reader is left waiting inside the
    // body when the socket is destroyed.
    const uint8_t head[8] = {DATA_KIND_SCRAMBLED, 0, 0x00, 0x20, 2, 0, 101, 0};  // 8192 bytes
    ASSERT_TRUE(peer.SendRaw(head, sizeof(head)));
    const std::vector<uint8_t> part(100, 3);
    ASSERT_TRUE(peer.SendRaw(part.data(), part.size()));
    socket.reset();
    // A second socket on the process-wide scrambler is untouched by the old reader.
    socket = std::make_unique<GameSocket>();
    socket->setEventSink(&sink);
    socket->doAddCommand(MAIN_USER, SUB_GR_USER_STATUS);
    ConnectAndLogon();
    ASSERT_TRUE(peer.Send(MAIN_USER, SUB_GR_USER_STATUS, {9}));
    ASSERT_TRUE(WaitQueued(1));
    socket->doAction();
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].body, std::vector<uint8_t>{9});
}

TEST(NetworkGameSocketOwnScrambler, SocketsWithTheirOwnScramblerRunSideBySide) {
    ScrambledPeer peerA;
    ScrambledPeer peerB;
    // With the process-wide scrambler these two would advance the same keys, rounds and packet
    // count, and each would upset the other's stream.
    GameSocket a(GameSocket::ScramblerScope::Connection);
    GameSocket b(GameSocket::ScramblerScope::Connection);
    RecordingSink sinkA;
    RecordingSink sinkB;
    a.setEventSink(&sinkA);
    b.setEventSink(&sinkB);
    a.doAddCommand(MAIN_LOGON, SUB_GR_LOGON_SUCCESS);
    b.doAddCommand(MAIN_LOGON, SUB_GR_LOGON_SUCCESS);
    ASSERT_GE(a.call_socket("127.0.0.1", peerA.Port()), 0);
    ASSERT_TRUE(peerA.Accept());
    ASSERT_GE(b.call_socket("127.0.0.1", peerB.Port()), 0);
    ASSERT_TRUE(peerB.Accept());
    ScrambledPeer::Packet p;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(a.doLoginIn("1", "a", 0));
        ASSERT_TRUE(b.doLoginIn("2", "b", 0));
        ASSERT_TRUE(peerA.Recv(p));
        // The first packet is 8 + 46 + 4 = 58 bytes, later ones are 54 without the key. With the
        // sends interleaved, a shared packet count would make b's first packet 54 bytes.
        EXPECT_EQ(p.wWireSize, i == 0 ? 58 : 54);
        ASSERT_TRUE(peerB.Recv(p));
        EXPECT_EQ(p.wWireSize, i == 0 ? 58 : 54);
    }
    ASSERT_TRUE(peerA.Send(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, {1, 0, 0, 0}));
    ASSERT_TRUE(peerB.Send(MAIN_LOGON, SUB_GR_LOGON_SUCCESS, {2, 0, 0, 0}));
    ASSERT_TRUE(WaitFor([&] { return a.getQueuedCount() == 1 && b.getQueuedCount() == 1; }));
    a.doAction();
    b.doAction();
    ASSERT_EQ(sinkA.events.size(), 1u);
    ASSERT_EQ(sinkB.events.size(), 1u);
    EXPECT_EQ(sinkA.events[0].body[0], 1);
    EXPECT_EQ(sinkB.events[0].body[0], 2);
}

}  // namespace

namespace {

// A server that never stops talking: every read gets the next scrambled packet.
class EndlessServerChannel : public IStreamChannel {
public:
    // Fills the buffer completely from the current packet and builds a new one whenever that is
    // used up, so a read may cross a packet boundary: with 10 bytes left, a request for 20 takes
    // 10, makes a packet and takes 10 more. At the start position and size are both 0, which
    // triggers the first packet.
    bool RecvExact(uint8_t* const pcbBuffer, const size_t dwSize) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The server side cannot scramble anything until SendAll has decoded the client's keyed
        // packet.
        m_wake.wait(lock, [&] { return m_bShut || m_bKeyed; });
        // Shutdown wins over the key. Otherwise reads would go on succeeding and the reader would
        // not end.
        if (m_bShut) return false;
        size_t done = 0;
        while (done < dwSize) {
            if (m_dwPos == m_dwSize) NextPacket();
            const size_t n = std::min(dwSize - done, m_dwSize - m_dwPos);
            std::memcpy(pcbBuffer + done, m_cbPacket + m_dwPos, n);
            m_dwPos += n;
            done += n;
        }
        return true;
    }
    // Decodes what the client sends until one packet succeeds, which sets up the scrambler for
    // NextPacket. After that, sends are accepted and ignored. The copy is there because the input
    // is const, while the scrambler needs a writable buffer with slack.
    bool SendAll(const uint8_t* const pcbBuffer, const size_t dwSize) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bKeyed) {
            uint8_t copy[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
            std::memcpy(copy, pcbBuffer, dwSize);
            m_bKeyed =
                m_server.CrevasseBuffer(copy, static_cast<uint16_t>(dwSize), sizeof(copy)) != 0;
            m_wake.notify_all();
        }
        return true;
    }
    void Shutdown() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShut = true;
        m_wake.notify_all();
    }

private:
    // Call with m_mutex held. The commands go in as low bytes at offsets 4 and 6, their high bytes
    // staying zero, and the packet is 8000 bytes long including its head.
    void NextPacket() {
        std::memset(m_cbPacket, 0, sizeof(m_cbPacket));
        m_cbPacket[4] = static_cast<uint8_t>(MAIN_USER);
        m_cbPacket[6] = static_cast<uint8_t>(SUB_GR_USER_STATUS);
        m_dwSize = m_server.EncryptBuffer(m_cbPacket, 8000, sizeof(m_cbPacket));
        m_dwPos = 0;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // One object serves both directions: decoding in SendAll gives it the state that EncryptBuffer
    // needs.
    CPacketScrambler m_server{CPacketScrambler::Side::Server};
    bool m_bKeyed = false;
    bool m_bShut = false;
    uint8_t m_cbPacket[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
    size_t m_dwSize = 0;
    size_t m_dwPos = 0;
};

TEST(NetworkGameSocketQueue, AServerFloodingFasterThanThePumpBreaksTheConnection) {
    GameSocket socket(GameSocket::ScramblerScope::Connection);
    RecordingSink sink;
    socket.setEventSink(&sink);
    socket.doAddCommand(MAIN_USER, SUB_GR_USER_STATUS);
    // Attaching a channel takes the place of call_socket and starts the reader, which blocks until
    // the logon below delivers the key.
    ASSERT_TRUE(socket.attach_channel(std::make_shared<EndlessServerChannel>()));
    ASSERT_TRUE(socket.doLoginIn("1", "pw", 0));
    // Nothing pumps the queue in the meantime, so it can just grow until the reader hits the
    // limit.
    ASSERT_TRUE(WaitFor([&] { return socket.isBroken(); }));
    EXPECT_LE(socket.getQueuedCount() * 8000, GameSocket::MAX_QUEUED_BYTES);
    // Together with the line above this pins the count to the largest number of 8000-byte packets
    // that fits the limit: the one that would exceed it is not queued, and one fewer would mean
    // breaking off too early.
    EXPECT_GT(socket.getQueuedCount() * 8000, GameSocket::MAX_QUEUED_BYTES - 8000);
    socket.doAction();
    EXPECT_EQ(sink.broken, 1);
    // The broken state goes first: packets still waiting in the queue are not delivered.
    EXPECT_TRUE(sink.events.empty());
}

}  // namespace

namespace {

// A stream whose reader takes its time to notice the shutdown.
class SlowToStopChannel : public IStreamChannel {
public:
    // Blocks until Shutdown, then dawdles for 100 ms. The lock is released before the sleep so
    // that Reading and Shutdown are not held up, and m_bReturned is set last, so a close that did
    // not wait would still see false.
    bool RecvExact(uint8_t*, size_t) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bReading = true;
        m_wake.wait(lock, [&] { return m_bShut; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        m_bReturned = true;
        return false;
    }
    bool SendAll(const uint8_t*, size_t) override { return true; }
    void Shutdown() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShut = true;
        m_wake.notify_all();
    }
    bool Reading() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bReading;
    }
    // Atomic because the test reads it without the mutex.
    std::atomic<bool> m_bReturned{false};

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bReading = false;
    bool m_bShut = false;
};

// Nothing of a closed connection runs on: close_socket returns once the reader has ended,
// whether it was waiting for bytes or had not even started reading.
TEST(NetworkGameSocketClose, CloseWaitsForTheReaderToEnd) {
    for (const bool waitForReading : {true, false}) {
        SCOPED_TRACE(waitForReading ? "reader waiting for bytes" : "reader just started");
        GameSocket socket(GameSocket::ScramblerScope::Connection);
        // The test keeps its own share of the channel, so the flags can be read after the socket
        // has let go of it.
        auto channel = std::make_shared<SlowToStopChannel>();
        ASSERT_TRUE(socket.attach_channel(channel));
        if (waitForReading) {
            ASSERT_TRUE(WaitFor([&] { return channel->Reading(); }));
        }
        socket.close_socket();
        // Without the wait, the reader may or may not have entered RecvExact before the close.
        // m_bReading is not cleared again, so it tells which happened: if the reader got in, it
        // must also have come out; if not, there is nothing to check.
        if (waitForReading || channel->Reading()) {
            EXPECT_TRUE(channel->m_bReturned);
        }
    }
}

}  // namespace

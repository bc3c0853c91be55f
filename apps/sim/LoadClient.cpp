/*
 * Plays many card clients at once against one or more room servers and measures how the servers
 * hold up. RunLoad makes the connections, drives them from a 10 ms timer on one thread, and adds
 * up their figures when the last handler has run. Each connection logs a table client on, passes
 * packets both ways through its scrambler and times keep-alive probes. Round-trip samples and hand
 * end records go into containers that all connections share; no locks are needed, because every
 * handler runs inside the one io.run().
 */
#include "LoadClient.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/PacketHead.h"
#include "Network/RoomCommands.h"
#include "Server/CMD_Game.h"

namespace {

using Clock = std::chrono::steady_clock;

// Microseconds of a clock that is not moved by changes of the wall time. Its zero point is
// arbitrary, so only differences mean something. Tick's qwNowMs counts from the start of the run
// instead; the two must not be mixed.
uint64_t NowUs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
            .count());
}

// One hand, known by its end record: when the first copy came in, and how many connections got
// one. The time is not renewed by later copies.
struct EndSeen {
    uint64_t qwFirstMs;
    uint32_t dwSeen;
};
using EndRecords = std::unordered_map<std::string, std::vector<EndSeen>>;
constexpr uint64_t kSameHandMs = 3000;

// One simulated player, who may go through several connections. Pending handlers hold a shared
// pointer and so keep the object alive. Each also carries the round it was started in and does
// nothing once m_qwRound has moved on. m_bAway marks the pause before a retry, m_bBroken the final
// end.
class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
public:
    LoadConnection(asio::io_context& io, const uint32_t dwUserID, std::string digest,
                   std::vector<double>& samples, EndRecords& ends,
                   std::vector<asio::ip::tcp::endpoint> servers, const bool bReconnect,
                   const SimPolicy policy)
        : m_Io(io),
          m_Ends(ends),
          m_Socket(io),
          m_Retry(io),
          m_dwUserID(dwUserID),
          m_strDigest(std::move(digest)),
          m_Samples(samples),
          m_Servers(servers),
          m_bReconnect(bReconnect),
          m_Policy(policy) {}

    // Opens a connection, the first one as well as each retry. The index wraps: with three
    // servers, 3 means server 0 again. What belonged to the former connection is replaced, and the
    // new round silences its handlers.
    void Start(const size_t dwServer) {
        m_dwServer = dwServer % m_Servers.size();
        const uint64_t qwRound = ++m_qwRound;
        m_Scrambler = CPacketScrambler(CPacketScrambler::Side::Client);
        // Packets still queued were scrambled for the former connection and mean nothing on the
        // new one.
        m_WriteQueue.clear();
        m_qwProbeSentUs = 0;
        // The client sends through this object. It may hold the plain pointer, as it is owned here
        // and cannot live longer.
        m_pClient = std::make_unique<SimTableClient>(
            m_Policy,
            [this](uint16_t m, uint16_t s, const void* d, uint16_t n) { return Send(m, s, d, n); });
        m_Socket = asio::ip::tcp::socket(m_Io);
        auto self = shared_from_this();
        m_Socket.async_connect(
            m_Servers[m_dwServer], [self, qwRound](const asio::error_code& error) {
                if (qwRound != self->m_qwRound) return;
                if (error) return self->Break("cannot connect: " + error.message());
                self->m_bConnected = true;
                // Without this the system may hold small packets back to join them, and the wait
                // would show up in the round trips. A failure is ignored, since the connection
                // works either way.
                asio::ip::tcp::no_delay option(true);
                asio::error_code ignored;
                self->m_Socket.set_option(option, ignored);
                self->m_pClient->Logon(self->m_dwUserID, self->m_strDigest.c_str());
                // The wish to stop may have come before this client existed, so it is passed on to
                // each new one.
                if (self->m_bNoMoreHands) self->m_pClient->StopAfterHand();
                self->ReadHead(qwRound);
            });
    }

    // Every tick: the client's due actions and the keep-alive probe.
    void Tick(const uint64_t qwNowMs, const int nProbeMs) {
        // m_bAway has to be asked too: m_bConnected stays true through the pause after a break,
        // while m_pClient is already gone.
        if (!m_bConnected || m_bBroken || m_bAway) return;
        m_pClient->Poll(qwNowMs);
        const uint64_t qwNowUs = NowUs();
        // A probe without an answer for 5 seconds is given up and yields no sample; otherwise no
        // further probe could leave.
        if (m_qwProbeSentUs != 0 && qwNowUs - m_qwProbeSentUs > 5'000'000) m_qwProbeSentUs = 0;
        // One probe is under way at a time. With a period of 1000 ms, a probe sent at 5000 makes
        // the next due at 6000; if the answer comes at 7200, the next one leaves on the first tick
        // after that.
        if (m_qwProbeSentUs == 0 && qwNowMs >= m_qwNextProbeMs) {
            m_qwNextProbeMs = qwNowMs + static_cast<uint64_t>(nProbeMs);
            m_qwProbeSentUs = qwNowUs;
            ++m_qwProbes;
            Send(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, nullptr, 0);
        }
    }

    // Ends the player for good. The stop flag and the new round come first, so handlers that are
    // woken by the closing do nothing. The client is kept, so Stats can still be read afterwards.
    void Close() {
        m_bStopping = true;
        ++m_qwRound;
        asio::error_code ignored;
        m_Retry.cancel();
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }

    // Tells that the latest attempt got through. It stays true after that connection broke, until
    // the retry begins, so RunLoad asks Broken as well.
    bool Connected() const { return m_bConnected; }
    // Why the connection broke ("" while it holds).
    const std::string& BreakReason() const { return m_strBreak; }
    bool Broken() const { return m_bBroken; }
    uint64_t Probes() const { return m_qwProbes; }
    uint64_t ServerKeepAlives() const { return m_qwServerKeepAlives; }
    uint64_t Reconnects() const { return m_qwReconnects; }
    uint64_t HandsLost() const { return m_qwHandsLost; }
    // The sums of earlier connections plus those of the client now in place, if there is one.
    SimStats Stats() const {
        SimStats stats = m_Past;
        if (m_pClient != nullptr) stats.Add(m_pClient->Stats());
        return stats;
    }
    // In milliseconds of the run, like Tick's time. With 4 clients and a period of 2000, RunLoad
    // hands out 1000, 1500, 2000 and 2500.
    void SetFirstProbe(const uint64_t qwAtMs) { m_qwNextProbeMs = qwAtMs; }
    // Finishes the hand in play and starts no other.
    void StopAfterHand() {
        // Remembered here as well, for a client that a later reconnect will make.
        m_bNoMoreHands = true;
        if (m_pClient != nullptr) m_pClient->StopAfterHand();
    }
    bool InHand() const { return m_pClient != nullptr && m_pClient->InHand(); }

private:
    // A broken connection ends the player, or (coming back) waits a moment and connects to
    // the next server; the hand in play is lost.
    void Break(const std::string& strReason) {
        // The first reason stands: once the player is away or broken, further errors of the same
        // connection change nothing.
        if (m_bBroken || m_bAway) return;
        const bool bWasConnected = m_bConnected;
        // Fifty failed connects in a row are each followed by a new try; the next failure ends the
        // player. With 200 ms between tries that is at least 10 seconds. Losing an established
        // connection sets the count back to 0.
        if (!m_bReconnect || m_bStopping || (!bWasConnected && m_qwReconnectTries >= 50)) {
            m_strBreak = strReason;
            m_bBroken = true;
            return;
        }
        m_bAway = true;
        ++m_qwRound;
        if (m_pClient != nullptr) {
            // Cards still held are taken as the sign of a hand in play.
            if (m_pClient->HandCount() > 0) ++m_qwHandsLost;
            // The figures must be saved before the client goes, or the hands of this connection
            // would be missing from the totals.
            m_Past.Add(m_pClient->Stats());
            m_pClient.reset();
        }
        asio::error_code ignored;
        m_Socket.close(ignored);
        m_qwReconnectTries = bWasConnected ? 0 : m_qwReconnectTries + 1;
        auto self = shared_from_this();
        m_Retry.expires_after(std::chrono::milliseconds(200));
        m_Retry.async_wait([self](const asio::error_code& error) {
            // Close cancels the timer, which arrives here as an error. The flag covers a timer
            // that had already run out when Close was called.
            if (error || self->m_bStopping) return;
            self->m_bAway = false;
            self->m_bConnected = false;
            ++self->m_qwReconnects;
            self->Start(self->m_dwServer + 1);
        });
    }
    // The players of one table get the same end record at the same moment. Another table
    // may end the same hand later (a prepared deal played alike): a record seen again more
    // than a few seconds after its first sight is another hand.
    void SeeEnd(std::string body) {
        // With a first copy at 10000 ms, copies at 10002 and 10005 bring the count to 3. The same
        // bytes at 14000 lie more than 3000 ms after the first and start a new entry.
        const uint64_t qwNowMs = NowUs() / 1000;
        std::vector<EndSeen>& seen = m_Ends[std::move(body)];
        for (EndSeen& end : seen) {
            if (qwNowMs - end.qwFirstMs <= kSameHandMs) {
                ++end.dwSeen;
                return;
            }
        }
        seen.push_back({qwNowMs, 1});
    }
    void BreakOnRead(const asio::error_code& error) {
        // An orderly close gets a wording of its own, so that RunLoad's count of reasons keeps it
        // apart from real read errors.
        Break(error == asio::error::eof ? "closed by the server"
                                        : "read failed: " + error.message());
    }

    // Builds head and body, scrambles them in place and queues the result. True means queued, not
    // delivered: a write that fails later ends up in Break.
    bool Send(const uint16_t wMain, const uint16_t wSub, const void* pData, const uint16_t wSize) {
        if (m_bBroken || m_bAway || wSize > MAX_SEND_BODY_SIZE) return false;
        // The extra room lets the scrambled packet be longer than the plain one. EncryptBuffer is
        // told the full capacity, and the packet is then cut to the size it returns.
        std::vector<uint8_t> packet(PACKET_HEAD_SIZE + wSize + SCRAMBLE_SLACK, 0);
        CMD_Head head{};
        head.CommandInfo.wMainCmdID = wMain;
        head.CommandInfo.wSubCmdID = wSub;
        std::memcpy(packet.data(), &head, sizeof(head));
        if (wSize > 0) std::memcpy(packet.data() + PACKET_HEAD_SIZE, pData, wSize);
        const uint16_t wSendSize = m_Scrambler.EncryptBuffer(
            packet.data(), static_cast<uint16_t>(PACKET_HEAD_SIZE + wSize),
            static_cast<uint16_t>(packet.size()));
        if (wSendSize == 0) return false;
        packet.resize(wSendSize);
        m_WriteQueue.push_back(std::move(packet));
        // A size of 1 means that no write was running, so one is started. Otherwise the running
        // write's handler takes the next packet: two async_write calls on one socket must not
        // overlap, or their bytes could mix.
        if (m_WriteQueue.size() == 1) WriteNext(m_qwRound);
        return true;
    }

    // The packet stays at the front until its write is done, because the buffer points into it.
    // Adding to the end of a deque leaves the elements already there in place.
    void WriteNext(const uint64_t qwRound) {
        auto self = shared_from_this();
        asio::async_write(m_Socket, asio::buffer(m_WriteQueue.front()),
                          [self, qwRound](const asio::error_code& error, size_t) {
                              // Nothing is popped for an older round: the queue is emptied by
                              // Start and may already hold packets of the new connection.
                              if (qwRound != self->m_qwRound) return;
                              if (error) return self->Break("write failed: " + error.message());
                              self->m_WriteQueue.pop_front();
                              if (!self->m_WriteQueue.empty()) self->WriteNext(qwRound);
                          });
    }

    // Reads exactly one head, whose size field tells how much body follows. ReadHead, ReadBody and
    // OnPacket call each other in a ring, so a single read at a time uses m_cbBuffer.
    void ReadHead(const uint64_t qwRound) {
        auto self = shared_from_this();
        asio::async_read(m_Socket, asio::buffer(m_cbBuffer, PACKET_HEAD_SIZE),
                         [self, qwRound](const asio::error_code& error, size_t) {
                             if (qwRound != self->m_qwRound) return;
                             if (error) return self->BreakOnRead(error);
                             // The size is read before unscrambling, low byte first: 0x10 and 0x01
                             // give 272. It counts the head too.
                             const uint16_t wSize = static_cast<uint16_t>(
                                 self->m_cbBuffer[2] | (self->m_cbBuffer[3] << 8));
                             if (wSize == 0) return self->ReadHead(qwRound);
                             // Must come before ReadBody, which reads wSize minus the head into a
                             // buffer of fixed length.
                             if (!IsValidPacketSize(wSize))
                                 return self->Break("a packet of a bad size");
                             if (wSize == PACKET_HEAD_SIZE) return self->OnPacket(wSize, qwRound);
                             self->ReadBody(wSize, qwRound);
                         });
    }

    void ReadBody(const uint16_t wSize, const uint64_t qwRound) {
        auto self = shared_from_this();
        asio::async_read(m_Socket,
                         asio::buffer(m_cbBuffer + PACKET_HEAD_SIZE, wSize - PACKET_HEAD_SIZE),
                         [self, wSize, qwRound](const asio::error_code& error, size_t) {
                             if (qwRound != self->m_qwRound) return;
                             if (error) return self->BreakOnRead(error);
                             self->OnPacket(wSize, qwRound);
                         });
    }

    void OnPacket(const uint16_t wSize, const uint64_t qwRound) {
        // Works in place and returns the plain length, with 0 for failure. The command numbers can
        // be read only after this.
        const uint16_t wPlain = m_Scrambler.CrevasseBuffer(m_cbBuffer, wSize, sizeof(m_cbBuffer));
        if (wPlain == 0) return Break("a packet that does not unscramble");
        const uint16_t wMain = static_cast<uint16_t>(m_cbBuffer[4] | (m_cbBuffer[5] << 8));
        const uint16_t wSub = static_cast<uint16_t>(m_cbBuffer[6] | (m_cbBuffer[7] << 8));
        if (wMain == MAIN_KEEP_ALIVE && wSub == SUB_KEEP_ALIVE) {
            // An answer and the server's own keep-alive look alike, so an outstanding probe
            // decides. With one under way the packet closes it, and 2500 microseconds become a
            // sample of 2.5 ms; with none it is the server asking, and it gets a reply.
            if (m_qwProbeSentUs != 0) {
                m_Samples.push_back(static_cast<double>(NowUs() - m_qwProbeSentUs) / 1000.0);
                m_qwProbeSentUs = 0;
            } else {
                ++m_qwServerKeepAlives;
                Send(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, nullptr, 0);
            }
        } else {
            if (wMain == MAIN_GAME && wSub == SUB_S_GAME_END && wPlain > PACKET_HEAD_SIZE)
                SeeEnd(std::string(reinterpret_cast<const char*>(m_cbBuffer) + PACKET_HEAD_SIZE,
                                   wPlain - PACKET_HEAD_SIZE));
            m_pClient->OnMessage(
                wMain, wSub, wPlain > PACKET_HEAD_SIZE ? m_cbBuffer + PACKET_HEAD_SIZE : nullptr,
                static_cast<uint16_t>(wPlain - PACKET_HEAD_SIZE));
            if (qwRound != m_qwRound) return;  // (a send inside broke the connection)
        }
        // The next read starts after the message is dealt with, since the client was given a
        // pointer into the buffer that this read fills.
        ReadHead(qwRound);
    }

    asio::io_context& m_Io;
    EndRecords& m_Ends;  // hand end records, and how many saw each
    asio::ip::tcp::socket m_Socket;
    asio::steady_timer m_Retry;
    uint32_t m_dwUserID;
    std::string m_strDigest;
    bool m_bNoMoreHands = false;
    // Round trips in milliseconds, one list for all connections. RunLoad owns it, as it does the
    // end records.
    std::vector<double>& m_Samples;
    std::vector<asio::ip::tcp::endpoint> m_Servers;
    bool m_bReconnect;
    SimPolicy m_Policy;
    size_t m_dwServer = 0;
    uint64_t m_qwRound = 0;  // handlers of an earlier connection see a newer round and stop
    std::unique_ptr<SimTableClient> m_pClient;
    SimStats m_Past;  // the hands of earlier connections
    CPacketScrambler m_Scrambler{CPacketScrambler::Side::Client};
    std::deque<std::vector<uint8_t>> m_WriteQueue;
    uint8_t m_cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
    bool m_bConnected = false;
    bool m_bBroken = false;
    bool m_bAway = false;  // between a break and the next connection
    bool m_bStopping = false;
    std::string m_strBreak;
    // Time by NowUs, with 0 for "no probe under way".
    uint64_t m_qwProbeSentUs = 0;
    // Time in milliseconds of the run, not by NowUs.
    uint64_t m_qwNextProbeMs = 0;
    uint64_t m_qwProbes = 0;
    uint64_t m_qwServerKeepAlives = 0;
    uint64_t m_qwReconnects = 0;
    // Failed connects in a row, as opposed to m_qwReconnects, which counts all retries.
    uint64_t m_qwReconnectTries = 0;
    uint64_t m_qwHandsLost = 0;
};

double Percentile(std::vector<double>& sorted, const double fRank) {
    if (sorted.empty()) return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(fRank * sorted.size()));
    return sorted[index];
}

}  // namespace

LoadResult RunLoad(const LoadOptions& options) {
    asio::io_context io;
    LoadResult result;
    std::vector<asio::ip::tcp::endpoint> servers;
    std::vector<LoadServer> all;
    if (options.players.empty()) {
        all.push_back(LoadServer{options.strHost, options.nPort});
        all.insert(all.end(), options.more.begin(), options.more.end());
    } else {
        for (const LoadPlayer& p : options.players) {
            // Each server is taken once, in the order in which the players first name it.
            const bool known = std::any_of(all.begin(), all.end(), [&](const LoadServer& s) {
                return s.strHost == p.server.strHost && s.nPort == p.server.nPort;
            });
            if (!known) all.push_back(p.server);
        }
    }
    for (const LoadServer& server : all) {
        asio::error_code error;
        // Takes numeric addresses only. One that does not parse ends the run at once with an
        // untouched result.
        const asio::ip::address address = asio::ip::make_address(server.strHost, error);
        if (error) return result;
        servers.emplace_back(address, static_cast<uint16_t>(server.nPort));
    }
    const int nClients =
        options.players.empty() ? options.nClients : static_cast<int>(options.players.size());

    std::vector<double> samples;
    EndRecords ends;
    std::vector<std::shared_ptr<LoadConnection>> connections;
    const auto start = Clock::now();
    auto nowMs = [&] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    for (int i = 0; i < nClients; ++i) {
        std::shared_ptr<LoadConnection> connection;
        // Start wraps this number, so made-up players are dealt out in turn: with three servers,
        // player 4 goes to server 1.
        size_t first = static_cast<size_t>(i);
        if (options.players.empty()) {
            // A made-up player: his id and a digest of it.
            const uint32_t dwUserID = options.dwFirstUser + static_cast<uint32_t>(i);
            char szPassword[33];
            // Thirty-two hex digits and the closing zero. The product wraps at 32 bits, so there
            // are 24 leading zeros and up to 8 digits: player 1 gets 9e3779b1 at the end. The
            // factor is odd, so different ids give different digests.
            std::snprintf(szPassword, sizeof(szPassword), "%032x", dwUserID * 2654435761u);
            connection = std::make_shared<LoadConnection>(io, dwUserID, szPassword, samples, ends,
                                                          servers, options.bReconnect,
                                                          options.policy);
        } else {
            const LoadPlayer& p = options.players[static_cast<size_t>(i)];
            // An index in "all" is also one in "servers", as the loop above added one endpoint for
            // each entry.
            for (size_t k = 0; k < all.size(); ++k) {
                if (all[k].strHost == p.server.strHost && all[k].nPort == p.server.nPort) first = k;
            }
            connection = std::make_shared<LoadConnection>(io, p.dwUserID, p.strDigest, samples,
                                                          ends, servers, options.bReconnect,
                                                          options.policy);
        }
        // Probes spread over the period, so they do not all leave at once.
        connection->SetFirstProbe(1000 + static_cast<uint64_t>(i) *
                                             static_cast<uint64_t>(options.nProbeMs) /
                                             static_cast<uint64_t>(std::max(1, nClients)));
        // Only queues the connect; it goes forward once io.run is called.
        connection->Start(first);
        connections.push_back(std::move(connection));
    }

    asio::steady_timer tick(io);
    const auto deadline = start + std::chrono::seconds(options.nSeconds);
    // The connections' ticks run in slices, each its own handler, so that answers arriving
    // meanwhile are read between slices and their round trips are not held up by the loop.
    constexpr size_t kSlice = 64;
    // With 150 connections the slices are 0 to 63, 64 to 127 and 128 to 149, each with a fresh
    // time. The posted handlers refer to this local function, which holds because io.run returns
    // before RunLoad does.
    std::function<void(size_t)> tickSlice = [&](const size_t dwFrom) {
        const uint64_t qwNow = nowMs();
        const size_t dwTo = std::min(connections.size(), dwFrom + kSlice);
        for (size_t i = dwFrom; i < dwTo; ++i) connections[i]->Tick(qwNow, options.nProbeMs);
        if (dwTo < connections.size()) asio::post(io, [&tickSlice, dwTo] { tickSlice(dwTo); });
    };
    std::function<void()> onTick = [&] {
        tickSlice(0);
        // Also true for an empty list, so a run without clients ends on its first tick.
        result.bAllBroken = std::all_of(connections.begin(), connections.end(),
                                        [](const auto& c) { return c->Broken(); });
        const auto now = Clock::now();
        // Past the deadline, hands in play get up to nFinishHandsSeconds more. Each tick asks
        // every client to stop after its hand and looks whether one is still playing; when none
        // is, the code falls through to the closing below.
        if (now >= deadline && !result.bAllBroken && options.nFinishHandsSeconds > 0 &&
            now < deadline + std::chrono::seconds(options.nFinishHandsSeconds)) {
            bool bPlaying = false;
            for (auto& connection : connections) {
                connection->StopAfterHand();
                bPlaying = bPlaying || (!connection->Broken() && connection->InHand());
            }
            if (bPlaying) {
                tick.expires_after(std::chrono::milliseconds(10));
                tick.async_wait([&](const asio::error_code&) { onTick(); });
                return;
            }
        }
        if (now >= deadline || result.bAllBroken) {
            for (auto& connection : connections) {
                // Noted before Close. A player who is between tries at this moment, with no
                // connection made, counts as not connected in time.
                if (connection->Broken() || !connection->Connected()) {
                    ++result.nBroken;
                    ++result.breaks[connection->Broken() ? connection->BreakReason()
                                                         : "not connected in time"];
                }
                connection->Close();
            }
            // The timer is not set again. With all sockets closed and retries cancelled, io.run
            // runs out of work and returns.
            return;
        }
        tick.expires_after(std::chrono::milliseconds(10));
        tick.async_wait([&](const asio::error_code&) { onTick(); });
    };
    // The first tick runs directly and sets the timer; the connections skip it, as none is
    // connected yet.
    onTick();
    io.run();

    for (const auto& connection : connections) {
        if (connection->Connected()) ++result.nConnected;
        result.qwProbes += connection->Probes();
        result.qwServerKeepAlives += connection->ServerKeepAlives();
        result.qwReconnects += connection->Reconnects();
        result.qwHandsLost += connection->HandsLost();
        result.stats.Add(connection->Stats());
    }
    for (const auto& [body, hands] : ends) {
        for (const EndSeen& hand : hands) {
            // A table has three players, so one hand is seen by at most three. A higher count
            // means that equal end records came from several tables within the time window.
            if (hand.dwSeen <= 3) {
                ++result.qwHandsSeenBy[hand.dwSeen];
            } else {
                ++result.qwHandsSeenByMore;
            }
        }
    }
    // Percentile relies on this order, and so does taking the last sample as the maximum.
    std::sort(samples.begin(), samples.end());
    result.fP50Ms = Percentile(samples, 0.50);
    result.fP90Ms = Percentile(samples, 0.90);
    result.fP99Ms = Percentile(samples, 0.99);
    result.fMaxMs = samples.empty() ? 0 : samples.back();
    return result;
}

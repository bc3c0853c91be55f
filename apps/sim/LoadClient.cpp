#include "LoadClient.h"

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/PacketHead.h"
#include "Network/RoomCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

uint64_t NowUs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
            .count());
}

class LoadConnection : public std::enable_shared_from_this<LoadConnection> {
public:
    LoadConnection(asio::io_context& io, const uint32_t dwUserID, std::string digest,
                   std::vector<double>& samples)
        : m_Socket(io),
          m_dwUserID(dwUserID),
          m_strDigest(std::move(digest)),
          m_Samples(samples),
          m_Client(SimPolicy::Trustee, [this](uint16_t m, uint16_t s, const void* d, uint16_t n) {
              return Send(m, s, d, n);
          }) {}

    void Start(const asio::ip::tcp::endpoint& endpoint) {
        auto self = shared_from_this();
        m_Socket.async_connect(endpoint, [self](const asio::error_code& error) {
            if (error) return self->Break("cannot connect: " + error.message());
            self->m_bConnected = true;
            asio::ip::tcp::no_delay option(true);
            asio::error_code ignored;
            self->m_Socket.set_option(option, ignored);
            self->m_Client.Logon(self->m_dwUserID, self->m_strDigest.c_str());
            self->ReadHead();
        });
    }

    // Every tick: the client's due actions and the keep-alive probe.
    void Tick(const uint64_t qwNowMs, const int nProbeMs) {
        if (!m_bConnected || m_bBroken) return;
        m_Client.Poll(qwNowMs);
        const uint64_t qwNowUs = NowUs();
        if (m_qwProbeSentUs != 0 && qwNowUs - m_qwProbeSentUs > 5'000'000) m_qwProbeSentUs = 0;
        if (m_qwProbeSentUs == 0 && qwNowMs >= m_qwNextProbeMs) {
            m_qwNextProbeMs = qwNowMs + static_cast<uint64_t>(nProbeMs);
            m_qwProbeSentUs = qwNowUs;
            ++m_qwProbes;
            Send(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, nullptr, 0);
        }
    }

    void Close() {
        asio::error_code ignored;
        m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_Socket.close(ignored);
    }

    bool Connected() const { return m_bConnected; }
    // Why the connection broke ("" while it holds).
    const std::string& BreakReason() const { return m_strBreak; }
    bool Broken() const { return m_bBroken; }
    uint64_t Probes() const { return m_qwProbes; }
    uint64_t ServerKeepAlives() const { return m_qwServerKeepAlives; }
    const SimStats& Stats() const { return m_Client.Stats(); }
    void StopAfterHand() { m_Client.StopAfterHand(); }
    bool InHand() const { return m_Client.InHand(); }
    void SetFirstProbe(const uint64_t qwAtMs) { m_qwNextProbeMs = qwAtMs; }

private:
    void Break(const std::string& strReason) {
        if (!m_bBroken) m_strBreak = strReason;
        m_bBroken = true;
    }
    void BreakOnRead(const asio::error_code& error) {
        Break(error == asio::error::eof ? "closed by the server"
                                        : "read failed: " + error.message());
    }

    bool Send(const uint16_t wMain, const uint16_t wSub, const void* pData, const uint16_t wSize) {
        if (m_bBroken || wSize > MAX_SEND_BODY_SIZE) return false;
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
        if (m_WriteQueue.size() == 1) WriteNext();
        return true;
    }

    void WriteNext() {
        auto self = shared_from_this();
        asio::async_write(m_Socket, asio::buffer(m_WriteQueue.front()),
                          [self](const asio::error_code& error, size_t) {
                              if (error) return self->Break("write failed: " + error.message());
                              self->m_WriteQueue.pop_front();
                              if (!self->m_WriteQueue.empty()) self->WriteNext();
                          });
    }

    void ReadHead() {
        auto self = shared_from_this();
        asio::async_read(m_Socket, asio::buffer(m_cbBuffer, PACKET_HEAD_SIZE),
                         [self](const asio::error_code& error, size_t) {
                             if (error) return self->BreakOnRead(error);
                             const uint16_t wSize = static_cast<uint16_t>(
                                 self->m_cbBuffer[2] | (self->m_cbBuffer[3] << 8));
                             if (wSize == 0) return self->ReadHead();
                             if (!IsValidPacketSize(wSize))
                                 return self->Break("a packet of a bad size");
                             if (wSize == PACKET_HEAD_SIZE) return self->OnPacket(wSize);
                             self->ReadBody(wSize);
                         });
    }

    void ReadBody(const uint16_t wSize) {
        auto self = shared_from_this();
        asio::async_read(m_Socket,
                         asio::buffer(m_cbBuffer + PACKET_HEAD_SIZE, wSize - PACKET_HEAD_SIZE),
                         [self, wSize](const asio::error_code& error, size_t) {
                             if (error) return self->BreakOnRead(error);
                             self->OnPacket(wSize);
                         });
    }

    void OnPacket(const uint16_t wSize) {
        const uint16_t wPlain = m_Scrambler.CrevasseBuffer(m_cbBuffer, wSize, sizeof(m_cbBuffer));
        if (wPlain == 0) return Break("a packet that does not unscramble");
        const uint16_t wMain = static_cast<uint16_t>(m_cbBuffer[4] | (m_cbBuffer[5] << 8));
        const uint16_t wSub = static_cast<uint16_t>(m_cbBuffer[6] | (m_cbBuffer[7] << 8));
        if (wMain == MAIN_KEEP_ALIVE && wSub == SUB_KEEP_ALIVE) {
            if (m_qwProbeSentUs != 0) {
                m_Samples.push_back(static_cast<double>(NowUs() - m_qwProbeSentUs) / 1000.0);
                m_qwProbeSentUs = 0;
            } else {
                ++m_qwServerKeepAlives;
                Send(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, nullptr, 0);
            }
        } else {
            m_Client.OnMessage(wMain, wSub,
                               wPlain > PACKET_HEAD_SIZE ? m_cbBuffer + PACKET_HEAD_SIZE : nullptr,
                               static_cast<uint16_t>(wPlain - PACKET_HEAD_SIZE));
        }
        ReadHead();
    }

    asio::ip::tcp::socket m_Socket;
    uint32_t m_dwUserID;
    std::string m_strDigest;
    std::vector<double>& m_Samples;
    SimTableClient m_Client;
    CPacketScrambler m_Scrambler{CPacketScrambler::Side::Client};
    std::deque<std::vector<uint8_t>> m_WriteQueue;
    uint8_t m_cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
    bool m_bConnected = false;
    bool m_bBroken = false;
    std::string m_strBreak;
    uint64_t m_qwProbeSentUs = 0;
    uint64_t m_qwNextProbeMs = 0;
    uint64_t m_qwProbes = 0;
    uint64_t m_qwServerKeepAlives = 0;
};

double Percentile(std::vector<double>& sorted, const double fRank) {
    if (sorted.empty()) return 0;
    const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(fRank * sorted.size()));
    return sorted[index];
}

}  // namespace

LoadResult RunLoad(const LoadOptions& options) {
    asio::io_context io;
    asio::error_code error;
    const asio::ip::address address = asio::ip::make_address(options.strHost, error);
    LoadResult result;
    if (error) return result;
    const asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(options.nPort));

    std::vector<double> samples;
    std::vector<std::shared_ptr<LoadConnection>> connections;
    const int nClients = options.players.empty() ? options.nClients
                                                 : static_cast<int>(options.players.size());
    const auto start = Clock::now();
    auto nowMs = [&] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    };
    for (int i = 0; i < nClients; ++i) {
        std::shared_ptr<LoadConnection> connection;
        asio::ip::tcp::endpoint at = endpoint;
        if (options.players.empty()) {
            // A made-up player: his id and a digest of it.
            const uint32_t dwUserID = static_cast<uint32_t>(100000 + i);
            char szPassword[33];
            std::snprintf(szPassword, sizeof(szPassword), "%032x", dwUserID * 2654435761u);
            connection = std::make_shared<LoadConnection>(io, dwUserID, szPassword, samples);
        } else {
            const LoadPlayer& p = options.players[static_cast<size_t>(i)];
            const asio::ip::address host = asio::ip::make_address(p.strHost, error);
            if (error) return result;
            at = asio::ip::tcp::endpoint(host, static_cast<uint16_t>(p.nPort));
            connection = std::make_shared<LoadConnection>(io, p.dwUserID, p.strDigest, samples);
        }
        // Probes spread over the period, so they do not all leave at once.
        connection->SetFirstProbe(1000 + static_cast<uint64_t>(i) *
                                             static_cast<uint64_t>(options.nProbeMs) /
                                             static_cast<uint64_t>(std::max(1, nClients)));
        connection->Start(at);
        connections.push_back(std::move(connection));
    }

    asio::steady_timer tick(io);
    const auto deadline = start + std::chrono::seconds(options.nSeconds);
    // The connections' ticks run in slices, each its own handler, so that answers arriving
    // meanwhile are read between slices and their round trips are not held up by the loop.
    constexpr size_t kSlice = 64;
    std::function<void(size_t)> tickSlice = [&](const size_t dwFrom) {
        const uint64_t qwNow = nowMs();
        const size_t dwTo = std::min(connections.size(), dwFrom + kSlice);
        for (size_t i = dwFrom; i < dwTo; ++i) connections[i]->Tick(qwNow, options.nProbeMs);
        if (dwTo < connections.size()) asio::post(io, [&tickSlice, dwTo] { tickSlice(dwTo); });
    };
    std::function<void()> onTick = [&] {
        tickSlice(0);
        result.bAllBroken = std::all_of(connections.begin(), connections.end(),
                                        [](const auto& c) { return c->Broken(); });
        const auto now = Clock::now();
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
                if (connection->Broken() || !connection->Connected()) {
                    ++result.nBroken;
                    ++result.breaks[connection->Broken() ? connection->BreakReason()
                                                         : "not connected in time"];
                }
                connection->Close();
            }
            return;
        }
        tick.expires_after(std::chrono::milliseconds(10));
        tick.async_wait([&](const asio::error_code&) { onTick(); });
    };
    onTick();
    io.run();

    for (const auto& connection : connections) {
        if (connection->Connected()) ++result.nConnected;
        result.qwProbes += connection->Probes();
        result.qwServerKeepAlives += connection->ServerKeepAlives();
        result.stats.Add(connection->Stats());
    }
    std::sort(samples.begin(), samples.end());
    result.fP50Ms = Percentile(samples, 0.50);
    result.fP90Ms = Percentile(samples, 0.90);
    result.fP99Ms = Percentile(samples, 0.99);
    result.fMaxMs = samples.empty() ? 0 : samples.back();
    return result;
}

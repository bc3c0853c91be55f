/*
 * Joins a table client to a CRoomConnection through two packet queues, so a test decides when
 * bytes move. Connect builds both ends and queues the logon, and Pump then delivers what each
 * queue holds and polls the client. Client messages are scrambled in ClientSend, while server
 * packets are unscrambled in Pump. Drop leaves the tables and adds the client's statistics to
 * running totals, so the counters span reconnects.
 */
#pragma once
// Players at the shared tables of one room, in process and on a settable clock: each is the
// simulator's table client behind its own scrambled connection, its bytes carried both ways
// at each step (never inside the other side's call, as over a socket).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Base/Clock.h"
#include "Network/CPacketScrambler.h"
#include "Network/PacketHead.h"
#include "Room/CRoomConnection.h"
#include "Room/CRoomTables.h"
#include "Server/CGameServiceManager.h"
#include "SimTableClient.h"

// The callbacks made in Connect capture this, so the object must stay at one address while
// connected. The tables and the connection counter are held by reference and must outlive it, as
// the destructor may still call Leave.
class RoomPlayer {
public:
    RoomPlayer(CRoomTables& tables, uint64_t& qwNextConnection, uint32_t dwClaimed,
               std::string strDigest)
        : m_Tables(tables),
          m_qwNextConnection(qwNextConnection),
          m_dwClaimed(dwClaimed),
          m_strDigest(std::move(strDigest)) {}
    ~RoomPlayer() { Drop(); }

    void Connect() {
        // Must come before the new number is taken, because Leave has to name the old connection.
        Drop();
        // The counter is shared by the players, so no two connections get the same number;
        // starting from 0, the first is 1.
        m_qwConnection = ++m_qwNextConnection;
        // The scrambler and both queues start afresh with the new connection; packets left from
        // the old one must not reach it.
        m_Scrambler = CPacketScrambler(CPacketScrambler::Side::Client);
        m_ToClient.clear();
        m_ToServer.clear();
        m_pClient = std::make_unique<SimTableClient>(
            SimPolicy::Trustee, [this](uint16_t m, uint16_t s, const void* d, uint16_t n) {
                return ClientSend(m, s, d, n);
            });
        m_pConnection = std::make_unique<CRoomConnection>(
            [this](const uint8_t* d, size_t n) {
                m_ToClient.emplace_back(d, d + n);
                return true;
            },
            [this](CMD_GR_LogonByUserID& logon) {
                // The key depends on the claimed id alone: 51 gives "UserScore.test.51" whatever
                // the digest.
                const std::string key = "UserScore.test." + std::to_string(m_dwClaimed);
                return m_Tables.Enter(m_qwConnection, logon, key, "", base::Clock::NowMs());
            });
        m_bRefused = false;
        m_pClient->Logon(m_dwClaimed, m_strDigest.c_str());
    }

    // The connection closes (a drop, or the player leaves).
    void Drop() {
        // Makes a second Drop harmless, so the statistics below are added once per connection.
        if (m_pConnection == nullptr) return;
        // Leave takes the connection by reference, so it has to run before the reset.
        m_Tables.Leave(m_qwConnection, *m_pConnection, base::Clock::NowMs());
        m_pConnection.reset();
        // Read before the client is destroyed: 2 hands before a drop and 1 after reconnecting make
        // Hands() return 3.
        m_qwHandsBefore += m_pClient != nullptr ? m_pClient->Stats().qwHands : 0;
        m_FaultsBefore += m_pClient != nullptr ? m_pClient->Stats().qwBroken : 0;
        m_lCoinsBefore += m_pClient != nullptr ? m_pClient->Stats().lPlayerCoins : 0;
        m_pClient.reset();
    }

    // Carries what is waiting both ways; false once the server closed the connection.
    void Pump() {
        if (m_pConnection == nullptr) return;
        // The server's queue goes first, so replies queued during OnBytes reach the client in this
        // same call, while anything the client sends in return waits for the next Pump.
        while (!m_ToServer.empty() && m_pConnection != nullptr) {
            const std::vector<uint8_t> bytes = std::move(m_ToServer.front());
            m_ToServer.pop_front();
            if (!m_pConnection->OnBytes(bytes.data(), bytes.size())) {
                // A false from OnBytes counts as a refusal. Packets still waiting for the client
                // are never delivered, and the next Connect clears them.
                m_bRefused = true;
                Drop();
                return;
            }
        }
        while (!m_ToClient.empty() && m_pClient != nullptr) {
            std::vector<uint8_t> packet = std::move(m_ToClient.front());
            m_ToClient.pop_front();
            const size_t dwSize = packet.size();
            // Unscrambling is done in place, so the buffer is widened to full capacity after the
            // received length has been saved.
            packet.resize(SOCKET_PACKET_SIZE + SCRAMBLE_SLACK);
            const uint16_t wPlain = m_Scrambler.CrevasseBuffer(
                packet.data(), static_cast<uint16_t>(dwSize), static_cast<uint16_t>(packet.size()));
            // Anything shorter than a header is counted as a fault and skipped, which also keeps
            // the body length below from wrapping around.
            if (wPlain < PACKET_HEAD_SIZE) {
                ++m_qwBadPackets;
                continue;
            }
            // The command numbers are read low byte first: bytes 01 02 give 0x0201.
            const uint16_t wMain = static_cast<uint16_t>(packet[4] | (packet[5] << 8));
            const uint16_t wSub = static_cast<uint16_t>(packet[6] | (packet[7] << 8));
            if (wMain == MAIN_LOGON && wSub == SUB_GR_LOGON_ERROR) m_bRefused = true;
            m_pClient->OnMessage(
                wMain, wSub, wPlain > PACKET_HEAD_SIZE ? packet.data() + PACKET_HEAD_SIZE : nullptr,
                static_cast<uint16_t>(wPlain - PACKET_HEAD_SIZE));
        }
        if (m_pClient != nullptr) m_pClient->Poll(base::Clock::NowMs());
    }

    bool Connected() const { return m_pConnection != nullptr; }
    uint64_t ConnectionID() const { return m_qwConnection; }
    // The id his table knows him by (0 before the logon).
    uint32_t UserID() const {
        return m_pConnection != nullptr && m_pConnection->GetRoom() != nullptr
                   ? m_pConnection->GetRoom()->GetPlayerUserID(m_pConnection->GetSocketID())
                   : 0;
    }
    bool Refused() const { return m_bRefused; }
    bool Seated() const { return m_pClient != nullptr && m_pClient->IsSeated(); }
    uint16_t Chair() const { return m_pClient != nullptr ? m_pClient->Chair() : 0xFFFF; }
    CRoomService* Table() const {
        return m_pConnection != nullptr ? m_pConnection->GetRoom().get() : nullptr;
    }
    uint64_t Hands() const {
        return m_qwHandsBefore + (m_pClient != nullptr ? m_pClient->Stats().qwHands : 0);
    }
    uint64_t Faults() const {
        return m_FaultsBefore + m_qwBadPackets +
               (m_pClient != nullptr ? m_pClient->Stats().qwBroken : 0);
    }
    // Covers the current client only: after a Drop it is empty even if Faults() is not zero.
    std::string FirstFault() const {
        return m_pClient != nullptr ? m_pClient->Stats().strFirstFault : "";
    }
    int64_t Coins() const {
        return m_lCoinsBefore + (m_pClient != nullptr ? m_pClient->Stats().lPlayerCoins : 0);
    }
    bool InHand() const { return m_pClient != nullptr && m_pClient->HandCount() > 0; }
    std::vector<uint8_t> HandCards() const {
        if (m_pClient == nullptr) return {};
        return std::vector<uint8_t>(m_pClient->Hand(), m_pClient->Hand() + m_pClient->HandCount());
    }

private:
    bool ClientSend(const uint16_t wMain, const uint16_t wSub, const void* pData,
                    const uint16_t wSize) {
        // The slack leaves EncryptBuffer room to lengthen the packet, which is then cut to the
        // length it returns; 0 means failure and nothing is queued.
        std::vector<uint8_t> packet(PACKET_HEAD_SIZE + wSize + SCRAMBLE_SLACK, 0);
        CMD_Head head{};
        head.CommandInfo.wMainCmdID = wMain;
        head.CommandInfo.wSubCmdID = wSub;
        std::memcpy(packet.data(), &head, sizeof(head));
        if (wSize > 0) std::memcpy(packet.data() + PACKET_HEAD_SIZE, pData, wSize);
        const uint16_t wSent = m_Scrambler.EncryptBuffer(
            packet.data(), static_cast<uint16_t>(PACKET_HEAD_SIZE + wSize),
            static_cast<uint16_t>(packet.size()));
        if (wSent == 0) return false;
        packet.resize(wSent);
        m_ToServer.push_back(std::move(packet));
        return true;
    }

    CRoomTables& m_Tables;
    uint64_t& m_qwNextConnection;
    uint32_t m_dwClaimed;
    std::string m_strDigest;
    uint64_t m_qwConnection = 0;
    CPacketScrambler m_Scrambler{CPacketScrambler::Side::Client};
    std::unique_ptr<SimTableClient> m_pClient;
    std::unique_ptr<CRoomConnection> m_pConnection;
    std::deque<std::vector<uint8_t>> m_ToClient, m_ToServer;
    bool m_bRefused = false;
    // Not reset by Connect or Drop, so Faults() adds it directly.
    uint64_t m_qwBadPackets = 0;
    uint64_t m_qwHandsBefore = 0;
    uint64_t m_FaultsBefore = 0;
    int64_t m_lCoinsBefore = 0;
};

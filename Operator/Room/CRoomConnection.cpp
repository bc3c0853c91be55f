#include "Room/CRoomConnection.h"

#include <cstring>
#include <vector>

#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Network/RoomWireText.h"

namespace {
uint16_t Load16(const uint8_t* const p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

CRoomConnection::CRoomConnection(WriteFn write, RoomFn room)
    : m_fnWrite(std::move(write)), m_fnRoom(std::move(room)) {}

CRoomConnection::~CRoomConnection() {
    Detach();
}

std::shared_ptr<CRoomService> CRoomConnection::Detach() {
    std::shared_ptr<CRoomService> pRoom = std::move(m_pRoom);
    m_pRoom = nullptr;
    if (pRoom != nullptr) {
        pRoom->SetPlayerSink(m_dwSocketID, nullptr);
        pRoom->Shut(m_dwSocketID);
    }
    m_bClosed = true;
    return pRoom;
}

bool CRoomConnection::OnBytes(const uint8_t* pData, size_t dwSize) {
    if (m_bClosed) return false;
    while (dwSize > 0) {
        // The head first, then exactly the body it announces.
        size_t dwWanted = PACKET_HEAD_SIZE;
        if (m_dwFilled >= PACKET_HEAD_SIZE) {
            const uint16_t wPacketSize = Load16(m_cbBuffer + 2);
            dwWanted = wPacketSize;
        }
        const size_t dwTake = dwWanted - m_dwFilled < dwSize ? dwWanted - m_dwFilled : dwSize;
        std::memcpy(m_cbBuffer + m_dwFilled, pData, dwTake);
        m_dwFilled += dwTake;
        pData += dwTake;
        dwSize -= dwTake;
        if (m_dwFilled < dwWanted) break;
        if (m_dwFilled == PACKET_HEAD_SIZE) {
            const uint16_t wPacketSize = Load16(m_cbBuffer + 2);
            if (wPacketSize == 0) {
                m_dwFilled = 0;
                continue;
            }
            if (!IsValidPacketSize(wPacketSize)) {
                m_bClosed = true;  // the stream is out of step for good
                return false;
            }
            if (wPacketSize > PACKET_HEAD_SIZE) continue;
        }
        const uint16_t wPacketSize = static_cast<uint16_t>(m_dwFilled);
        m_dwFilled = 0;
        if (!OnPacket(wPacketSize)) {
            m_bClosed = true;
            return false;
        }
        if (m_bClosed) return false;
    }
    return true;
}

bool CRoomConnection::OnPacket(const uint16_t wPacketSize) {
    const uint16_t wPlain = m_Scrambler.CrevasseBuffer(m_cbBuffer, wPacketSize, sizeof(m_cbBuffer));
    if (wPlain < PACKET_HEAD_SIZE) return false;
    ++m_qwPackets;
    const uint16_t wMain = Load16(m_cbBuffer + 4);
    const uint16_t wSub = Load16(m_cbBuffer + 6);
    const uint8_t* const pBody = m_cbBuffer + PACKET_HEAD_SIZE;
    const uint16_t wBodySize = static_cast<uint16_t>(wPlain - PACKET_HEAD_SIZE);
    if (wMain == MAIN_KEEP_ALIVE) {
        if (wSub != SUB_KEEP_ALIVE) return true;
        if (m_dwKeepAlivesOwed > 0) {
            // The answer to one of the server's keep-alives (a client that stalled answers
            // several in a row; each is matched, so none is taken for a probe).
            --m_dwKeepAlivesOwed;
            return true;
        }
        // A client's own probe is answered once (a probe of a client that answers every
        // keep-alive cannot start a ping-pong: the server never answers an answer).
        return SendPacket(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, nullptr, 0);
    }
    if (m_fnTap) m_fnTap(false, wMain, wSub, wBodySize > 0 ? pBody : nullptr, wBodySize);
    if (m_bLogonPending) {
        // Held until the logon is decided; a client that will not wait is let go.
        if (m_Held.size() >= kMaxHeldPackets) return false;
        m_Held.push_back({wMain, wSub, std::vector<uint8_t>(pBody, pBody + wBodySize)});
        return true;
    }
    if (m_pRoom == nullptr) {
        if (wMain != MAIN_LOGON || wSub != SUB_GR_LOGON_USERID) return false;
        return OnLogon(pBody, wBodySize);
    }
    // A bad record is the room's to refuse; the connection stays.
    if (wMain == MAIN_LOGON) return true;
    m_pRoom->Read(m_dwSocketID, wMain, wSub, wBodySize > 0 ? pBody : nullptr, wBodySize);
    return true;
}

bool CRoomConnection::OnLogon(const uint8_t* const pBody, const uint16_t wSize) {
    CMD_GR_LogonByUserID logon{};
    if (!room::ReadLogon(pBody, wSize, logon)) return false;
    m_dwClaimedUserID = logon.dwUserID;
    m_strDigest.assign(logon.szPassword, strnlen(logon.szPassword, sizeof(logon.szPassword)));
    Place place = m_fnRoom ? m_fnRoom(logon) : Place{};
    if (place.bPending) {
        m_bLogonPending = true;
        m_PendingLogon = logon;
        return true;
    }
    return EnterPlace(std::move(place), logon);
}

bool CRoomConnection::ResumeLogon(Place place, const CMD_GR_LogonByUserID& logon) {
    if (!m_bLogonPending || m_bClosed) return false;
    m_bLogonPending = false;
    m_PendingLogon = logon;
    if (place.bPending || !EnterPlace(std::move(place), m_PendingLogon)) {
        m_Held.clear();
        m_bClosed = true;
        return false;
    }
    // What the client sent meanwhile, in order (the table may close the connection).
    std::vector<HeldPacket> held = std::move(m_Held);
    m_Held.clear();
    for (const HeldPacket& packet : held) {
        if (m_pRoom == nullptr || m_bClosed) break;
        if (packet.wMain == MAIN_LOGON) continue;
        m_pRoom->Read(m_dwSocketID, packet.wMain, packet.wSub,
                      packet.body.empty() ? nullptr : packet.body.data(),
                      static_cast<uint16_t>(packet.body.size()));
    }
    return !m_bClosed;
}

bool CRoomConnection::EnterPlace(Place place, CMD_GR_LogonByUserID& logon) {
    if (place.pRoom == nullptr || !place.pRoom->IsStarted() ||
        !place.pRoom->Bind(place.dwSocketID)) {
        if (place.pRoom != nullptr) place.pRoom->Shut(place.dwSocketID);
        CMD_GR_LogonError error{};
        const uint16_t wErrorSize = room::BuildLogonError(
            error, 1,
            place.strRefusal.empty() ? "登录失败，请稍后再试。" : place.strRefusal.c_str());
        SendPacket(MAIN_LOGON, SUB_GR_LOGON_ERROR, &error, wErrorSize);
        return false;
    }
    m_pRoom = std::move(place.pRoom);
    m_dwSocketID = place.dwSocketID;
    m_pRoom->SetPlayerSink(m_dwSocketID, [this](uint16_t m, uint16_t s, const void* d, uint16_t n) {
        return SendPacket(m, s, d, n);
    });
    if (!m_pRoom->Read(m_dwSocketID, MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon))) {
        Detach();
        return false;
    }
    return true;
}

bool CRoomConnection::SendPacket(const uint16_t wMain, const uint16_t wSub, const void* pData,
                                 uint16_t wSize) {
    if (wSize > SOCKET_PACKET_SIZE - PACKET_HEAD_SIZE || (wSize > 0 && pData == nullptr))
        return false;
    // The room's texts are UTF-8; an online server's go out in GBK (never longer).
    std::vector<uint8_t> gbk;
    if (room::TextsToGbk(wMain, wSub, pData, wSize, gbk)) {
        pData = gbk.data();
        wSize = static_cast<uint16_t>(gbk.size());
    }
    // The hand history keeps the bytes as they go out.
    if (m_fnTap && wMain != MAIN_KEEP_ALIVE) m_fnTap(true, wMain, wSub, pData, wSize);
    uint8_t cbPacket[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK];
    CMD_Head head{};
    head.CommandInfo.wMainCmdID = wMain;
    head.CommandInfo.wSubCmdID = wSub;
    std::memcpy(cbPacket, &head, sizeof(head));
    if (wSize > 0) std::memcpy(cbPacket + PACKET_HEAD_SIZE, pData, wSize);
    const uint16_t wSendSize = m_Scrambler.EncryptBuffer(
        cbPacket, static_cast<uint16_t>(PACKET_HEAD_SIZE + wSize), sizeof(cbPacket));
    return wSendSize != 0 && m_fnWrite && m_fnWrite(cbPacket, wSendSize);
}

bool CRoomConnection::SendKeepAlive(uint64_t) {
    if (m_pRoom == nullptr) return true;  // the scrambler has no key before the first packet
    if (!SendPacket(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE, nullptr, 0)) return false;
    ++m_dwKeepAlivesOwed;
    return true;
}

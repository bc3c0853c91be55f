#pragma once
// One client connection of the TCP room server, without the socket: received bytes are
// framed (8-byte head, sizes 8..8192, 0 skipped), unscrambled with this connection's own
// server-side scrambler and handed to the connection's room; the room's messages come back
// framed and scrambled, their texts in GBK, through the write callback. The first message must be
// the logon: it decides the table and the slot there (a free one, or the slot of a running hand
// taken over by the same identity).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/PacketHead.h"
#include "Network/RoomRecords.h"
#include "Room/CRoomService.h"

class CRoomConnection {
public:
    using WriteFn = std::function<bool(const uint8_t* pData, size_t dwSize)>;
    // The table of a logon and the slot opened there for it.
    struct Place {
        std::shared_ptr<CRoomService> pRoom;
        uint32_t dwSocketID = CRoomService::kNoSlot;
        std::string strRefusal;  // why there is none (empty: the usual text)
        // Not decided yet: ResumeLogon brings the place (packets meanwhile are held).
        bool bPending = false;
    };
    // Chooses the place of a logon; no room refuses it. The record's user id may be rewritten
    // to the id the chosen table knows its player by.
    using RoomFn = std::function<Place(CMD_GR_LogonByUserID& logon)>;

    CRoomConnection(WriteFn write, RoomFn room);
    ~CRoomConnection();
    CRoomConnection(const CRoomConnection&) = delete;
    CRoomConnection& operator=(const CRoomConnection&) = delete;

    // Feeds received bytes. False when the connection must close (a bad size, a packet that
    // does not unscramble, anything before the logon, a refused logon).
    bool OnBytes(const uint8_t* pData, size_t dwSize);
    // Frames, scrambles and writes one packet, its texts in GBK; false when refused or the
    // write failed.
    bool SendPacket(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);
    // The place of a logon whose room was pending, with the logon record as the chooser
    // left it (its user id may be rewritten); false when it is refused (the refusal went to
    // the client) and the connection must close.
    bool ResumeLogon(Place place, const CMD_GR_LogonByUserID& logon);
    bool IsLogonPending() const { return m_bLogonPending; }
    // The server's keep-alive (after the logon: the scrambler needs the client's key).
    bool SendKeepAlive(uint64_t qwNowUs);

    // Sees every record of the connection but keep-alives, both ways, as plain records (for
    // hand histories).
    using TapFn = std::function<void(bool bFromServer, uint16_t wMain, uint16_t wSub,
                                     const void* pData, uint16_t wSize)>;
    void SetRecordTap(TapFn fn) { m_fnTap = std::move(fn); }

    // Lets go of the table: the slot's Shut runs and the table is handed back to the caller.
    std::shared_ptr<CRoomService> Detach();
    const std::shared_ptr<CRoomService>& GetRoom() const { return m_pRoom; }
    uint32_t GetSocketID() const { return m_dwSocketID; }
    uint32_t GetClaimedUserID() const { return m_dwClaimedUserID; }
    const std::string& GetDigest() const { return m_strDigest; }
    uint64_t GetPacketCount() const { return m_qwPackets; }

private:
    bool OnPacket(uint16_t wPacketSize);
    bool OnLogon(const uint8_t* pBody, uint16_t wSize);
    bool EnterPlace(Place place, CMD_GR_LogonByUserID& logon);

    struct HeldPacket {
        uint16_t wMain;
        uint16_t wSub;
        std::vector<uint8_t> body;
    };
    static constexpr size_t kMaxHeldPackets = 16;

    WriteFn m_fnWrite;
    RoomFn m_fnRoom;
    TapFn m_fnTap;
    CPacketScrambler m_Scrambler{CPacketScrambler::Side::Server};
    std::shared_ptr<CRoomService> m_pRoom;
    uint32_t m_dwSocketID = CRoomService::kNoSlot;
    uint8_t m_cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK] = {};
    size_t m_dwFilled = 0;
    uint32_t m_dwClaimedUserID = 0;
    std::string m_strDigest;
    uint64_t m_qwPackets = 0;
    uint32_t m_dwKeepAlivesOwed = 0;  // keep-alives sent and not answered yet
    bool m_bClosed = false;
    bool m_bLogonPending = false;
    CMD_GR_LogonByUserID m_PendingLogon{};
    std::vector<HeldPacket> m_Held;  // packets of a client whose logon is pending
};

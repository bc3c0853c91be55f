#pragma once
// The shared tables of one room and who sits where, without sockets. A logon is placed at the
// fullest table that still has a chair for him (three players to a table), or at a new table;
// an identity (claimed id and digest) is in the room once: its second logon closes the first
// connection, and a logon within the grace after a drop takes the held player's chair back.
// A table whose players have all left is cleared. Time is the caller's: each table runs on its
// own clock, advanced by the time since it was last updated (times the time scale).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Network/RoomRecords.h"
#include "Room/CRoomConnection.h"
#include "Room/CRoomService.h"
#include "Server/ServiceRecords.h"

struct tagRoomRules {
    uint32_t dwRobotWaitMs = 8000;  // an empty chair waits this long for a player
    uint32_t dwGraceMs = 60'000;    // a dropped player's chair is held this long (0: never)
    size_t dwMaxHeld = 5000;        // held players remembered at most
    double fTimeScale = 1.0;        // the tables' timers run this many times faster
};

class CRoomTables {
public:
    // Closes a connection (its Leave follows at once).
    using CloseFn = std::function<void(uint64_t qwConnection)>;

    CRoomTables(tagGameServiceAttrib* pAttrib, tagGameServiceOption* pOption,
                const tagRoomRules& rules);
    CRoomTables(const CRoomTables&) = delete;
    CRoomTables& operator=(const CRoomTables&) = delete;

    void SetCloser(CloseFn fn) { m_fnClose = std::move(fn); }
    // Makes the hand recorder of each new table (it lives as long as the table).
    using RecorderFn = std::function<std::unique_ptr<IHandRecorder>()>;
    void SetRecorderMaker(RecorderFn fn) { m_fnRecorder = std::move(fn); }

    // The place of a logon arriving on a connection, with the coins key and the name of the
    // player (see CGameServiceFrame::SetBindProfile). The record's user id is rewritten for a
    // player taking his held chair back.
    CRoomConnection::Place Enter(uint64_t qwConnection, CMD_GR_LogonByUserID& logon,
                                 const std::string& strScoreKey, const std::string& strNickname,
                                 uint64_t qwNowMs, uint32_t dwUserID = 0);
    // The connection has closed: it lets go of its table, and a player dropped from a running
    // hand is held for the grace.
    void Leave(uint64_t qwConnection, CRoomConnection& connection, uint64_t qwNowMs);

    // Tables by index, stable until the next Sweep (tables entered meanwhile are appended).
    size_t GetTableCount() const { return m_Tables.size(); }
    // Advances the tables [dwFrom, dwTo).
    void UpdateTables(size_t dwFrom, size_t dwTo, uint64_t qwNowMs);
    // Clears the tables nobody is left at and forgets the holds past their grace.
    void Sweep(uint64_t qwNowMs);
    // Everything at once (tests).
    void Update(uint64_t qwNowMs) {
        UpdateTables(0, m_Tables.size(), qwNowMs);
        Sweep(qwNowMs);
    }
    // Lets every table go (the server stops).
    void Clear();

    const std::shared_ptr<CRoomService>& GetTable(size_t dwIndex) const {
        return m_Tables[dwIndex].pRoom;
    }
    // Connected players and held ones, over all tables.
    size_t GetPlayerCount() const { return m_Connections.size(); }
    size_t GetHeldCount() const;
    uint64_t GetReconnects() const { return m_qwReconnects; }
    uint64_t GetHoldsDropped() const { return m_qwHoldsDropped; }
    uint64_t GetTablesMade() const { return m_qwTablesMade; }

private:
    using Identity = std::pair<uint32_t, std::string>;
    struct Presence {
        std::weak_ptr<CRoomService> pRoom;
        uint64_t qwConnection = 0;  // 0: held
        uint32_t dwUserID = 0;      // the id the table knows him by
        uint64_t qwDeadlineMs = 0;  // of a hold
    };
    struct Table {
        std::shared_ptr<CRoomService> pRoom;
        uint64_t qwLastMs = 0;
        double fClockMs = 0;  // the table's own clock
    };

    std::map<Identity, Presence>::iterator FindPresence(const Identity& id);
    std::shared_ptr<CRoomService> ChooseTable(const std::shared_ptr<CRoomService>& pPrefer);

    tagGameServiceAttrib* m_pAttrib;
    tagGameServiceOption* m_pOption;
    tagRoomRules m_Rules;
    CloseFn m_fnClose;
    RecorderFn m_fnRecorder;
    std::vector<Table> m_Tables;
    std::map<Identity, Presence> m_Presence;
    std::map<uint64_t, Identity> m_Connections;  // connected players with a known identity
    uint64_t m_qwAnonymous = 0;
    uint16_t m_wLastNumber = 0;  // the number of the table made last
    uint64_t m_qwLastExpiryMs = 0;
    uint64_t m_qwReconnects = 0;
    uint64_t m_qwHoldsDropped = 0;
    uint64_t m_qwTablesMade = 0;
};

#pragma once
// The room server's loop: TCP connections speaking the scrambled room protocol, the shared
// tables of one room, keep-alives, idle connections closed, hand histories, and the reports of
// its load to the web service. One event-loop thread runs everything; Stop may be called from
// any thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Room/CRoomTables.h"
#include "Server/ServiceRecords.h"

namespace asio {
class io_context;
}

struct tagRoomServerOptions {
    std::string strAddress = "127.0.0.1";
    int nPort = 0;
    bool bClassic = false;
    int nCellScore = 1;
    int64_t lMinCoins = 0;  // a player needs this many coins to enter (0: no minimum)
    int64_t lMaxCoins = 0;  // and no more than this (0: no maximum)
    int nMaxConnections = 5000;
    int nKeepAliveMs = 10'000;
    int nIdleSeconds = 60;
    int nGraceSeconds = 60;
    int nRobotWaitMs = 8000;
    std::string strRobotLevel;  // the room's robots ("standard", "strong"; empty: standard)
    double fTimeScale = 1.0;
    int nMaxSeconds = 0;
    std::string strTranscriptDir;
    // Reports to the web service (empty URL: none).
    std::string strReportUrl;
    std::string strReportKey;
    std::string strReportName;     // default: address:port
    std::string strReportAddress;  // where players connect (default: the listen address)
    int nRoomID = 0;               // the web service's room this server serves (0: any)
    int nReportMs = 5000;
    // The web service at strReportUrl keeps the accounts: each logon's id and digest are
    // checked there, the player's coins read from it, every hand's results written back.
    bool bWebAccounts = false;
};

// What the server did, for its last words and for tests.
struct tagRoomServerCounts {
    uint64_t qwConnections = 0;
    uint64_t qwRefused = 0;
    uint64_t qwReconnects = 0;
    uint64_t qwHoldsDropped = 0;
    uint64_t qwAcceptPauses = 0;
    uint64_t qwTablesMade = 0;
    uint64_t qwTakeovers = 0;  // connections closed by their identity's newer logon
};

class CRoomSession;
class CRoomReporter;
namespace op {
class RoomWebLink;
}

class CRoomServer {
public:
    static constexpr size_t kMaxWriteQueue = 1 << 20;

    explicit CRoomServer(const tagRoomServerOptions& options);
    ~CRoomServer();
    CRoomServer(const CRoomServer&) = delete;
    CRoomServer& operator=(const CRoomServer&) = delete;

    // The port listened on, or -1 with the reason in why.
    int Listen(std::string& why);
    // Serves until Stop, a signal (when asked for) or the time limit.
    void Run(bool bStopOnSignals = true);
    // From any thread.
    void Stop();

    const tagRoomServerOptions& Opts() const { return m_Options; }
    tagRoomServerCounts Counts() const;
    // Connected and held players, tables (updated by the loop; readable from any thread).
    int GetPlayers() const { return m_nPlayers.load(); }
    int GetTables() const { return m_nTables.load(); }

    // For the sessions.
    // peer: the player's address (the web service counts his failed logons by it).
    CRoomConnection::Place PlaceFor(uint64_t qwID, CMD_GR_LogonByUserID& logon,
                                    const std::string& peer = "");
    void OnClosed(uint64_t qwID, CRoomConnection& connection);
    std::string TranscriptPath(uint64_t qwID) const;
    uint64_t NowMs() const;

private:
    class Loop;
    std::string ScoreKeyOf(uint32_t dwClaimed, const std::string& digest);
    void OnTick();
    void UpdateSlice(size_t dwFrom);
    void Publish();
    void StopNow();

    tagRoomServerOptions m_Options;
    std::unique_ptr<Loop> m_pLoop;
    tagGameServiceAttrib m_Attrib{};
    tagGameServiceOption m_Option{};
    std::unique_ptr<CRoomTables> m_pTables;
    std::map<uint64_t, std::shared_ptr<CRoomSession>> m_Sessions;
    std::unique_ptr<CRoomReporter> m_pReporter;
    std::unique_ptr<op::RoomWebLink> m_pLink;

    // Each player keeps his own coins in the settings store, under a key of his identity (the
    // claimed id with its digest; the digest itself is never written). The identities
    // remembered are bounded: past the bound the one unseen longest is forgotten.
    struct Identity {
        uint64_t qwSerial;
        uint64_t qwLastUse;
    };
    std::map<std::pair<uint32_t, std::string>, Identity> m_Identities;
    uint64_t m_qwIdentitySerial = 0;
    uint64_t m_qwIdentityUse = 0;

    tagRoomServerCounts m_Counts;
    std::atomic<int> m_nPlayers{0};
    std::atomic<int> m_nTables{0};
    uint64_t m_qwStartMs = 0;
    uint64_t m_qwLastSessionTickMs = 0;
    std::vector<std::shared_ptr<CRoomSession>> m_SessionWalk;
    bool m_bRoundPending = false;
    bool m_bStopping = false;
    std::string m_strTranscriptStamp;
    int m_nPort = -1;

    friend class CRoomSession;
};

/*
 * Runs a TCP game server on one event loop: it accepts sockets, gives each a session, seats
 * players at tables and moves the tables on with a 10 ms tick. Listen has to succeed before Run,
 * which blocks until StopNow has closed the sockets and timers. A logon gets its table from
 * PlaceFor, and a closed connection comes back through OnClosed. Sessions and tables are used
 * without locks by handlers of that loop, so Stop posts its work there, and Publish stores the
 * counts after changes.
 */
#include "Room/CRoomServer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Base/SettingsStore.h"
#include "Room/CRoomReporter.h"
#include "Room/CRoomSession.h"
#include "Server/CAndroidUserItemSink.h"
#include "RoomServer/RoomWebLink.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Why a listen failed, as a user would say it.
std::string ListenError(const asio::error_code& error, const tagRoomServerOptions& o) {
    if (error == asio::error::address_in_use) return "port " + std::to_string(o.nPort) + " in use";
    if (error.value() == EADDRNOTAVAIL)
        return "address " + o.strAddress + " is not one of this machine's";
    if (error == asio::error::access_denied)
        return "port " + std::to_string(o.nPort) + " needs more rights than this user has";
    // Other failures, a malformed address among them, keep the library's own wording.
    return error.message();
}

// Picks the accept errors that call for a pause. After others, such as a connection aborted before
// it was taken, Accept simply goes on to the next one.
bool IsResourceShortage(const asio::error_code& error) {
    return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
           error == asio::error::no_memory ||
           error == std::error_code(ENFILE, std::generic_category());
}

// Beyond this many identities ScoreKeyOf drops the least recently used one, together with its
// stored coins.
constexpr size_t kMaxIdentities = 10'000;
constexpr size_t kSliceTables = 32;
// A few descriptors are held back from the connections, so that the server itself (its
// settings saves, its log) keeps working when connections have taken all the others.
constexpr int kReserveDescriptors = 4;

}  // namespace

// The event loop and what lives on it.
class CRoomServer::Loop {
public:
    explicit Loop(CRoomServer& server)
        : m_Server(server), m_Acceptor(m_Io), m_Tick(m_Io), m_Signals(m_Io) {}
    ~Loop() { ReleaseReserve(); }

    // Out of descriptors the pending connection stays in the backlog and every accept fails at
    // once: the reserve is let go and the server waits, longer each time up to a second,
    // instead of spinning. It accepts again once it has its reserve back.
    bool TakeReserve() {
        // After a failure the descriptors already opened stay in the list; a later call opens only
        // those still lacking, unless PauseAccepting has released them first.
        while (m_Reserve.size() < kReserveDescriptors) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            m_Reserve.push_back(fd);
        }
        return true;
    }
    void ReleaseReserve() {
        for (const int fd : m_Reserve) ::close(fd);
        m_Reserve.clear();
    }

    void Accept() {
        m_Acceptor.async_accept(
            [this](const asio::error_code& error, asio::ip::tcp::socket socket) {
                // Returning without a new accept leaves the loop one piece of work less, which is
                // how Run comes to its end.
                if (m_Server.m_bStopping) return;
                if (error && IsResourceShortage(error)) return PauseAccepting(error);
                // A pause other than zero marks a run of shortages. It is reset here, by an accept
                // that got through, and not when the retry timer fires, so a shortage that
                // persists keeps lengthening the wait and is logged once.
                if (m_AcceptPause.count() != 0) {
                    std::fprintf(stderr, "zevad-room-server: accepting connections again\n");
                    m_AcceptPause = std::chrono::milliseconds(0);
                }
                if (!error) {
                    // Over the limit the connection is accepted and closed at once, so the client
                    // is not left waiting in the backlog. It takes no id and counts as refused
                    // only.
                    if (static_cast<int>(m_Server.m_Sessions.size()) >=
                        m_Server.m_Options.nMaxConnections) {
                        asio::error_code ignored;
                        socket.close(ignored);
                        ++m_Server.m_Counts.qwRefused;
                    } else {
                        const uint64_t qwID = ++m_Server.m_Counts.qwConnections;
                        auto session =
                            std::make_shared<CRoomSession>(m_Server, std::move(socket), qwID);
                        // Entered in the map before Start, so that a close reaching OnClosed finds
                        // the entry to erase.
                        m_Server.m_Sessions[qwID] = session;
                        session->Start();
                    }
                }
                Accept();
            });
    }

    void PauseAccepting(const asio::error_code& error) {
        ReleaseReserve();
        if (m_AcceptPause.count() == 0) {
            std::fprintf(stderr, "zevad-room-server: cannot accept connections (%s), waiting\n",
                         error.message().c_str());
            m_AcceptPause = std::chrono::milliseconds(10);
        } else {
            // The waits run 10, 20, 40, 80, 160, 320, 640 and then 1000 ms.
            m_AcceptPause = std::min(m_AcceptPause * 2, std::chrono::milliseconds(1000));
        }
        ++m_Server.m_Counts.qwAcceptPauses;
        m_AcceptRetry.expires_after(m_AcceptPause);
        m_AcceptRetry.async_wait([this](const asio::error_code& e) {
            if (e || m_Server.m_bStopping) return;
            // The reserve comes first: accepting without it could hand the last descriptors to
            // clients. If it cannot be filled, what was opened is released and the next wait is
            // longer.
            if (!TakeReserve()) return PauseAccepting(asio::error::no_descriptors);
            Accept();
        });
    }

    void ScheduleTick() {
        m_Tick.expires_after(std::chrono::milliseconds(10));
        m_Tick.async_wait([this](const asio::error_code& error) {
            if (error || m_Server.m_bStopping) return;
            m_Server.OnTick();
            // Armed again only after OnTick is done, so ticks never overlap and a long one delays
            // the next. If OnTick stopped the server, the timer fires once more, sees the flag and
            // ends.
            ScheduleTick();
        });
    }

    CRoomServer& m_Server;
    // Declared before the acceptor, timers and signal set, which are built on it and must be
    // destroyed before it.
    asio::io_context m_Io;
    asio::ip::tcp::acceptor m_Acceptor;
    asio::steady_timer m_Tick;
    asio::signal_set m_Signals;
    asio::steady_timer m_AcceptRetry{m_Io};
    std::chrono::milliseconds m_AcceptPause{0};  // 0 while accepting
    std::vector<int> m_Reserve;                  // descriptors held back from the connections
};

CRoomServer::CRoomServer(const tagRoomServerOptions& o)
    : m_Options(o), m_pLoop(std::make_unique<Loop>(*this)) {
    CGameServiceManager manager;
    manager.GetGameServiceAttrib(m_Attrib);
    m_Option = tagGameServiceOption{};
    // Player slots use bind indexes 0, 3 and 4 (the robots 1 and 2).
    m_Option.wMaxConnect = 5;
    // The key of the robot level below is made from this number, so it has to be set first.
    m_Option.wRoomNumber = o.bClassic ? 102 : 105;
    m_Option.wServiceType = 1;
    m_Option.wTableCount = 1;
    m_Option.lCellScore = o.nCellScore;
    // The room's robot level, where the robots' seat agents read it.
    if (!o.strRobotLevel.empty())
        base::SettingsStore::Shared().SetString(RobotLevelKey(m_Option.wRoomNumber),
                                                o.strRobotLevel);
    tagRoomRules rules;
    // Negative options are raised to 0 before the cast; -1 would otherwise become a wait of
    // 4294967295 ms. The grace time turns from seconds into milliseconds, 30 becoming 30000.
    rules.dwRobotWaitMs = static_cast<uint32_t>(std::max(0, o.nRobotWaitMs));
    rules.dwGraceMs = static_cast<uint32_t>(std::max(0, o.nGraceSeconds)) * 1000u;
    rules.dwMaxHeld = static_cast<size_t>(std::max(1, o.nMaxConnections));
    rules.fTimeScale = o.fTimeScale;
    // The tables are handed the addresses of m_Attrib and m_Option, so both are members and are
    // filled in by now.
    m_pTables = std::make_unique<CRoomTables>(&m_Attrib, &m_Option, rules);
    m_pTables->SetCloser([this](const uint64_t qwID) {
        const auto it = m_Sessions.find(qwID);
        if (it == m_Sessions.end()) return;
        ++m_Counts.qwTakeovers;
        // A copy of the pointer keeps the session alive while Close takes it out of the map.
        const std::shared_ptr<CRoomSession> session = it->second;
        session->Close();
    });
    const time_t now = std::time(nullptr);
    tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "hands-%Y%m%d-%H%M%S", &parts);
    // The process id keeps the transcripts of two servers started within the same second apart.
    // The time in the stamp is UTC.
    m_strTranscriptStamp = std::string(stamp) + "-" + std::to_string(::getpid());
}

CRoomServer::~CRoomServer() {
    // The reporter's thread calls GetPlayers on this object, so it is joined before anything else
    // is taken down.
    m_pReporter.reset();
    m_pLink.reset();  // sends the hands still queued
    // Sessions and tables go before the loop whose sockets and timers they hold.
    m_Sessions.clear();
    m_pTables->Clear();
}

uint64_t CRoomServer::NowMs() const {
    // The steady clock does not jump when the system time is set, so the time limit and the
    // session ticks stay right. Its values are good for differences, not as times of day.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch())
            .count());
}

tagRoomServerCounts CRoomServer::Counts() const {
    // The tables keep three of the counters themselves; they are filled into a copy, so m_Counts
    // does not hold them.
    tagRoomServerCounts counts = m_Counts;
    counts.qwReconnects = m_pTables->GetReconnects();
    counts.qwHoldsDropped = m_pTables->GetHoldsDropped();
    counts.qwTablesMade = m_pTables->GetTablesMade();
    return counts;
}

int CRoomServer::Listen(std::string& why) {
    asio::error_code error;
    // Every step below runs only if those before it succeeded, so the first error, even one from
    // parsing the address, is the one reported.
    const asio::ip::address address = asio::ip::make_address(m_Options.strAddress, error);
    const asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(m_Options.nPort));
    asio::ip::tcp::acceptor& acceptor = m_pLoop->m_Acceptor;
    if (!error) acceptor.open(endpoint.protocol(), error);
    // Lets a restarted server bind its port while connections of the previous run still linger in
    // TIME_WAIT.
    if (!error) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(1024, error);
    if (error) {
        why = ListenError(error, m_Options);
        return -1;
    }
    // Read back from the socket, because with port 0 the system chooses one. This real port is
    // what Run reports to the web service.
    m_nPort = acceptor.local_endpoint().port();
    return m_nPort;
}

void CRoomServer::Run(const bool bStopOnSignals) {
    // Taken before the first accept, while clients do not hold any descriptors yet.
    m_pLoop->TakeReserve();
    m_qwStartMs = NowMs();
    if (bStopOnSignals) {
        m_pLoop->m_Signals.add(SIGINT);
        m_pLoop->m_Signals.add(SIGTERM);
        // asio delivers the signal as an ordinary handler of the loop, not in signal context, so
        // StopNow can be called directly.
        m_pLoop->m_Signals.async_wait([this](const asio::error_code& error, int sig) {
            if (error) return;  // cancelled: the server stops for another reason
            std::fprintf(stderr, "zevad-room-server: stopping on %s\n",
                         sig == SIGTERM  ? "SIGTERM"
                         : sig == SIGINT ? "SIGINT"
                                         : "a signal");
            StopNow();
        });
    }
    if (!m_Options.strReportUrl.empty() && m_nPort > 0) {
        CRoomReporter::Target target;
        target.strUrl = m_Options.strReportUrl;
        target.strKey = m_Options.strReportKey;
        // The listening address is the fallback; one that clients cannot connect to needs a report
        // address of its own. The default name is built from whichever is chosen, so the choice
        // comes first.
        target.strAddress =
            m_Options.strReportAddress.empty() ? m_Options.strAddress : m_Options.strReportAddress;
        target.nPort = m_nPort;
        target.strName = m_Options.strReportName.empty()
                             ? target.strAddress + ":" + std::to_string(m_nPort)
                             : m_Options.strReportName;
        target.nRoomID = m_Options.nRoomID;
        target.nCapacity = m_Options.nMaxConnections;
        target.nPeriodMs = m_Options.nReportMs;
        m_pReporter = std::make_unique<CRoomReporter>(target, [this] { return GetPlayers(); });
        // The link uses the report's URL and key and is therefore made only inside this block.
        // While it is null, PlaceFor goes by the coins in the settings store.
        if (m_Options.bWebAccounts) {
            op::RoomLinkSettings link;
            link.url = m_Options.strReportUrl;
            link.key = m_Options.strReportKey;
            link.name = target.strName;
            link.roomId = m_Options.nRoomID;
            m_pLink = std::make_unique<op::RoomWebLink>(link);
            // Set before the first accept, so it is in place before a logon can open a table.
            m_pTables->SetRecorderMaker(
                [this] { return m_pLink->recorderFor(m_Option.lCellScore); });
        }
    }
    m_pLoop->Accept();
    m_pLoop->ScheduleTick();
    m_pLoop->m_Io.run();
    m_pReporter.reset();
    if (m_pLink != nullptr) {
        std::fprintf(stderr, "zevad-room-server: %llu hands written to the web service\n",
                     static_cast<unsigned long long>(m_pLink->handsSent()));
    }
}

void CRoomServer::Stop() {
    // Posting makes this callable from other threads. Called before Run, it waits in the queue and
    // takes effect once the loop starts.
    asio::post(m_pLoop->m_Io, [this] { StopNow(); });
}

void CRoomServer::StopNow() {
    // A signal, the time limit and Stop can each lead here; the first one does the work and later
    // ones do nothing.
    if (m_bStopping) return;
    // Set before the sessions are closed: OnClosed then detaches them instead of holding their
    // hands for a return, and handlers still queued give up.
    m_bStopping = true;
    asio::error_code ignored;
    m_pLoop->m_Acceptor.close(ignored);
    m_pLoop->m_Tick.cancel();
    m_pLoop->m_Signals.cancel(ignored);
    m_pLoop->m_AcceptRetry.cancel();
    // Closing a session takes it out of the map: close from a copy.
    std::vector<std::shared_ptr<CRoomSession>> sessions;
    sessions.reserve(m_Sessions.size());
    for (auto& [id, session] : m_Sessions) sessions.push_back(session);
    for (const auto& session : sessions) session->Close();
    m_Sessions.clear();
    m_pTables->Clear();
    Publish();
    const tagRoomServerCounts counts = Counts();
    std::fprintf(stderr,
                 "zevad-room-server: stopped after %llu connections at %llu tables (%llu refused, "
                 "%llu hands taken over, %llu held hands let go, %llu accept pauses)\n",
                 static_cast<unsigned long long>(counts.qwConnections),
                 static_cast<unsigned long long>(counts.qwTablesMade),
                 static_cast<unsigned long long>(counts.qwRefused),
                 static_cast<unsigned long long>(counts.qwReconnects),
                 static_cast<unsigned long long>(counts.qwHoldsDropped),
                 static_cast<unsigned long long>(counts.qwAcceptPauses));
}

// ---- Logons ----

// Each player keeps his own coins in the settings store, under a key of his identity. An empty
// digest proves nothing: such a player starts with no coins and they are not kept.
std::string CRoomServer::ScoreKeyOf(const uint32_t dwClaimed, const std::string& digest) {
    if (digest.empty()) return "";
    // The id and the digest together make the identity, so the same id with another digest gets a
    // separate key and separate coins.
    const auto id = std::make_pair(dwClaimed, digest);
    auto it = m_Identities.find(id);
    if (it == m_Identities.end()) {
        if (m_Identities.size() >= kMaxIdentities) {
            auto oldest = m_Identities.begin();
            // A scan over all entries, made only when a new identity meets a full map.
            for (auto i = m_Identities.begin(); i != m_Identities.end(); ++i) {
                if (i->second.qwLastUse < oldest->second.qwLastUse) oldest = i;
            }
            base::SettingsStore::Shared().Remove(std::string(CGameServiceFrame::kScoreKey) + "." +
                                                 std::to_string(oldest->second.qwSerial));
            m_Identities.erase(oldest);
        }
        // Serials are not used twice, so a player who was dropped and comes back gets a new key
        // and does not find another player's coins under it.
        it = m_Identities.emplace(id, Identity{++m_qwIdentitySerial, 0}).first;
    }
    // A running number instead of a clock: no two uses tie, and the smallest is the one least
    // recently used.
    it->second.qwLastUse = ++m_qwIdentityUse;
    return std::string(CGameServiceFrame::kScoreKey) + "." + std::to_string(it->second.qwSerial);
}

CRoomConnection::Place CRoomServer::PlaceFor(const uint64_t qwID, CMD_GR_LogonByUserID& logon,
                                             const std::string& peer) {
    // The digest may fill its field without a terminating zero; strnlen stops at the end of the
    // field.
    const std::string digest(logon.szPassword, strnlen(logon.szPassword, sizeof(logon.szPassword)));
    const std::string strKey = ScoreKeyOf(logon.dwUserID, digest);
    std::string strName = "玩家" + std::to_string(logon.dwUserID);
    uint32_t dwUserID = 0;
    if (m_pLink != nullptr) {
        // The player must be who he says, and his coins are the service's.
        op::RoomWebLink::Account account;
        std::string why;
        const auto verdict = m_pLink->logon(logon.dwUserID, digest, peer, account, why);
        // Only an explicit Refused tells the player that his account or password is wrong. Any
        // other failure is given as a busy server, so that he tries again.
        if (verdict != op::RoomWebLink::Logon::Accepted) {
            std::fprintf(stderr, "zevad-room-server: logon of %u refused: %s\n", logon.dwUserID,
                         why.c_str());
            return {nullptr, CRoomService::kNoSlot,
                    verdict == op::RoomWebLink::Logon::Refused ? "账号或密码错误，请重新登录！"
                                                               : "服务器忙，请稍后再试！"};
        }
        // Without a key there is nowhere to put the service's coins. The empty text makes the
        // connection send its usual refusal.
        if (strKey.empty()) return {nullptr, CRoomService::kNoSlot, ""};
        // The service's balance replaces the stored one before the limits below read it back, so
        // they judge the current coins.
        base::SettingsStore::Shared().SetString(strKey, std::to_string(account.lGold));
        if (!account.strNickname.empty()) strName = account.strNickname;
        dwUserID = logon.dwUserID;  // the table knows him by the service's id
    }
    // The room's coin limits.
    const int64_t lCoins = strKey.empty() ? 0 : base::SettingsStore::Shared().GetInt(strKey, 0);
    // The bounds themselves are allowed: with a minimum of 1000, 999 coins are refused and 1000
    // enter. A limit of 0 or less is no limit; the same holds for the maximum.
    if (m_Options.lMinCoins > 0 && lCoins < m_Options.lMinCoins)
        return {nullptr, CRoomService::kNoSlot, "您的金币不足，不能进入该房间！"};
    if (m_Options.lMaxCoins > 0 && lCoins > m_Options.lMaxCoins)
        return {nullptr, CRoomService::kNoSlot,
                "您的金币超过了该房间的上限，请到更高级的房间游戏！"};
    // The user id is still 0 here unless the link has confirmed the player.
    CRoomConnection::Place place =
        m_pTables->Enter(qwID, logon, strKey, strName, NowMs(), dwUserID);
    Publish();
    return place;
}

void CRoomServer::OnClosed(const uint64_t qwID, CRoomConnection& connection) {
    const bool bHold = !m_bStopping;
    if (bHold) {
        // While the server runs, the tables decide whether the slot is held for the player's
        // return, which is why they get the time.
        m_pTables->Leave(qwID, connection, NowMs());
    } else {
        connection.Detach();
    }
    // This drops the map's hold on the session, so the connection is not touched after it.
    m_Sessions.erase(qwID);
    Publish();
}

std::string CRoomServer::TranscriptPath(const uint64_t qwID) const {
    // The connection id at the end gives each connection of this run a file of its own.
    return m_Options.strTranscriptDir + "/" + m_strTranscriptStamp + "-" + std::to_string(qwID) +
           ".jsonl";
}

// ---- Ticks ----

void CRoomServer::Publish() {
    // Held players count as well, since their slots are still taken: 5 connected and 2 held give
    // 7.
    m_nPlayers.store(static_cast<int>(m_pTables->GetPlayerCount() + m_pTables->GetHeldCount()));
    m_nTables.store(static_cast<int>(m_pTables->GetTableCount()));
}

void CRoomServer::OnTick() {
    const uint64_t qwNow = NowMs();
    // The sessions' keep-alives and idleness, ten times a second; a session may close
    // meanwhile: walk a copy.
    if (qwNow - std::min(qwNow, m_qwLastSessionTickMs) >= 100) {
        // The min in the test above turns a last tick later than now into a difference of 0, where
        // the unsigned subtraction would wrap to a huge one.
        m_qwLastSessionTickMs = qwNow;
        m_SessionWalk.clear();
        for (auto& [id, session] : m_Sessions) m_SessionWalk.push_back(session);
        const auto now = SteadyClock::now();
        for (const auto& session : m_SessionWalk) session->Tick(now);
        // Emptied at once, or the copy would keep closed sessions alive until the next walk.
        m_SessionWalk.clear();
    }
    // The tables are updated in slices, each its own handler, so that reads and writes of
    // connections are served between them instead of waiting for all tables.
    if (!m_bRoundPending) {
        // One round at a time: a tick that arrives while slices are still queued starts none, so a
        // heavy load makes rounds rarer instead of piling them up.
        m_bRoundPending = true;
        UpdateSlice(0);
    }
    // Counted from the start of Run; 0 or less means no limit. The product is taken in 64 bits, so
    // a long limit does not overflow.
    if (m_Options.nMaxSeconds > 0 &&
        qwNow - m_qwStartMs >= static_cast<uint64_t>(m_Options.nMaxSeconds) * 1000u) {
        std::fprintf(stderr, "zevad-room-server: stopping: the time limit of %d second%s is up\n",
                     m_Options.nMaxSeconds, m_Options.nMaxSeconds == 1 ? "" : "s");
        StopNow();
    }
}

void CRoomServer::UpdateSlice(const size_t dwFrom) {
    if (m_bStopping) return;
    // With 70 tables the slices are 0 to 32, 32 to 64 and 64 to 70, the end not included. The
    // count is read again for each slice, so tables opened in between join the round.
    const size_t dwTo = std::min(m_pTables->GetTableCount(), dwFrom + kSliceTables);
    m_pTables->UpdateTables(dwFrom, dwTo, NowMs());
    if (dwTo >= m_pTables->GetTableCount()) {
        // Sweeping waits for the last slice, so the round's own sweep does not shift table indexes
        // between its slices.
        m_pTables->Sweep(NowMs());
        Publish();
        m_bRoundPending = false;
        return;
    }
    // The next slice queues behind handlers that are already waiting, which gives the connections
    // their turn.
    asio::post(m_pLoop->m_Io, [this, dwTo] { UpdateSlice(dwTo); });
}

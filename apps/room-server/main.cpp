// zevad-room-server: TCP rooms built from the local service, one room per connection,
// scrambled room protocol, one event-loop thread. Prints "listening on ADDRESS:PORT" first.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Base/CommandLine.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Base/TemporaryFile.h"
#include "Network/RoomCommands.h"
#include "RoomServer/RoomWebLink.h"
#include "Server/CGameServiceFrame.h"
#include "Server/CGameServiceManager.h"
#include "Server/CRoomConnection.h"
#include "Server/CRoomService.h"
#include "Server/History/CHandTranscript.h"

namespace {

struct Options {
    std::string strAddress = "127.0.0.1";
    int nPort = 0;
    bool bClassic = false;
    int nCellScore = 1;
    int nMaxConnections = 5000;
    int nKeepAliveMs = 10'000;
    int nIdleSeconds = 60;
    int nGraceSeconds = 60;
    double fTimeScale = 1.0;
    int nMaxSeconds = 0;
    std::string strTranscriptDir;
    // The operator's web service (empty: each player's coins kept here, as before).
    std::string strWebUrl;
    std::string strWebKey;
    std::string strName;
    std::string strPublicAddress;
    int nRoomID = 1;
};

bool ReadKeyFile(const std::string& path, std::string& key) {
    FILE* const f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    char line[256] = {};
    const bool ok = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    key = line;
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    return ok && !key.empty();
}

bool ParseArgs(const int argc, const char* const* argv, Options& o, int& nExit) {
    base::CommandLine line("zevad-room-server", "[OPTIONS]",
                           "TCP card rooms: a table and two robots for each connection, over the "
                           "scrambled room protocol.");
    line.Option("--address", "A", "listen address (default 127.0.0.1)",
                [&o](const std::string& text) {
                    asio::error_code error;
                    asio::ip::make_address(text, error);
                    if (error) return std::string("is not an IP address");
                    o.strAddress = text;
                    return std::string();
                })
        .Integer("--port", "P", "port, 0 = the kernel chooses (default 0)", 0, 65535, o.nPort)
        .Flag("--classic", "classic hands (no wild card)", o.bClassic)
        .Integer("--cell-score", "N", "cell score (default 1)", 1, 1'000'000, o.nCellScore)
        .Integer("--max-connections", "N", "connection limit (default 5000)", 1, 100'000,
                 o.nMaxConnections)
        .Integer("--keepalive-ms", "MS", "keep-alive period (default 10000)", 10, 3'600'000,
                 o.nKeepAliveMs)
        .Integer("--idle-seconds", "S", "close a connection silent this long (default 60)", 1,
                 86'400, o.nIdleSeconds)
        .Integer("--grace-seconds", "S", "keep a dropped player's hand this long (default 60)", 0,
                 86'400, o.nGraceSeconds)
        .Number("--time-scale", "X", "run the rooms' timers X times faster (default 1)", 0, 1000,
                o.fTimeScale)
        .Integer("--max-seconds", "S", "stop after S seconds (default: until SIGINT or SIGTERM)", 0,
                 86'400 * 30, o.nMaxSeconds)
        .Option("--transcript-dir", "DIR",
                "write every record of each connection's hands to a file in DIR\n(JSON lines; "
                "zevad-replay reads them)",
                [&o](const std::string& text) {
                    struct stat info {};
                    if (text.empty() || ::stat(text.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                        return std::string("is not a folder");
                    if (::access(text.c_str(), W_OK | X_OK) != 0)
                        return std::string("is a folder this user cannot write to");
                    o.strTranscriptDir = text;
                    return std::string();
                })
        .Option("--web", "URL",
                "the operator's web service (http://HOST:PORT/): logons are checked there, "
                "coins read\nfrom it and every hand's result written back; the server "
                "reports itself to it",
                [&o](const std::string& text) {
                    if (text.rfind("http://", 0) != 0 || text.size() < 10)
                        return std::string("is not an http:// address");
                    o.strWebUrl = text;
                    return std::string();
                })
        .Option("--web-key-file", "F",
                "the room servers' key for --web (first line of F; or the environment "
                "variable\nZEVAD_ROOM_KEY)",
                [&o](const std::string& text) {
                    if (!ReadKeyFile(text, o.strWebKey)) return std::string("cannot be read");
                    return std::string();
                })
        .Option("--name", "NAME", "this server's name for --web (default room-PORT)",
                [&o](const std::string& text) {
                    if (text.empty() || text.size() > 60)
                        return std::string("needs 1-60 characters");
                    o.strName = text;
                    return std::string();
                })
        .Option("--public-address", "A",
                "the address players reach this server at, as the web service hands it out\n"
                "(default the listen address)",
                [&o](const std::string& text) {
                    if (text.empty() || text.size() > 15)
                        return std::string("needs a dotted address");
                    o.strPublicAddress = text;
                    return std::string();
                })
        .Integer("--room-id", "N", "the room this server serves for --web (default 1)", 1,
                 1'000'000, o.nRoomID)
        .Notes(
            "The first line of standard output is \"listening on ADDRESS:PORT\"; logs go to "
            "standard error.")
        .ExitCodes({{0, "stopped by a signal or the time limit"},
                    {1, "could not listen (the port in use, say) or keep its settings"},
                    {2, "bad arguments"}});
    return line.Read(argc, argv, nExit);
}

// Why a listen failed, as a user would say it.
std::string ListenError(const asio::error_code& error, const Options& o) {
    if (error == asio::error::address_in_use) return "port " + std::to_string(o.nPort) + " in use";
    if (error.value() == EADDRNOTAVAIL)
        return "address " + o.strAddress + " is not one of this machine's";
    if (error == asio::error::access_denied)
        return "port " + std::to_string(o.nPort) + " needs more rights than this user has";
    return error.message();
}

using SteadyClock = std::chrono::steady_clock;

class Server;

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Server& server, asio::ip::tcp::socket socket, uint64_t qwID);
    void Start();
    void Close();
    void Tick(SteadyClock::time_point now);
    bool Closed() const { return m_bClosed; }
    uint64_t ID() const { return m_qwID; }

private:
    bool Write(const uint8_t* pData, size_t dwSize);
    std::string PeerAddress() const {
        asio::error_code error;
        const auto peer = m_Socket.remote_endpoint(error);
        return error ? std::string() : peer.address().to_string();
    }
    void WriteNext();
    void Read();
    void OpenTranscript();
    void Record(bool bFromServer, uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);

    Server& m_Server;
    asio::ip::tcp::socket m_Socket;
    uint64_t m_qwID;
    std::unique_ptr<CRoomConnection> m_pConnection;
    std::deque<std::vector<uint8_t>> m_WriteQueue;
    size_t m_dwQueued = 0;
    uint8_t m_cbRead[4096];
    SteadyClock::time_point m_LastRecv = SteadyClock::now();
    SteadyClock::time_point m_NextKeepAlive;
    SteadyClock::time_point m_LastUpdate = m_LastRecv;
    bool m_bClosed = false;
    // The hand history of this connection, when the server writes them.
    std::unique_ptr<CHandTranscript> m_pTranscript;
    uint32_t m_dwPlayerUserID = 0;
    uint16_t m_wPlayerChair = 0xFFFF;
    bool m_bTranscriptOff = false;
};

struct Orphan {
    std::shared_ptr<CRoomService> pRoom;
    std::string strDigest;
    SteadyClock::time_point deadline;
};

class Server {
public:
    static constexpr size_t kMaxWriteQueue = 1 << 20;

    explicit Server(const Options& o)
        : m_Options(o), m_Acceptor(m_Io), m_Tick(m_Io), m_Signals(m_Io, SIGINT, SIGTERM) {
        CGameServiceManager manager;
        manager.GetGameServiceAttrib(m_Attrib);
        m_Option = tagGameServiceOption{};
        m_Option.wMaxConnect = 1;
        m_Option.wRoomNumber = o.bClassic ? 102 : 105;
        m_Option.wServiceType = 1;
        m_Option.wTableCount = 1;
        m_Option.lCellScore = o.nCellScore;
        const time_t now = std::time(nullptr);
        tm parts{};
        gmtime_r(&now, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof(stamp), "hands-%Y%m%d-%H%M%S", &parts);
        m_strTranscriptStamp = std::string(stamp) + "-" + std::to_string(::getpid());
    }

    ~Server() { ReleaseReserve(); }

    // The port listened on, or -1 with the reason in why.
    int Listen(std::string& why) {
        asio::error_code error;
        const asio::ip::address address = asio::ip::make_address(m_Options.strAddress, error);
        const asio::ip::tcp::endpoint endpoint(address, static_cast<uint16_t>(m_Options.nPort));
        if (!error) m_Acceptor.open(endpoint.protocol(), error);
        if (!error) m_Acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
        if (!error) m_Acceptor.bind(endpoint, error);
        if (!error) m_Acceptor.listen(1024, error);
        if (error) {
            why = ListenError(error, m_Options);
            return -1;
        }
        return m_Acceptor.local_endpoint().port();
    }

    void Run() {
        TakeReserve();
        m_Start = SteadyClock::now();
        m_LastTick = m_Start;
        m_Signals.async_wait([this](const asio::error_code& error, int sig) {
            if (error) return;  // cancelled: the server stops for another reason
            std::fprintf(stderr, "zevad-room-server: stopping on %s\n",
                         sig == SIGTERM  ? "SIGTERM"
                         : sig == SIGINT ? "SIGINT"
                                         : "a signal");
            Stop();
        });
        Accept();
        ScheduleTick();
        m_Io.run();
    }

    void Stop() {
        if (m_bStopping) return;
        m_bStopping = true;
        asio::error_code ignored;
        m_Acceptor.close(ignored);
        m_Tick.cancel();
        m_Signals.cancel(ignored);
        m_AcceptRetry.cancel();
        // Closing a session takes it out of the map: close from a copy.
        std::vector<std::shared_ptr<Session>> sessions;
        sessions.reserve(m_Sessions.size());
        for (auto& [id, session] : m_Sessions) sessions.push_back(session);
        for (const auto& session : sessions) session->Close();
        m_Sessions.clear();
        m_Orphans.clear();
        std::fprintf(
            stderr,
            "zevad-room-server: stopped after %llu connections (%llu refused, %llu hands taken "
            "over, %llu held hands let go, %llu accept pauses)\n",
            static_cast<unsigned long long>(m_qwNextID),
            static_cast<unsigned long long>(m_qwRefused),
            static_cast<unsigned long long>(m_qwReconnects),
            static_cast<unsigned long long>(m_qwOrphansDropped),
            static_cast<unsigned long long>(m_qwAcceptPauses));
    }

    // The room of a logon: the running hand of a dropped player with the same identity, or a
    // new room. A claimed id whose hand is running but whose digest differs gets a new room.
    std::shared_ptr<CRoomService> RoomFor(CMD_GR_LogonByUserID& logon, const std::string& peer) {
        const std::string digest(logon.szPassword,
                                 strnlen(logon.szPassword, sizeof(logon.szPassword)));
        const uint32_t dwClaimed = logon.dwUserID;
        // With the web service the player must be who he claims, and his coins are its.
        tagPlayerProfile profile{};
        if (m_pLink != nullptr) {
            std::string why;
            const auto verdict = m_pLink->logon(dwClaimed, digest, peer, profile, why);
            if (verdict != op::RoomWebLink::Logon::Accepted) {
                std::fprintf(stderr, "room-server: logon of %u refused: %s\n", dwClaimed,
                             why.c_str());
                return nullptr;
            }
        }
        auto it = m_Orphans.find(dwClaimed);
        // An empty digest proves nothing: such a hand is never taken over.
        if (it != m_Orphans.end() && !digest.empty() && SameDigest(it->second.strDigest, digest)) {
            std::shared_ptr<CRoomService> pRoom = std::move(it->second.pRoom);
            m_Orphans.erase(it);
            logon.dwUserID = pRoom->GetPlayerUserID();
            ++m_qwReconnects;
            return pRoom;
        }
        if (m_pLink == nullptr) {
            auto pRoom = std::make_shared<CRoomService>(&m_Attrib, &m_Option);
            if (!pRoom->IsStarted()) return nullptr;
            pRoom->SetPlayerScoreKey(ScoreKeyOf(dwClaimed, digest));
            return pRoom;
        }
        // The recorder lives exactly as long as its room.
        IHandRecorder* const pRecorder =
            m_pLink->recorderFor(dwClaimed, m_Option.lCellScore).release();
        std::shared_ptr<CRoomService> pRoom(new CRoomService(&m_Attrib, &m_Option),
                                            [pRecorder](CRoomService* p) {
                                                delete p;
                                                delete pRecorder;
                                            });
        if (!pRoom->IsStarted()) return nullptr;
        pRoom->SetPlayerProfile(profile);
        pRoom->SetHandRecorder(pRecorder);
        return pRoom;
    }

    // Starts the link to the web service (when --web is given).
    void LinkToWeb(const int nPort) {
        if (m_Options.strWebUrl.empty()) return;
        op::RoomLinkSettings s;
        s.url = m_Options.strWebUrl;
        s.key = m_Options.strWebKey;
        s.name = m_Options.strName.empty() ? "room-" + std::to_string(nPort) : m_Options.strName;
        s.address =
            m_Options.strPublicAddress.empty() ? m_Options.strAddress : m_Options.strPublicAddress;
        s.port = nPort;
        s.roomId = m_Options.nRoomID;
        s.capacity = m_Options.nMaxConnections;
        m_pLink = std::make_unique<op::RoomWebLink>(s);
    }
    // Sends the hands still queued for the web service.
    void UnlinkFromWeb() {
        if (m_pLink == nullptr) return;
        std::fprintf(stderr, "room-server: %llu hands written to the web service\n",
                     static_cast<unsigned long long>(m_pLink->handsSent()));
        m_pLink.reset();
    }

    void OnClosed(const uint64_t qwID, CRoomConnection& connection) {
        std::shared_ptr<CRoomService> pRoom = connection.GetRoom();
        const bool bPlaying = pRoom != nullptr && pRoom->IsPlaying();
        pRoom = connection.Detach();
        if (pRoom != nullptr && bPlaying && m_Options.nGraceSeconds > 0 && !m_bStopping &&
            !connection.GetDigest().empty()) {
            // The same claimed id dropping twice keeps the newer hand. No more hands are held
            // than connections are served: past that the one held longest is let go.
            const uint32_t dwClaimed = connection.GetClaimedUserID();
            if (m_Orphans.count(dwClaimed) == 0 &&
                m_Orphans.size() >= static_cast<size_t>(m_Options.nMaxConnections)) {
                auto oldest = m_Orphans.begin();
                for (auto i = m_Orphans.begin(); i != m_Orphans.end(); ++i) {
                    if (i->second.deadline < oldest->second.deadline) oldest = i;
                }
                m_Orphans.erase(oldest);
                ++m_qwOrphansDropped;
            }
            m_Orphans[dwClaimed] =
                Orphan{std::move(pRoom), connection.GetDigest(),
                       SteadyClock::now() + std::chrono::seconds(m_Options.nGraceSeconds)};
        }
        m_Sessions.erase(qwID);
    }

    const Options& Opts() const { return m_Options; }
    // Names a connection's hand history: the server's start and process, then the connection.
    std::string TranscriptPath(const uint64_t qwID) const {
        return m_Options.strTranscriptDir + "/" + m_strTranscriptStamp + "-" +
               std::to_string(qwID) + ".jsonl";
    }

private:
    // Each player keeps his own coins in the settings store, under a key of his identity (the
    // claimed id with its digest; the digest itself is never written). An empty digest proves
    // nothing: such a player starts with no coins and they are not kept. The identities
    // remembered are bounded: past the bound the one unseen longest is forgotten.
    static constexpr size_t kMaxIdentities = 10'000;

    struct Identity {
        uint64_t qwSerial;
        uint64_t qwLastUse;
    };

    std::string ScoreKeyOf(const uint32_t dwClaimed, const std::string& digest) {
        if (digest.empty()) return "";
        const auto id = std::make_pair(dwClaimed, digest);
        auto it = m_Identities.find(id);
        if (it == m_Identities.end()) {
            if (m_Identities.size() >= kMaxIdentities) {
                auto oldest = m_Identities.begin();
                for (auto i = m_Identities.begin(); i != m_Identities.end(); ++i) {
                    if (i->second.qwLastUse < oldest->second.qwLastUse) oldest = i;
                }
                base::SettingsStore::Shared().Remove(ScoreKey(oldest->second.qwSerial));
                m_Identities.erase(oldest);
            }
            it = m_Identities.emplace(id, Identity{++m_qwIdentitySerial, 0}).first;
        }
        it->second.qwLastUse = ++m_qwIdentityUse;
        return ScoreKey(it->second.qwSerial);
    }

    static std::string ScoreKey(const uint64_t qwSerial) {
        return std::string(CGameServiceFrame::kScoreKey) + "." + std::to_string(qwSerial);
    }

    static bool SameDigest(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return false;
        unsigned char diff = 0;
        for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
        return diff == 0;
    }

    void Accept() {
        m_Acceptor.async_accept(
            [this](const asio::error_code& error, asio::ip::tcp::socket socket) {
                if (m_bStopping) return;
                if (error && IsResourceShortage(error)) return PauseAccepting(error);
                if (m_AcceptPause.count() != 0) {
                    std::fprintf(stderr, "zevad-room-server: accepting connections again\n");
                    m_AcceptPause = std::chrono::milliseconds(0);
                }
                if (!error) {
                    if (static_cast<int>(m_Sessions.size()) >= m_Options.nMaxConnections) {
                        asio::error_code ignored;
                        socket.close(ignored);
                        ++m_qwRefused;
                    } else {
                        const uint64_t qwID = ++m_qwNextID;
                        auto session = std::make_shared<Session>(*this, std::move(socket), qwID);
                        m_Sessions[qwID] = session;
                        session->Start();
                    }
                }
                Accept();
            });
    }

    // A few descriptors are held back from the connections, so that the server itself (its
    // settings saves, its log) keeps working when connections have taken all the others. Out
    // of descriptors the pending connection stays in the backlog and every accept fails at
    // once: the reserve is let go and the server waits, longer each time up to a second,
    // instead of spinning. It accepts again once it has its reserve back.
    static constexpr int kReserveDescriptors = 4;

    bool TakeReserve() {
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

    static bool IsResourceShortage(const asio::error_code& error) {
        return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
               error == asio::error::no_memory ||
               error == std::error_code(ENFILE, std::generic_category());
    }

    void PauseAccepting(const asio::error_code& error) {
        ReleaseReserve();
        if (m_AcceptPause.count() == 0) {
            std::fprintf(stderr, "zevad-room-server: cannot accept connections (%s), waiting\n",
                         error.message().c_str());
            m_AcceptPause = std::chrono::milliseconds(10);
        } else {
            m_AcceptPause = std::min(m_AcceptPause * 2, std::chrono::milliseconds(1000));
        }
        ++m_qwAcceptPauses;
        m_AcceptRetry.expires_after(m_AcceptPause);
        m_AcceptRetry.async_wait([this](const asio::error_code& e) {
            if (e || m_bStopping) return;
            if (!TakeReserve()) return PauseAccepting(asio::error::no_descriptors);
            Accept();
        });
    }

    void ScheduleTick() {
        m_Tick.expires_after(std::chrono::milliseconds(10));
        m_Tick.async_wait([this](const asio::error_code& error) {
            if (error || m_bStopping) return;
            OnTick();
            ScheduleTick();
        });
    }

    void OnTick() {
        const auto now = SteadyClock::now();
        if (m_pLink != nullptr) m_pLink->setPlayers(static_cast<int>(m_Sessions.size()));
        const float dt = std::chrono::duration<float>(now - m_LastTick).count() *
                         static_cast<float>(m_Options.fTimeScale);
        m_LastTick = now;
        // The rooms are updated in slices, each its own handler, so that reads and writes
        // of other connections are served between them instead of waiting for all rooms.
        // Sessions may close meanwhile: the slices walk a copy.
        if (!m_bRoundPending) {
            auto sessions = std::make_shared<std::vector<std::shared_ptr<Session>>>();
            sessions->reserve(m_Sessions.size());
            for (auto& [id, session] : m_Sessions) sessions->push_back(session);
            m_bRoundPending = true;
            UpdateSlice(std::move(sessions), 0);
        }
        for (auto it = m_Orphans.begin(); it != m_Orphans.end();) {
            if (now >= it->second.deadline) {
                it = m_Orphans.erase(it);
            } else {
                it->second.pRoom->Update(dt);
                ++it;
            }
        }
        if (m_Options.nMaxSeconds > 0 &&
            now - m_Start >= std::chrono::seconds(m_Options.nMaxSeconds)) {
            std::fprintf(stderr,
                         "zevad-room-server: stopping: the time limit of %d second%s is up\n",
                         m_Options.nMaxSeconds, m_Options.nMaxSeconds == 1 ? "" : "s");
            Stop();
        }
    }

    static constexpr size_t kSliceSessions = 64;

    void UpdateSlice(std::shared_ptr<std::vector<std::shared_ptr<Session>>> sessions,
                     const size_t dwFrom) {
        if (m_bStopping) return;
        const auto now = SteadyClock::now();
        const size_t dwTo = std::min(sessions->size(), dwFrom + kSliceSessions);
        for (size_t i = dwFrom; i < dwTo; ++i) (*sessions)[i]->Tick(now);
        if (dwTo >= sessions->size()) {
            m_bRoundPending = false;
            return;
        }
        asio::post(m_Io, [this, sessions = std::move(sessions), dwTo]() mutable {
            UpdateSlice(std::move(sessions), dwTo);
        });
    }

    Options m_Options;
    asio::io_context m_Io;
    asio::ip::tcp::acceptor m_Acceptor;
    asio::steady_timer m_Tick;
    asio::signal_set m_Signals;
    asio::steady_timer m_AcceptRetry{m_Io};
    std::chrono::milliseconds m_AcceptPause{0};  // 0 while accepting
    uint64_t m_qwAcceptPauses = 0;
    std::vector<int> m_Reserve;  // descriptors held back from the connections
    tagGameServiceAttrib m_Attrib{};
    tagGameServiceOption m_Option{};
    std::map<uint64_t, std::shared_ptr<Session>> m_Sessions;
    std::map<uint32_t, Orphan> m_Orphans;
    std::unique_ptr<op::RoomWebLink> m_pLink;
    std::map<std::pair<uint32_t, std::string>, Identity> m_Identities;
    uint64_t m_qwIdentitySerial = 0;
    uint64_t m_qwIdentityUse = 0;
    SteadyClock::time_point m_Start, m_LastTick;
    uint64_t m_qwNextID = 0;
    uint64_t m_qwRefused = 0;
    uint64_t m_qwReconnects = 0;
    uint64_t m_qwOrphansDropped = 0;
    bool m_bRoundPending = false;
    bool m_bStopping = false;
    std::string m_strTranscriptStamp;
};

Session::Session(Server& server, asio::ip::tcp::socket socket, const uint64_t qwID)
    : m_Server(server), m_Socket(std::move(socket)), m_qwID(qwID) {
    // Each connection keeps its own keep-alive phase, so that thousands of them do not all
    // send (and get answered) in the same tick.
    const int nPeriodMs = server.Opts().nKeepAliveMs;
    const uint64_t qwPhase = (qwID * 2654435761u) % 1000;
    m_NextKeepAlive = m_LastRecv + std::chrono::milliseconds(
                                       nPeriodMs + static_cast<int>(qwPhase * nPeriodMs / 1000));
    m_pConnection = std::make_unique<CRoomConnection>(
        [this](const uint8_t* d, size_t n) { return Write(d, n); },
        [this](CMD_GR_LogonByUserID& logon) { return m_Server.RoomFor(logon, PeerAddress()); });
    if (!server.Opts().strTranscriptDir.empty()) OpenTranscript();
}

// The history file is made at the connection's first record: a connection that says
// nothing leaves no file.
void Session::OpenTranscript() {
    m_pConnection->SetRecordTap(
        [this](const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
               const void* const pData,
               const uint16_t wSize) { Record(bFromServer, wMain, wSub, pData, wSize); });
}

// One record into the hand history, with the player's chair as the room tells it.
void Session::Record(const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
                     const void* const pData, const uint16_t wSize) {
    if (m_bTranscriptOff) return;
    if (m_pTranscript == nullptr) {
        auto pTranscript = std::make_unique<CHandTranscript>();
        std::string error;
        if (!pTranscript->Open(m_Server.TranscriptPath(m_qwID), error)) {
            std::fprintf(stderr, "zevad-room-server: no hand history for connection %llu: %s\n",
                         static_cast<unsigned long long>(m_qwID), error.c_str());
            m_bTranscriptOff = true;  // (the tap is running: it is not taken away here)
            return;
        }
        m_pTranscript = std::move(pTranscript);
    }
    if (bFromServer && wMain == MAIN_LOGON && wSub == SUB_GR_LOGON_SUCCESS &&
        wSize >= sizeof(uint32_t))
        std::memcpy(&m_dwPlayerUserID, pData, sizeof(uint32_t));
    if (bFromServer && wMain == MAIN_USER && wSub == SUB_GR_USER_STATUS &&
        wSize == sizeof(CMD_GR_UserStatus)) {
        CMD_GR_UserStatus status{};
        std::memcpy(&status, pData, sizeof(status));
        if (status.dwUserID == m_dwPlayerUserID) m_wPlayerChair = status.wChairID;
    }
    const uint64_t qwUnixMs =
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count());
    m_pTranscript->Write(qwUnixMs, bFromServer, m_wPlayerChair, wMain, wSub, pData, wSize);
    if (!m_pTranscript->LastError().empty()) {
        std::fprintf(stderr, "zevad-room-server: the hand history stops: %s\n",
                     m_pTranscript->LastError().c_str());
        m_bTranscriptOff = true;
    }
}

void Session::Start() {
    asio::error_code ignored;
    m_Socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    Read();
}

void Session::Close() {
    if (m_bClosed) return;
    m_bClosed = true;
    asio::error_code ignored;
    m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_Socket.close(ignored);
    if (m_pTranscript != nullptr && !m_pTranscript->Flush())
        std::fprintf(stderr, "zevad-room-server: %s\n", m_pTranscript->LastError().c_str());
    auto self = shared_from_this();  // OnClosed drops the server's reference
    m_Server.OnClosed(m_qwID, *m_pConnection);
}

void Session::Tick(const SteadyClock::time_point now) {
    if (m_bClosed) return;
    if (now - m_LastRecv > std::chrono::seconds(m_Server.Opts().nIdleSeconds)) return Close();
    if (now >= m_NextKeepAlive) {
        m_NextKeepAlive = now + std::chrono::milliseconds(m_Server.Opts().nKeepAliveMs);
        m_pConnection->SendKeepAlive(1);
    }
    // Each room advances by the time since its own last update.
    const float dt = std::chrono::duration<float>(now - m_LastUpdate).count() *
                     static_cast<float>(m_Server.Opts().fTimeScale);
    m_LastUpdate = now;
    if (m_pConnection->GetRoom() != nullptr) m_pConnection->GetRoom()->Update(dt);
}

bool Session::Write(const uint8_t* const pData, const size_t dwSize) {
    if (m_bClosed) return false;
    if (m_dwQueued + dwSize > Server::kMaxWriteQueue) {
        // A reader this slow is gone; closing it later, not inside the room's call.
        asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->Close(); });
        return false;
    }
    m_WriteQueue.emplace_back(pData, pData + dwSize);
    m_dwQueued += dwSize;
    if (m_WriteQueue.size() == 1) WriteNext();
    return true;
}

void Session::WriteNext() {
    auto self = shared_from_this();
    asio::async_write(m_Socket, asio::buffer(m_WriteQueue.front()),
                      [self](const asio::error_code& error, size_t) {
                          if (self->m_bClosed) return;
                          if (error) return self->Close();
                          self->m_dwQueued -= self->m_WriteQueue.front().size();
                          self->m_WriteQueue.pop_front();
                          if (!self->m_WriteQueue.empty()) self->WriteNext();
                      });
}

void Session::Read() {
    auto self = shared_from_this();
    m_Socket.async_read_some(asio::buffer(m_cbRead),
                             [self](const asio::error_code& error, const size_t n) {
                                 if (self->m_bClosed) return;
                                 if (error) return self->Close();
                                 self->m_LastRecv = SteadyClock::now();
                                 if (!self->m_pConnection->OnBytes(self->m_cbRead, n))
                                     return self->Close();
                                 if (!self->m_bClosed) self->Read();
                             });
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (int nExit = 0; !ParseArgs(argc, argv, options, nExit)) return nExit;
    if (!options.strWebUrl.empty() && options.strWebKey.empty()) {
        if (const char* key = std::getenv("ZEVAD_ROOM_KEY")) options.strWebKey = key;
        if (options.strWebKey.empty()) {
            std::fprintf(stderr,
                         "zevad-room-server: --web needs the room servers' key "
                         "(--web-key-file or ZEVAD_ROOM_KEY)\n");
            return 2;
        }
    }
    // The rooms' throw-away settings store is written durably at every hand end, on the
    // event-loop thread: in a memory folder that costs nothing, on a disk every fsync holds up
    // every connection. It is removed at the end.
    base::TemporaryFile settings("zevad-room-settings-");
    if (settings.Path().empty()) {
        std::fprintf(stderr, "zevad-room-server: no settings store: %s\n",
                     settings.Error().c_str());
        return 1;
    }
    settings.RemoveOnSignal();  // (the server stops cleanly on SIGINT and SIGTERM itself)
    base::SettingsStore::SetSharedPath(settings.Path());
    int nExit = 0;
    {
        Server server(options);
        std::string why;
        const int nPort = server.Listen(why);
        if (nPort < 0) {
            std::fprintf(stderr, "zevad-room-server: cannot listen on %s:%d: %s\n",
                         options.strAddress.c_str(), options.nPort, why.c_str());
            nExit = 1;
        } else {
            std::printf("listening on %s:%d\n", options.strAddress.c_str(), nPort);
            std::fflush(stdout);
            server.LinkToWeb(nPort);
            server.Run();
            server.UnlinkFromWeb();
        }
    }
    base::SettingsStore& store = base::SettingsStore::Shared();
    if (!store.Flush()) {
        std::fprintf(stderr, "zevad-room-server: the scores could not be saved: %s\n",
                     store.LastError().c_str());
        nExit = 1;
    }
    return nExit;
}

/*
 * Moves bytes between one TCP socket and its CRoomConnection with asynchronous asio operations.
 * Start begins a chain of reads: the bytes of each go to OnBytes, and then the next read starts.
 * What the connection sends comes back through Write, which queues it for WriteNext to send one
 * packet at a time. Socket errors, a false result from OnBytes, an overfull queue and long silence
 * seen by Tick lead to Close, whose work is done once. The handlers hold shared_from_this, so the
 * session must be owned by a shared_ptr before Start is called.
 */
#include "Room/CRoomSession.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Network/RoomCommands.h"
#include "Room/CRoomServer.h"
#include "Server/History/CHandTranscript.h"

CRoomSession::CRoomSession(CRoomServer& server, asio::ip::tcp::socket socket, const uint64_t qwID)
    : m_Server(server), m_Socket(std::move(socket)), m_qwID(qwID) {
    // Each connection keeps its own keep-alive phase, so that thousands of them do not all
    // send (and get answered) in the same tick.
    const int nPeriodMs = server.Opts().nKeepAliveMs;
    // For example, id 1 gives phase 761: with a period of 10000 ms its first keep-alive is due
    // after 10000 + 7610 ms. Later ones follow at the plain period, so the offset lasts.
    const uint64_t qwPhase = (qwID * 2654435761u) % 1000;
    m_NextKeepAlive = m_LastRecv + std::chrono::milliseconds(
                                       nPeriodMs + static_cast<int>(qwPhase * nPeriodMs / 1000));
    // The callbacks hold a plain this: shared_from_this does not work yet in a constructor, and a
    // shared pointer kept here would make the session own itself.
    m_pConnection = std::make_unique<CRoomConnection>(
        [this](const uint8_t* d, size_t n) { return Write(d, n); },
        [this](CMD_GR_LogonByUserID& logon) {
            asio::error_code error;
            const auto peer = m_Socket.remote_endpoint(error);
            return m_Server.PlaceFor(m_qwID, logon,
                                     error ? std::string() : peer.address().to_string());
        });
    // The history file is made at the connection's first record: a connection that says
    // nothing leaves no file.
    if (!server.Opts().strTranscriptDir.empty()) {
        m_pConnection->SetRecordTap(
            [this](const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
                   const void* const pData,
                   const uint16_t wSize) { Record(bFromServer, wMain, wSub, pData, wSize); });
    }
}

// Defined here, where CHandTranscript is a complete type; the header only declares it, and
// unique_ptr cannot delete it there.
CRoomSession::~CRoomSession() = default;

// One record into the hand history, with the player's chair as the room tells it.
void CRoomSession::Record(const bool bFromServer, const uint16_t wMain, const uint16_t wSub,
                          const void* const pData, const uint16_t wSize) {
    if (m_bTranscriptOff) return;
    if (m_pTranscript == nullptr) {
        // Kept in a local until Open succeeds, so that m_pTranscript is either null or an opened
        // file.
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
    // The chair is taken over before the record is written, so the status that seats the player
    // already carries his new chair. Until a status names his user id, records carry 0xFFFF.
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

void CRoomSession::Start() {
    asio::error_code ignored;
    m_Socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    Read();
}

void CRoomSession::Close() {
    if (m_bClosed) return;
    // Set before anything else, so that a Write or Close called during the steps below returns at
    // once, as do the handlers of operations still pending.
    m_bClosed = true;
    asio::error_code ignored;
    m_Socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_Socket.close(ignored);
    if (m_pTranscript != nullptr && !m_pTranscript->Flush())
        std::fprintf(stderr, "zevad-room-server: %s\n", m_pTranscript->LastError().c_str());
    auto self = shared_from_this();  // OnClosed drops the server's reference
    m_Server.OnClosed(m_qwID, *m_pConnection);
}

void CRoomSession::Tick(const SteadyClock::time_point now) {
    if (m_bClosed) return;
    // Only received bytes renew m_LastRecv; sending a keep-alive does not, so a peer that never
    // answers still runs into this limit.
    if (now - m_LastRecv > std::chrono::seconds(m_Server.Opts().nIdleSeconds)) return Close();
    if (now >= m_NextKeepAlive) {
        // Counted from now, not from the missed time: a late tick sends one keep-alive, not a
        // burst.
        m_NextKeepAlive = now + std::chrono::milliseconds(m_Server.Opts().nKeepAliveMs);
        m_pConnection->SendKeepAlive(1);
    }
}

bool CRoomSession::Write(const uint8_t* const pData, const size_t dwSize) {
    if (m_bClosed) return false;
    // m_dwQueued includes the packet being sent, which is subtracted only when its write
    // completes.
    if (m_dwQueued + dwSize > CRoomServer::kMaxWriteQueue) {
        // A reader this slow is gone; closing it later, not inside the table's call.
        asio::post(m_Socket.get_executor(), [self = shared_from_this()] { self->Close(); });
        return false;
    }
    m_WriteQueue.emplace_back(pData, pData + dwSize);
    m_dwQueued += dwSize;
    // A size of 1 means that no write was running. Otherwise the handler of the running write goes
    // on to this packet.
    if (m_WriteQueue.size() == 1) WriteNext();
    return true;
}

void CRoomSession::WriteNext() {
    auto self = shared_from_this();
    // One write at a time, as two would mix their bytes on the stream. The front buffer must stay
    // in place until the handler runs; adding to the back of a deque does not move it.
    asio::async_write(m_Socket, asio::buffer(m_WriteQueue.front()),
                      [self](const asio::error_code& error, size_t) {
                          if (self->m_bClosed) return;
                          if (error) return self->Close();
                          self->m_dwQueued -= self->m_WriteQueue.front().size();
                          self->m_WriteQueue.pop_front();
                          if (!self->m_WriteQueue.empty()) self->WriteNext();
                      });
}

void CRoomSession::Read() {
    auto self = shared_from_this();
    m_Socket.async_read_some(asio::buffer(m_cbRead),
                             [self](const asio::error_code& error, const size_t n) {
                                 if (self->m_bClosed) return;
                                 if (error) return self->Close();
                                 self->m_LastRecv = SteadyClock::now();
                                 if (!self->m_pConnection->OnBytes(self->m_cbRead, n))
                                     return self->Close();
                                 // OnBytes can lead to Close through the callbacks, so the flag is
                                 // checked again before the next read.
                                 if (!self->m_bClosed) self->Read();
                             });
}

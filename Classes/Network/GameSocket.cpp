/*
 * Runs one room connection with a detached reader thread and a pump on the main thread. The reader
 * takes packets off the stream, unscrambles and filters them, and queues them in a shared context;
 * doAction takes them out one per call and passes them to the sink. Sending scrambles and writes
 * directly on the caller's thread, using the same scrambler slot as the reader. Attaching a stream
 * resets the scrambler before the reader starts, and closing sets the stop flag, shuts the stream,
 * waits for the reader and resets again.
 */
#include "Network/GameSocket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Base/Clock.h"
#include "Network/CTcpChannel.h"
#include "Network/PacketHead.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"

// The reader and the sender both change the scrambler, so each use of it holds this mutex.
struct GameSocket::CScramblerSlot {
    std::mutex mutex;
    CPacketScrambler scrambler{CPacketScrambler::Side::Client};
};

// State of one connection, owned jointly by the socket and its reader. The atomics are read
// without a lock; the queue, its byte count and the filter need the mutex.
struct GameSocket::CReaderContext {
    std::shared_ptr<IStreamChannel> pChannel;
    std::shared_ptr<CScramblerSlot> pScrambler;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bBroken{false};
    std::atomic<bool> bReceived{false};
    std::atomic<uint64_t> qwLastRecvMs{0};
    std::mutex sendMutex;      // keeps scrambling and writing of one packet together
    mutable std::mutex mutex;  // guards what follows
    std::deque<std::vector<uint8_t>> queue;
    size_t dwQueuedBytes = 0;
    std::set<uint32_t> commandFilter;
    // Set by the reader as its last act; close_socket waits for it.
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool bDone = false;
};

namespace {

// Command 1/2 becomes 0x00010002, so the pair is compared as a single number.
constexpr uint32_t CommandKey(const uint16_t wMain, const uint16_t wSub) {
    return (uint32_t{wMain} << 16) | wSub;
}

uint16_t Load16(const uint8_t* const p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

std::shared_ptr<GameSocket::CScramblerSlot> ProcessScrambler() {
    // Readers keep their own reference, so the slot outlives the end of the process's statics.
    static const std::shared_ptr<GameSocket::CScramblerSlot> slot =
        std::make_shared<GameSocket::CScramblerSlot>();
    return slot;
}

void MarkReceived(GameSocket::CReaderContext& context) {
    context.qwLastRecvMs.store(base::Clock::NowMs());
    context.bReceived.store(true);
}

// Reads one packet into buffer; returns its plain size, 0 for a head of size 0 (nothing to
// deliver), -1 when the connection is broken or stopping.
int ReadPacket(GameSocket::CReaderContext& context, uint8_t* const pcbBuffer,
               const uint16_t wBufferSize) {
    // The size travels in plain, so the head alone tells how much to read before anything is
    // unscrambled.
    IStreamChannel& channel = *context.pChannel;
    if (!channel.RecvExact(pcbBuffer, PACKET_HEAD_SIZE)) return -1;
    MarkReceived(context);
    const uint16_t wPacketSize = Load16(pcbBuffer + 2);
    // Returns before the scrambler is touched, so a head of size 0 does not roll the receive key.
    if (wPacketSize == 0) return 0;
    if (!IsValidPacketSize(wPacketSize)) return -1;  // never read past the buffer
    if (wPacketSize > PACKET_HEAD_SIZE) {
        if (!channel.RecvExact(pcbBuffer + PACKET_HEAD_SIZE, wPacketSize - PACKET_HEAD_SIZE)) {
            return -1;
        }
        MarkReceived(context);
    }
    std::lock_guard<std::mutex> lock(context.pScrambler->mutex);
    // A closed connection must not roll the keys of the next one.
    if (context.bStop.load()) return -1;
    const uint16_t wPlainSize =
        context.pScrambler->scrambler.CrevasseBuffer(pcbBuffer, wPacketSize, wBufferSize);
    return wPlainSize == 0 ? -1 : wPlainSize;
}

// The shared_ptr is taken by value: the thread is detached, and this copy keeps the context alive
// after the socket has let go.
void RunReader(const std::shared_ptr<GameSocket::CReaderContext> pContext) {
    GameSocket::CReaderContext& context = *pContext;
    uint8_t cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK];
    bool bFailed = false;
    while (!context.bStop.load()) {
        const int nSize = ReadPacket(context, cbBuffer, sizeof(cbBuffer));
        if (nSize < 0) {
            bFailed = true;
            break;
        }
        if (nSize == 0) continue;
        const uint32_t dwKey = CommandKey(Load16(cbBuffer + 4), Load16(cbBuffer + 6));
        std::lock_guard<std::mutex> lock(context.mutex);
        // Filtering comes after unscrambling because the commands are scrambled too, and a dropped
        // packet must still roll the key for the next one.
        if (context.commandFilter.count(dwKey) == 0) continue;
        if (context.dwQueuedBytes + static_cast<size_t>(nSize) > GameSocket::MAX_QUEUED_BYTES) {
            bFailed = true;
            break;
        }
        context.queue.emplace_back(cbBuffer, cbBuffer + nSize);
        context.dwQueuedBytes += static_cast<size_t>(nSize);
    }
    // A read that fails because close_socket shut the stream is an ordinary end and is not
    // reported as broken.
    if (bFailed && !context.bStop.load()) context.bBroken.store(true);
    context.pChannel->Shutdown();
    std::lock_guard<std::mutex> lock(context.doneMutex);
    context.bDone = true;
    context.doneSignal.notify_all();
}

}  // namespace

GameSocket::GameSocket(const ScramblerScope scope)
    : m_pScrambler(scope == ScramblerScope::Process ? ProcessScrambler()
                                                    : std::make_shared<CScramblerSlot>()) {
    // Without this entry the reader would drop the keep-alive and doAction could never answer it.
    m_commandFilter.insert(CommandKey(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE));
    ResetScrambler();
}

GameSocket::~GameSocket() {
    GameSocket::close_socket();
    m_commandFilter.clear();
}

void GameSocket::ResetScrambler() {
    std::lock_guard<std::mutex> lock(m_pScrambler->mutex);
    m_pScrambler->scrambler.Reset();
}

int GameSocket::call_socket(const char* const pszHost, const int nPort) {
    // The old connection is gone even when the new one then fails.
    GameSocket::close_socket();
    const int nSocket = CTcpChannel::Connect(pszHost, nPort);
    if (nSocket < 0) return nSocket;
    if (!attach_channel(std::make_shared<CTcpChannel>(nSocket))) return -2;
    // The context is already in place here, so the callback can send.
    if (m_pfnConnect != nullptr) m_pfnConnect();
    return nSocket;
}

bool GameSocket::attach_channel(std::shared_ptr<IStreamChannel> pChannel) {
    if (pChannel == nullptr) return false;
    GameSocket::close_socket();
    // Needed although closing resets too: close_socket returns early when nothing was open.
    ResetScrambler();
    auto pContext = std::make_shared<CReaderContext>();
    pContext->pChannel = std::move(pChannel);
    pContext->pScrambler = m_pScrambler;
    // The reader gets its own copy of the filter, guarded by the context's mutex, so it never
    // reads the socket's set.
    pContext->commandFilter = m_commandFilter;
    try {
        // Starting a thread can throw. m_pContext is set only afterwards, so a failure leaves the
        // socket unconnected.
        std::thread(RunReader, pContext).detach();
    } catch (...) {
        pContext->pChannel->Shutdown();
        return false;
    }
    m_pContext = std::move(pContext);
    return true;
}

void GameSocket::close_socket() {
    // The context is detached from the socket first, so isConnected is already false during the
    // wait and a second close does nothing.
    const std::shared_ptr<CReaderContext> pContext = std::move(m_pContext);
    m_pContext = nullptr;
    if (pContext == nullptr) return;
    // Set before the shutdown, so the reader sees the stop when its read fails.
    pContext->bStop.store(true);
    pContext->pChannel->Shutdown();
    {
        // The reader ends as soon as the stream is shut; waiting for it means that nothing of
        // this connection runs on after the close (a bound: a stream that ignores the shutdown
        // must not hold the main thread).
        std::unique_lock<std::mutex> lock(pContext->doneMutex);
        pContext->doneSignal.wait_for(lock, std::chrono::seconds(READER_STOP_WAIT_S),
                                      [&] { return pContext->bDone; });
    }
    ResetScrambler();
    std::lock_guard<std::mutex> lock(pContext->mutex);
    pContext->queue.clear();
    pContext->dwQueuedBytes = 0;
}

bool GameSocket::send_data(const uint16_t wMainCmdID, const uint16_t wSubCmdID) {
    return send_data(wMainCmdID, wSubCmdID, nullptr, 0);
}

bool GameSocket::send_data(const uint16_t wMainCmdID, const uint16_t wSubCmdID,
                           const void* const pData, const uint16_t wDataSize) {
    if (wDataSize > MAX_SEND_BODY_SIZE) return false;
    if (wDataSize > 0 && pData == nullptr) return false;
    const std::shared_ptr<CReaderContext> pContext = m_pContext;
    if (pContext == nullptr || pContext->bStop.load()) return false;

    uint8_t cbBuffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK];
    CMD_Head head{};
    head.CommandInfo.wMainCmdID = wMainCmdID;
    head.CommandInfo.wSubCmdID = wSubCmdID;
    std::memcpy(cbBuffer, &head, sizeof(head));
    if (wDataSize > 0) std::memcpy(cbBuffer + sizeof(head), pData, wDataSize);

    // Packets must reach the wire in the order in which their keys were rolled, so this lock spans
    // both steps. The scrambler's own lock ends before the write, and a slow write does not hold
    // up the reader's unscrambling.
    std::lock_guard<std::mutex> sendLock(pContext->sendMutex);
    uint16_t wSendSize = 0;
    {
        std::lock_guard<std::mutex> lock(pContext->pScrambler->mutex);
        wSendSize = pContext->pScrambler->scrambler.EncryptBuffer(
            cbBuffer, static_cast<uint16_t>(sizeof(head) + wDataSize), sizeof(cbBuffer));
    }
    if (wSendSize == 0 || !pContext->pChannel->SendAll(cbBuffer, wSendSize)) {
        pContext->bBroken.store(true);
        return false;
    }
    return true;
}

void GameSocket::update(float) {}

// The id is read as leading decimal digits: "12ab" gives 12. Null, text without a number and
// values over 32 bits, such as "4294967296", give 0, and the logon is still sent.
bool GameSocket::doLoginIn(const char* const pszUserID, const char* const pszPassword,
                           const uint8_t cbLogonFlag) {
    uint32_t dwUserID = 0;
    if (pszUserID != nullptr) {
        errno = 0;
        char* pszEnd = nullptr;
        const unsigned long long qwValue = std::strtoull(pszUserID, &pszEnd, 10);
        if (errno == 0 && pszEnd != pszUserID && qwValue <= 0xFFFFFFFFull) {
            dwUserID = static_cast<uint32_t>(qwValue);
        }
    }
    const CMD_GR_LogonByUserID logon =
        room::MakeLogon(cbLogonFlag, m_dwVersionCode, m_dwChannelCode, dwUserID, pszPassword);
    return send_data(MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon));
}

void GameSocket::doAddCommand(const uint16_t wMainCmdID, const uint16_t wSubCmdID) {
    const uint32_t dwKey = CommandKey(wMainCmdID, wSubCmdID);
    m_commandFilter.insert(dwKey);
    // A running reader works on its own copy of the filter, so the command goes into both sets;
    // the socket's set serves later connections.
    if (m_pContext != nullptr) {
        std::lock_guard<std::mutex> lock(m_pContext->mutex);
        m_pContext->commandFilter.insert(dwKey);
    }
}

void GameSocket::doAction() {
    const std::shared_ptr<CReaderContext> pContext = m_pContext;
    if (pContext == nullptr) return;
    ISocketEventSink* const pSink = m_pEventSink;

    const uint64_t qwNow = base::Clock::NowMs();
    const uint64_t qwLast = pContext->qwLastRecvMs.load();
    // The reader may stamp a time later than qwNow; the comparison keeps the unsigned difference
    // from wrapping into a huge silence.
    const bool bSilent =
        pContext->bReceived.load() && qwNow > qwLast && qwNow - qwLast >= SILENCE_LIMIT_MS;
    // Checked before the queue, so packets still waiting are not delivered once the connection
    // counts as broken.
    if (pContext->bBroken.load() || bSilent) {
        if (pSink != nullptr) pSink->onSocketBorken();
        return;
    }

    std::vector<uint8_t> packet;
    {
        // The lock covers only the removal. The sink may call close_socket, which takes this same
        // mutex and would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(pContext->mutex);
        if (pContext->queue.empty()) return;
        packet = std::move(pContext->queue.front());
        pContext->queue.pop_front();
        pContext->dwQueuedBytes -= packet.size();
    }
    const uint16_t wMainCmdID = Load16(packet.data() + 4);
    const uint16_t wSubCmdID = Load16(packet.data() + 6);
    // The answer uses up this call's one packet, and the sink does not hear of it.
    if (wMainCmdID == MAIN_KEEP_ALIVE && wSubCmdID == SUB_KEEP_ALIVE) {
        send_data(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE);
        return;
    }
    if (pSink == nullptr) return;
    // Body and packet are locals, so the pointers given to the sink hold only during the call.
    const std::vector<uint8_t> body(packet.begin() + PACKET_HEAD_SIZE, packet.end());
    // Last use of this object: the sink may close or destroy the socket.
    pSink->onSocketEvent(wMainCmdID, wSubCmdID, packet.data(), body.empty() ? nullptr : body.data(),
                         static_cast<uint16_t>(body.size()));
}

void GameSocket::setVersionInfo(const uint32_t dwVersionCode, const uint32_t dwChannelCode) {
    m_dwVersionCode = dwVersionCode;
    m_dwChannelCode = dwChannelCode;
}

// Covers failures flagged by the reader or a send; silence is judged in doAction alone and does
// not show here.
bool GameSocket::isBroken() const {
    return m_pContext != nullptr && m_pContext->bBroken.load();
}

int GameSocket::getSocket() const {
    return m_pContext == nullptr ? -1 : m_pContext->pChannel->GetDescriptor();
}

size_t GameSocket::getQueuedCount() const {
    if (m_pContext == nullptr) return 0;
    std::lock_guard<std::mutex> lock(m_pContext->mutex);
    return m_pContext->queue.size();
}

// Copied under the lock, so the keys and rounds in the copy belong together even while the reader
// runs.
CPacketScrambler GameSocket::getScramblerState() const {
    std::lock_guard<std::mutex> lock(m_pScrambler->mutex);
    return m_pScrambler->scrambler;
}

CPacketScrambler GameSocket::GetProcessScramblerState() {
    const auto slot = ProcessScrambler();
    std::lock_guard<std::mutex> lock(slot->mutex);
    return slot->scrambler;
}

// The stream from a room server as GameSocket reads it: heads, sizes, unscrambling, the
// command filter, the pump and the room records the table reads from it.
//
// Input byte 0 chooses the form of the rest: even = raw bytes of the stream; odd = plain
// packets (u16 main, u16 sub, u16 size, body) that are scrambled as a server would.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/GameSocket.h"
#include "Network/IStreamChannel.h"
#include "Network/RoomPacket.h"

namespace {

// An in-memory stream shared by two threads: a reader blocks in RecvExact while the test thread
// appends bytes and polls Starved. Every access to the fields goes through m_mutex.
class MemoryChannel : public IStreamChannel {
public:
    bool RecvExact(uint8_t* const pcbBuffer, const size_t dwSize) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        // m_dwPos never passes the end of m_input, so the subtraction cannot wrap. With 10 bytes
        // held and 8 taken, a request for 8 finds 2, marks the channel starved and sleeps; those 2
        // bytes stay unread. The test thread takes that mark as the sign that the stream is used
        // up.
        while (!m_bShut && m_input.size() - m_dwPos < dwSize) {
            m_bStarved = true;
            m_wake.wait(lock);
        }
        // Shutdown wins over data: the read fails and copies nothing, even when enough bytes are
        // waiting.
        if (m_bShut) return false;
        std::memcpy(pcbBuffer, m_input.data() + m_dwPos, dwSize);
        m_dwPos += dwSize;
        return true;
    }
    bool SendAll(const uint8_t* const pcbBuffer, const size_t dwSize) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each call is kept as its own entry in sending order, so the front entry is the first
        // packet the client sent.
        m_sent.emplace_back(pcbBuffer, pcbBuffer + dwSize);
        return true;
    }
    void Shutdown() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bShut = true;
        m_wake.notify_all();
    }
    void Append(const std::vector<uint8_t>& data) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.insert(m_input.end(), data.begin(), data.end());
        // Cleared under the same lock as the insert. Otherwise a mark left from before the data
        // came would end the caller's wait at once. If the data is empty, the woken reader finds
        // the same shortage and sets the mark again.
        m_bStarved = false;
        m_wake.notify_all();
    }
    bool Starved() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_bStarved;
    }
    std::vector<uint8_t> FirstSent() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sent.empty() ? std::vector<uint8_t>{} : m_sent.front();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<uint8_t> m_input;
    size_t m_dwPos = 0;
    bool m_bStarved = false;
    bool m_bShut = false;
    std::vector<std::vector<uint8_t>> m_sent;
};

// Reads each message as the table scene would.
class ParsingSink : public ISocketEventSink {
public:
    void onSocketBorken() override { ++m_nBroken; }
    // Picks a reader by command where the record has a known form, and returns whether that reader
    // accepted the bytes. Other commands fall through to the fixed structures at the end.
    bool onSocketEvent(const uint16_t wMain, const uint16_t wSub, const void*, const void* pData,
                       const uint16_t wSize) override {
        if (wMain == MAIN_USER && wSub == SUB_GR_USER_COME) {
            room::tagUserRecordView view;
            return room::ReadUserRecord(pData, wSize, view);
        }
        if ((wMain == MAIN_SYSTEM && wSub == SUB_GR_MESSAGE) ||
            (wMain == MAIN_FRAME && wSub == SUB_GF_MESSAGE)) {
            CMD_GR_Message message;
            return room::ReadMessage(pData, wSize, message);
        }
        if (wMain == MAIN_FRAME && wSub == SUB_GF_USER_CHAT) {
            CMD_GF_UserChat chat;
            return room::ReadChat(pData, wSize, chat);
        }
        char szText[LEN_MESSAGE_TEXT];
        if (wMain == MAIN_LOGON && wSub == SUB_GR_LOGON_ERROR) {
            uint32_t dwCode = 0;
            return room::ReadLogonError(pData, wSize, dwCode, szText, sizeof(szText));
        }
        if (wMain == MAIN_USER && wSub == SUB_GR_SIT_FAILED) {
            return room::ReadSitFailed(pData, wSize, szText, sizeof(szText));
        }
        CMD_GR_UserStatus status;
        CMD_GR_UserScore score;
        CMD_GF_GiftNotify gift;
        CMD_GF_UsePropResult prop;
        // The checks short-circuit: a later structure is tried only after the earlier ones have
        // refused the bytes.
        return room::ReadAtLeast(pData, wSize, status) || room::ReadAtLeast(pData, wSize, score) ||
               room::ReadFixed(pData, wSize, gift) || room::ReadFixed(pData, wSize, prop);
    }

private:
    int m_nBroken = 0;
};

// Scrambles plain packets from the input as the server would answer this client.
std::vector<uint8_t> ScrambleAsServer(const std::vector<uint8_t>& firstSent, const uint8_t* data,
                                      size_t size) {
    // One scrambler does both steps: it must first unscramble the client's own first packet, and
    // only then scramble the answers, so that its state follows this client's stream.
    CPacketScrambler server(CPacketScrambler::Side::Server);
    std::vector<uint8_t> logon(firstSent);
    logon.resize(SOCKET_PACKET_SIZE + SCRAMBLE_SLACK);
    // The true length comes from firstSent, since logon has been grown to the full buffer size.
    // When nothing was sent, or the packet does not unscramble, the stream is empty and the reader
    // just starves.
    if (firstSent.size() < PACKET_HEAD_SIZE ||
        server.CrevasseBuffer(logon.data(), static_cast<uint16_t>(firstSent.size()),
                              static_cast<uint16_t>(logon.size())) == 0) {
        return {};
    }
    std::vector<uint8_t> stream;
    uint8_t buffer[SOCKET_PACKET_SIZE + SCRAMBLE_SLACK];
    // Each record needs six bytes ahead of its body; a shorter tail is ignored.
    while (size >= 6) {
        // Keeps the body between 0 and 599 bytes: a stated size of 600 becomes 0 and 601 becomes
        // 1. The size is then cut to what is left of the input.
        const uint16_t wBody = static_cast<uint16_t>((data[4] | (data[5] << 8)) % 600);
        std::memset(buffer, 0, sizeof(buffer));
        // Main and sub go in at offset 4, right before the body; the four bytes ahead of them are
        // still zero when the packet is scrambled.
        std::memcpy(buffer + 4, data, 4);
        data += 6;
        size -= 6;
        const size_t dwBody = std::min<size_t>(wBody, size);
        std::memcpy(buffer + PACKET_HEAD_SIZE, data, dwBody);
        data += dwBody;
        size -= dwBody;
        const uint16_t wSent = server.EncryptBuffer(
            buffer, static_cast<uint16_t>(PACKET_HEAD_SIZE + dwBody), sizeof(buffer));
        // A result of zero from EncryptBuffer adds nothing to the stream.
        stream.insert(stream.end(), buffer, buffer + wSent);
    }
    return stream;
}

void AddTableCommands(GameSocket& socket) {
    const uint16_t commands[][2] = {{1, 100}, {1, 101}, {1, 102}, {4, 101}, {2, 100}, {2, 101},
                                    {2, 102}, {2, 103}, {2, 105}, {2, 115}, {101, 100}, {101, 101},
                                    {101, 200}, {101, 300}, {10, 100}, {102, 501}, {102, 601},
                                    {100, 110}, {6, 1}};
    for (const auto& c : commands) socket.doAddCommand(c[0], c[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool bStructured = (data[0] & 1) != 0;
    ++data;
    --size;

    // Declared before the socket, which is given its address, so it is destroyed after the socket.
    ParsingSink sink;
    GameSocket socket(GameSocket::ScramblerScope::Connection);
    socket.setEventSink(&sink);
    AddTableCommands(socket);
    auto channel = std::make_shared<MemoryChannel>();
    if (!socket.attach_channel(channel)) return 0;
    // The logon has to go out before the stream is built: ScrambleAsServer starts from FirstSent,
    // and without a sent packet structured input would give no bytes.
    socket.doLoginIn("100", "0123456789abcdef0123456789abcdef", 0);

    channel->Append(bStructured ? ScrambleAsServer(channel->FirstSent(), data, size)
                                : std::vector<uint8_t>(data, data + size));
    while (!channel->Starved() && !socket.isBroken()) std::this_thread::yield();
    // The count is read once, before pumping. Three queued messages give four calls, and an empty
    // queue still gives one.
    for (size_t n = socket.getQueuedCount() + 1; n > 0; --n) socket.doAction();
    socket.close_socket();
    return 0;
}

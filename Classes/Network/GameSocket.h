#pragma once
// The client's connection to a room server: packets framed with the 8-byte head and
// scrambled, read on a background reader, filtered by command, and handed to the event
// sink one per frame by doAction on the main thread. The keep-alive is answered here.
//
// Each connection has its own reader context (stream, flags, queue), shared by the socket
// and its reader, so a reader that outlives close_socket or the socket touches only its own
// context. The scrambler is the process-wide one unless the socket is made with its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "Network/CPacketScrambler.h"
#include "Network/ISocketEventSink.h"
#include "Network/IStreamChannel.h"

class GameSocket {
public:
    using ConnectCallback = void (*)();
    enum class ScramblerScope : uint8_t { Process, Connection };

    // 31 seconds without a byte after the first one count as a broken connection.
    static constexpr uint64_t SILENCE_LIMIT_MS = 31'000;
    // Received packets waiting for the pump beyond this many bytes break the connection.
    static constexpr size_t MAX_QUEUED_BYTES = size_t{8} << 20;
    // close_socket waits this long at most for the reader to end.
    static constexpr int READER_STOP_WAIT_S = 5;

    // Resets the scrambler it uses (the process-wide one by default).
    explicit GameSocket(ScramblerScope scope = ScramblerScope::Process);
    virtual ~GameSocket();
    GameSocket(const GameSocket&) = delete;
    GameSocket& operator=(const GameSocket&) = delete;

    // Connects to a dotted-decimal IPv4 host. Returns the descriptor, -1 when no socket could
    // be made, -2 when the connection failed. On success calls the connect callback and
    // starts the reader. A connection already open is closed first.
    virtual int call_socket(const char* pszHost, int nPort);
    // Stops the reader (and waits for it to end), resets the scrambler, shuts the descriptor
    // down, empties the queue.
    virtual void close_socket();
    // Frames, scrambles and writes one packet. False when not connected, when the body is
    // over MAX_SEND_BODY_SIZE (8180) bytes, or when the write failed (the socket is then
    // broken and the next pump reports it).
    virtual bool send_data(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                           uint16_t wDataSize);
    // Per-frame hook; nothing to do for a real socket.
    virtual void update(float dt);

    // A packet without body. Derived classes: `using GameSocket::send_data;`.
    bool send_data(uint16_t wMainCmdID, uint16_t wSubCmdID);

    // Sends the logon (1/2): flag, version and channel codes, the user id (decimal text),
    // the password (cut to 32 characters).
    bool doLoginIn(const char* pszUserID, const char* pszPassword, uint8_t cbLogonFlag);
    // Lets packets of this command through the filter ("0-1" is always there).
    void doAddCommand(uint16_t wMainCmdID, uint16_t wSubCmdID);
    // The pump: reports a broken or silent connection, else hands on at most one packet.
    // The sink may destroy the socket inside the call; nothing is touched after it.
    void doAction();

    // Starts the reader on an already open stream (call_socket does this for TCP).
    bool attach_channel(std::shared_ptr<IStreamChannel> pChannel);

    void setEventSink(ISocketEventSink* pSink) { m_pEventSink = pSink; }
    void setConnectCallback(const ConnectCallback pfnCallback) { m_pfnConnect = pfnCallback; }
    // The codes sent with the logon (the host's version and channel).
    void setVersionInfo(uint32_t dwVersionCode, uint32_t dwChannelCode);

    bool isConnected() const { return m_pContext != nullptr; }
    bool isBroken() const;
    int getSocket() const;
    // Packets received and waiting for the pump.
    size_t getQueuedCount() const;
    // A copy of the scrambler state this socket uses.
    CPacketScrambler getScramblerState() const;
    static CPacketScrambler GetProcessScramblerState();

    struct CScramblerSlot;
    struct CReaderContext;

protected:
    ISocketEventSink* getEventSink() const { return m_pEventSink; }
    ConnectCallback getConnectCallback() const { return m_pfnConnect; }

private:
    void ResetScrambler();

    ConnectCallback m_pfnConnect = nullptr;
    ISocketEventSink* m_pEventSink = nullptr;
    std::shared_ptr<CScramblerSlot> m_pScrambler;
    std::shared_ptr<CReaderContext> m_pContext;  // null while not connected
    std::set<uint32_t> m_commandFilter;          // main << 16 | sub
    uint32_t m_dwVersionCode = 0;
    uint32_t m_dwChannelCode = 0;
};

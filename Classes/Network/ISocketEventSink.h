#pragma once
// Receiver of a socket's room messages and of its broken-connection report.
// Both calls come on the main thread, from the socket's pump; the sink may close or
// destroy the socket inside either call.

#include <cstdint>

class ISocketEventSink {
public:
    virtual ~ISocketEventSink() = default;

    // The connection failed or fell silent; called every frame until the pump stops.
    virtual void onSocketBorken() = 0;
    // One room message. pRawPacket is the unscrambled packet with its head (null when the
    // message did not come over the wire); pData is the body (null when empty).
    virtual bool onSocketEvent(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pRawPacket,
                               const void* pData, uint16_t wDataSize) = 0;
};

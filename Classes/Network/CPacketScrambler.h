#pragma once
// Scrambling of the room connection, one state per connection.
//
// A packet is scrambled in two layers: every byte from offset 4 on goes through a
// substitution shifted by a rolling round, then every 32-bit word from offset 4 on is
// XORed with a key that rolls with the scrambled words. The client's first packet
// carries the starting key in plain at offsets 8..11; the server takes it from there
// and uses it for both directions. The head's kind, check code and size travel in plain.

#include <cstdint>

#include "Network/PacketHead.h"

class CPacketScrambler {
public:
    enum class Side : uint8_t { Client, Server };

    explicit CPacketScrambler(Side side = Side::Client);

    // Back to the state of a fresh connection (rounds, keys and counts 0).
    void Reset();

    // Scrambles the packet of wPacketSize bytes (head + body) in place and fills the head.
    // wBufferSize is the room in pcbBuffer (at least wPacketSize + SCRAMBLE_SLACK).
    // Returns the number of bytes to send (4 more on a client's first packet), or 0 when
    // refused: a size outside 8..8192 (8188 on a first packet), too small a buffer, or a
    // server that has no key yet.
    uint16_t EncryptBuffer(uint8_t* pcbBuffer, uint16_t wPacketSize, uint16_t wBufferSize);

    // Unscrambles a received packet of wPacketSize bytes in place. A server takes the key out of
    // the client's first packet. Returns the plain packet size (head included) or 0 when refused;
    // the head's size field is updated.
    uint16_t CrevasseBuffer(uint8_t* pcbBuffer, uint16_t wPacketSize, uint16_t wBufferSize);

    // True when the check code of an unscrambled packet matches its plain bytes.
    static bool VerifyCheckCode(const uint8_t* pcbPacket, uint16_t wPacketSize);

    uint8_t MapSendByte(uint8_t cbData);
    uint8_t MapRecvByte(uint8_t cbData);
    static uint16_t SeedRandMap(uint16_t wSeed);

    Side GetSide() const { return m_side; }
    uint8_t GetSendRound() const { return m_cbSendRound; }
    uint8_t GetRecvRound() const { return m_cbRecvRound; }
    uint32_t GetSendXorKey() const { return m_dwSendXorKey; }
    uint32_t GetRecvXorKey() const { return m_dwRecvXorKey; }
    uint32_t GetSendPacketCount() const { return m_dwSendPacketCount; }
    uint32_t GetRecvPacketCount() const { return m_dwRecvPacketCount; }

private:
    uint16_t ScrambleWords(uint8_t* pcbBuffer, uint16_t wPacketSize);
    void UnscrambleWords(uint8_t* pcbBuffer, uint16_t wPacketSize);

    Side m_side;
    uint8_t m_cbSendRound = 0;
    uint8_t m_cbRecvRound = 0;
    uint32_t m_dwSendXorKey = 0;
    uint32_t m_dwRecvXorKey = 0;
    uint32_t m_dwSendPacketCount = 0;
    uint32_t m_dwRecvPacketCount = 0;
    uint32_t m_dwSendTickCount = 0;
    uint32_t m_dwRecvTickCount = 0;
};

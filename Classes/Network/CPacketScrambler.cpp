/*
 * Scrambles outgoing packets in place and reverses incoming ones, using a byte map shifted by a
 * running round and an XOR key that chains from word to word. EncryptBuffer and CrevasseBuffer
 * check sizes and handle the header and the first packet's key, while ScrambleWords and
 * UnscrambleWords transform the bytes from offset 4 on. Each direction carries its round and key
 * over to the next packet, so both ends must process the packets once each and in the same order.
 * The client sets the starting key with its first packet, and the server must receive that packet
 * before it can send.
 */
#include "Network/CPacketScrambler.h"

#include <cstring>

#include "Network/ScrambleConstants.h"

// Load32 and Store32 copy words in host order while ScrambleWords builds them with shifts, low
// byte first; the two agree only on a little-endian host.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

namespace {

// Words are little-endian on the wire, as on every host we build for (see RoomRecords.h).
uint32_t Load32(const uint8_t* p) {
    // memcpy lets p sit at an unaligned address.
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void Store32(uint8_t* p, const uint32_t v) {
    std::memcpy(p, &v, sizeof(v));
}

void Store16(uint8_t* p, const uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Rounds up to a multiple of four: 13 becomes 16, and 16 stays 16.
constexpr uint32_t PaddedSize(const uint32_t n) {
    return (n + 3u) & ~3u;
}

// The round is added before the lookup and RecvMap subtracts it after its own, so the two tables
// must be inverses of each other. The casts keep the sums within a byte.
uint8_t SendMap(const uint8_t b, const uint8_t round) {
    return scramble::kSendByteMap[static_cast<uint8_t>(b + round)];
}

uint8_t RecvMap(const uint8_t b, const uint8_t round) {
    return static_cast<uint8_t>(scramble::kRecvByteMap[b] - round);
}

}  // namespace

CPacketScrambler::CPacketScrambler(const Side side) : m_side(side) {}

// With the counts back at zero the next packet is treated as the first again and carries a key, so
// both ends have to reset together. The side is kept.
void CPacketScrambler::Reset() {
    m_cbSendRound = 0;
    m_cbRecvRound = 0;
    m_dwSendXorKey = 0;
    m_dwRecvXorKey = 0;
    m_dwSendPacketCount = 0;
    m_dwRecvPacketCount = 0;
    m_dwSendTickCount = 0;
    m_dwRecvTickCount = 0;
}

// Moves the same round that ScrambleWords uses, so an extra call shifts the mapping of all later
// packets.
uint8_t CPacketScrambler::MapSendByte(const uint8_t cbData) {
    const uint8_t cbMapped = SendMap(cbData, m_cbSendRound);
    m_cbSendRound = static_cast<uint8_t>(m_cbSendRound + scramble::kRoundStep);
    return cbMapped;
}

uint8_t CPacketScrambler::MapRecvByte(const uint8_t cbData) {
    const uint8_t cbPlain = RecvMap(cbData, m_cbRecvRound);
    m_cbRecvRound = static_cast<uint8_t>(m_cbRecvRound + scramble::kRoundStep);
    return cbPlain;
}

uint16_t CPacketScrambler::SeedRandMap(const uint16_t wSeed) {
    return scramble::SeedRandMap(wSeed);
}

// Returns the sum of the plain bytes, taken before they are mapped. The buffer must have room for
// the size rounded up to four, because a partial last word is stored whole.
uint16_t CPacketScrambler::ScrambleWords(uint8_t* const pcbBuffer, const uint16_t wPacketSize) {
    // Bytes and words in one pass: map four bytes, then XOR the word and roll the key.
    uint32_t dwKey = m_dwSendXorKey;
    uint8_t cbRound = m_cbSendRound;
    uint8_t cbSum = 0;
    uint32_t off = 4;
    for (; off + 4 <= wPacketSize; off += 4) {
        uint8_t* const p = pcbBuffer + off;
        cbSum = static_cast<uint8_t>(cbSum + p[0] + p[1] + p[2] + p[3]);
        // The offsets 3, 6 and 9 must equal one, two and three times kRoundStep, or whole words
        // would be mapped differently from the byte-by-byte tail.
        const uint32_t dwMapped = static_cast<uint32_t>(SendMap(p[0], cbRound)) |
                                  (static_cast<uint32_t>(SendMap(p[1], cbRound + 3)) << 8) |
                                  (static_cast<uint32_t>(SendMap(p[2], cbRound + 6)) << 16) |
                                  (static_cast<uint32_t>(SendMap(p[3], cbRound + 9)) << 24);
        cbRound = static_cast<uint8_t>(cbRound + 4 * scramble::kRoundStep);
        const uint32_t dwWord = dwMapped ^ dwKey;
        Store32(p, dwWord);
        // The next key comes from the scrambled word, which the receiver also sees.
        dwKey = scramble::NextKey(dwWord);
    }
    if (off < wPacketSize) {
        // Last partial word: the padding is zero before the XOR and is never sent.
        uint8_t* const p = pcbBuffer + off;
        // With 13 bytes the loop ends at offset 12, and the one byte left is joined by three
        // zeros.
        uint8_t cbWord[4] = {0, 0, 0, 0};
        for (uint32_t i = 0; off + i < wPacketSize; ++i) {
            cbSum = static_cast<uint8_t>(cbSum + p[i]);
            cbWord[i] = SendMap(p[i], cbRound);
            cbRound = static_cast<uint8_t>(cbRound + scramble::kRoundStep);
        }
        const uint32_t dwWord = Load32(cbWord) ^ dwKey;
        Store32(p, dwWord);
        dwKey = scramble::NextKey(dwWord);
    }
    m_dwSendXorKey = dwKey;
    m_cbSendRound = cbRound;
    return cbSum;
}

void CPacketScrambler::UnscrambleWords(uint8_t* const pcbBuffer, const uint16_t wPacketSize) {
    uint32_t dwKey = m_dwRecvXorKey;
    uint8_t cbRound = m_cbRecvRound;
    uint32_t off = 4;
    for (; off + 4 <= wPacketSize; off += 4) {
        uint8_t* const p = pcbBuffer + off;
        const uint32_t dwReceived = Load32(p);
        const uint32_t dwPlain = dwReceived ^ dwKey;
        // Rolled from the word as received, not from the plain one, to stay in step with the
        // sender.
        dwKey = scramble::NextKey(dwReceived);
        Store32(
            p, static_cast<uint32_t>(RecvMap(static_cast<uint8_t>(dwPlain), cbRound)) |
                   (static_cast<uint32_t>(RecvMap(static_cast<uint8_t>(dwPlain >> 8), cbRound + 3))
                    << 8) |
                   (static_cast<uint32_t>(RecvMap(static_cast<uint8_t>(dwPlain >> 16), cbRound + 6))
                    << 16) |
                   (static_cast<uint32_t>(RecvMap(static_cast<uint8_t>(dwPlain >> 24), cbRound + 9))
                    << 24));
        cbRound = static_cast<uint8_t>(cbRound + 4 * scramble::kRoundStep);
    }
    if (off < wPacketSize) {
        // The sender's zero padding became the key's bytes; put them back before rolling.
        uint8_t* const p = pcbBuffer + off;
        const uint32_t dwTail = wPacketSize - off;
        uint8_t cbWord[4];
        for (uint32_t i = 0; i < 4; ++i) {
            // Zero XOR key is the key itself, so the unsent bytes can be rebuilt from dwKey. With
            // one byte left, bytes 1 to 3 come from the key.
            cbWord[i] = i < dwTail ? p[i] : static_cast<uint8_t>(dwKey >> (8 * i));
        }
        const uint32_t dwReceived = Load32(cbWord);
        const uint32_t dwPlain = dwReceived ^ dwKey;
        dwKey = scramble::NextKey(dwReceived);
        for (uint32_t i = 0; i < dwTail; ++i) {
            p[i] = RecvMap(static_cast<uint8_t>(dwPlain >> (8 * i)), cbRound);
            cbRound = static_cast<uint8_t>(cbRound + scramble::kRoundStep);
        }
    }
    m_dwRecvXorKey = dwKey;
    m_cbRecvRound = cbRound;
}

// Returns the size to send, or 0. Every check comes before the first change, so a refused call
// leaves the buffer, keys and counts as they were.
uint16_t CPacketScrambler::EncryptBuffer(uint8_t* const pcbBuffer, const uint16_t wPacketSize,
                                         const uint16_t wBufferSize) {
    if (pcbBuffer == nullptr) return 0;
    if (wPacketSize < PACKET_HEAD_SIZE || wPacketSize > SOCKET_PACKET_SIZE) return 0;
    const bool bFirst = m_side == Side::Client && m_dwSendPacketCount == 0;
    if (m_side == Side::Server && m_dwRecvPacketCount == 0) return 0;  // no key yet
    const uint32_t dwFinalSize = wPacketSize + (bFirst ? FIRST_PACKET_KEY_SIZE : 0u);
    if (dwFinalSize > SOCKET_PACKET_SIZE) return 0;
    // ScrambleWords may write up to three bytes past the packet, so the padded size has to fit as
    // well.
    const uint32_t dwPadded = PaddedSize(wPacketSize);
    if (dwPadded > wBufferSize || dwFinalSize > wBufferSize) return 0;

    if (bFirst) {
        m_dwSendXorKey = scramble::kInitialKey;
        m_dwRecvXorKey = scramble::kInitialKey;
    }
    const uint8_t cbSum = ScrambleWords(pcbBuffer, wPacketSize);
    pcbBuffer[0] = DATA_KIND_SCRAMBLED;
    // Chosen so that this byte and the plain bytes add up to 0 modulo 256: a sum of 0x30 gives
    // 0xD0.
    pcbBuffer[1] = static_cast<uint8_t>(0u - cbSum);
    if (bFirst) {
        // The key goes in after scrambling, so it travels as it is and takes no part in the key
        // chain. The ranges overlap, hence memmove.
        std::memmove(pcbBuffer + 12, pcbBuffer + 8, wPacketSize - 8u);
        Store32(pcbBuffer + 8, scramble::kInitialKey);
    }
    Store16(pcbBuffer + 2, static_cast<uint16_t>(dwFinalSize));
    ++m_dwSendPacketCount;
    return static_cast<uint16_t>(dwFinalSize);
}

// Returns the size of the plain packet, or 0 when a size check fails; those checks come before any
// change.
uint16_t CPacketScrambler::CrevasseBuffer(uint8_t* const pcbBuffer, const uint16_t wPacketSize,
                                          const uint16_t wBufferSize) {
    if (pcbBuffer == nullptr) return 0;
    if (wPacketSize < PACKET_HEAD_SIZE || wPacketSize > SOCKET_PACKET_SIZE) return 0;
    if (wPacketSize > wBufferSize) return 0;
    uint16_t wSize = wPacketSize;
    // The sender inserted the key after scrambling, so it has to be taken out before the words are
    // unscrambled, or they would be misaligned with the key chain.
    if (m_side == Side::Server && m_dwRecvPacketCount == 0) {
        if (wSize < PACKET_HEAD_SIZE + FIRST_PACKET_KEY_SIZE) return 0;
        const uint32_t dwKey = Load32(pcbBuffer + 8);
        std::memmove(pcbBuffer + 8, pcbBuffer + 12, wSize - 12u);
        wSize = static_cast<uint16_t>(wSize - FIRST_PACKET_KEY_SIZE);
        // Both directions start from the client's key, just as the client set both of its own.
        m_dwRecvXorKey = dwKey;
        m_dwSendXorKey = dwKey;
    }
    UnscrambleWords(pcbBuffer, wSize);
    // The size field now gives the length without the key.
    Store16(pcbBuffer + 2, wSize);
    ++m_dwRecvPacketCount;
    return wSize;
}

// Expects a packet that CrevasseBuffer has already unscrambled, since the check byte was made from
// plain bytes. It adds byte 1 and everything from offset 4 on, which must come to 0 modulo 256.
bool CPacketScrambler::VerifyCheckCode(const uint8_t* const pcbPacket, const uint16_t wPacketSize) {
    if (pcbPacket == nullptr || wPacketSize < PACKET_HEAD_SIZE) return false;
    uint8_t cbSum = pcbPacket[1];
    for (uint32_t i = 4; i < wPacketSize; ++i) cbSum = static_cast<uint8_t>(cbSum + pcbPacket[i]);
    return cbSum == 0;
}

/*
 * Checks the packet scrambler without a network, by passing buffers straight from a client
 * instance to a server instance and back. Both ends hold a send and a receive key and round that
 * advance with the packets, so most checks depend on the order of calls, and a pair must process
 * the same packets in the same order. RoundTrip drives one exchange and ExpectKeysEqual compares
 * the two ends. ReferenceScrambler repeats the algorithm in plain separate passes, so that a
 * mistake shared by both ends of the real class still shows up in the wire bytes. The remaining
 * tests cover refused sizes, reset and the byte maps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/ScrambleConstants.h"

namespace {

using Side = CPacketScrambler::Side;
// Room beyond the largest packet, because scrambling happens in the caller's buffer: a 9-byte
// packet is padded to 12 while it is worked on, and the client's first packet grows by its key.
constexpr uint16_t kBufferSize = SOCKET_PACKET_SIZE + SCRAMBLE_SLACK;

std::vector<uint8_t> MakePacket(const uint16_t wSize, const uint16_t wMain, const uint16_t wSub,
                                std::mt19937& rng) {
    // The result has the full buffer size, not wSize, with zeros after the packet. Bytes 0 to 3
    // stay zero for the scrambler to fill in; callers that need the exact length resize it.
    std::vector<uint8_t> packet(kBufferSize, 0);
    packet[4] = static_cast<uint8_t>(wMain);
    packet[5] = static_cast<uint8_t>(wMain >> 8);
    packet[6] = static_cast<uint8_t>(wSub);
    packet[7] = static_cast<uint8_t>(wSub >> 8);
    for (uint32_t i = PACKET_HEAD_SIZE; i < wSize; ++i) packet[i] = static_cast<uint8_t>(rng());
    return packet;
}

uint16_t SizeField(const std::vector<uint8_t>& packet) {
    return static_cast<uint16_t>(packet[2] | (packet[3] << 8));
}

// The comparison is crosswise, since what one end sends with is what the other end receives with.
// It holds only when no packet is still under way.
void ExpectKeysEqual(const CPacketScrambler& client, const CPacketScrambler& server) {
    EXPECT_EQ(client.GetSendXorKey(), server.GetRecvXorKey());
    EXPECT_EQ(client.GetRecvXorKey(), server.GetSendXorKey());
    EXPECT_EQ(client.GetSendRound(), server.GetRecvRound());
    EXPECT_EQ(client.GetRecvRound(), server.GetSendRound());
}

// Sends one packet each way and checks it arrives unchanged.
void RoundTrip(CPacketScrambler& client, CPacketScrambler& server, const uint16_t wSize,
               std::mt19937& rng) {
    const std::vector<uint8_t> plain = MakePacket(wSize, 100, 5, rng);
    std::vector<uint8_t> wire = plain;
    // Read before EncryptBuffer, which advances the count. The first client packet alone carries
    // the key, so 8 plain bytes travel as 12 and the next 8 as 8.
    const bool bFirst = client.GetSendPacketCount() == 0;
    const uint16_t wSent = client.EncryptBuffer(wire.data(), wSize, kBufferSize);
    ASSERT_EQ(wSent, wSize + (bFirst ? FIRST_PACKET_KEY_SIZE : 0)) << "size " << wSize;
    EXPECT_EQ(SizeField(wire), wSent);
    EXPECT_EQ(wire[0], DATA_KIND_SCRAMBLED);
    // The receiver sees only the bytes sent: the rest of the buffer is garbage for it.
    std::fill(wire.begin() + wSent, wire.end(), 0xEE);
    ASSERT_EQ(server.CrevasseBuffer(wire.data(), wSent, kBufferSize), wSize);
    // Starts at byte 4 because the kind, check and size bytes were zero in the plain packet and
    // have been filled in on the wire copy.
    EXPECT_EQ(0, std::memcmp(wire.data() + 4, plain.data() + 4, wSize - 4u)) << "size " << wSize;
    EXPECT_TRUE(CPacketScrambler::VerifyCheckCode(wire.data(), wSize));

    const std::vector<uint8_t> answer = MakePacket(wSize, 2, 100, rng);
    std::vector<uint8_t> back = answer;
    const uint16_t wBack = server.EncryptBuffer(back.data(), wSize, kBufferSize);
    // The server's answer carries no key, so its length stays the same even on the first exchange.
    ASSERT_EQ(wBack, wSize);
    std::fill(back.begin() + wBack, back.end(), 0x11);
    ASSERT_EQ(client.CrevasseBuffer(back.data(), wBack, kBufferSize), wSize);
    EXPECT_EQ(0, std::memcmp(back.data() + 4, answer.data() + 4, wSize - 4u)) << "size " << wSize;
}

// The scrambling steps done literally, one pass each, as a second opinion on the wire bytes.
struct ReferenceScrambler {
    // The rounds run on from packet to packet and wrap at 256; after 100 bytes a round stands at
    // 300 - 256 = 44.
    uint8_t cbSendRound = 0;
    uint8_t cbRecvRound = 0;
    uint32_t dwSendKey = 0;
    uint32_t dwRecvKey = 0;
    uint32_t dwSendCount = 0;

    // Derives the next key from a scrambled word: each 16-bit half goes through the generator by
    // itself, then the mask is applied to the joined result.
    static uint32_t Key(const uint32_t w) {
        return (uint32_t{scramble::SeedRandMap(static_cast<uint16_t>(w))} |
                (uint32_t{scramble::SeedRandMap(static_cast<uint16_t>(w >> 16))} << 16)) ^
               scramble::kKeyMask;
    }

    // Returns the bytes a client puts on the wire for the plain packet.
    std::vector<uint8_t> Encrypt(std::vector<uint8_t> packet) {
        const size_t n = packet.size();
        // Pads with zeros to whole 32-bit words, as the key pass below works on words: 9 bytes
        // become 12, and 8 stay 8.
        packet.resize((n + 3) / 4 * 4, 0);
        uint8_t cbSum = 0;
        // Sums the plain byte before mapping it. The loop stops at n, so padding enters neither
        // the sum nor the round.
        for (size_t i = 4; i < n; ++i) {
            cbSum = static_cast<uint8_t>(cbSum + packet[i]);
            packet[i] = scramble::kSendByteMap[static_cast<uint8_t>(packet[i] + cbSendRound)];
            cbSendRound = static_cast<uint8_t>(cbSendRound + 3);
        }
        packet[0] = 102;
        // Makes the plain bytes from 4 on and the check byte add up to 0 modulo 256: a sum of 0x30
        // gives 0xD0, and a sum of 0 gives 0x100, which is cut to 0.
        packet[1] = static_cast<uint8_t>(0x100 - cbSum);
        packet[2] = static_cast<uint8_t>(n);
        packet[3] = static_cast<uint8_t>(n >> 8);
        const uint32_t dwFirst = (uint32_t{scramble::SeedRandMap(scramble::kKeySeed)} |
                                  (uint32_t{scramble::SeedRandMap(0)} << 16)) ^
                                 scramble::kKeyMask;
        const bool bFirst = dwSendCount == 0;
        // Both directions start from the same key. Decrypt relies on dwRecvKey being set here, so
        // the first Encrypt has to come before any Decrypt.
        if (bFirst) dwSendKey = dwRecvKey = dwFirst;
        for (size_t i = 4; i < packet.size(); i += 4) {
            uint32_t w = 0;
            std::memcpy(&w, &packet[i], 4);
            w ^= dwSendKey;
            std::memcpy(&packet[i], &w, 4);
            // Chains on the scrambled word, not the plain one, so a receiver can work out the same
            // next key from the bytes it gets.
            dwSendKey = Key(w);
        }
        // The padding does not travel, yet it has already shaped the last word and so the key left
        // for the next packet. The receiver has to rebuild it to stay in step.
        packet.resize(n);
        if (bFirst) {
            uint8_t cbKey[4];
            std::memcpy(cbKey, &dwFirst, 4);
            // Goes in after the key pass, so it travels as it is, right behind the scrambled
            // command word in bytes 4 to 7. The size field is then written again: a plain size of
            // 8 becomes 12.
            packet.insert(packet.begin() + 8, cbKey, cbKey + 4);
            packet[2] = static_cast<uint8_t>(n + 4);
            packet[3] = static_cast<uint8_t>((n + 4) >> 8);
        }
        ++dwSendCount;
        return packet;
    }

    // Unscrambles what a server sent (no key inside).
    std::vector<uint8_t> Decrypt(std::vector<uint8_t> packet) {
        const size_t n = packet.size();
        const size_t padded = (n + 3) / 4 * 4;
        packet.resize(padded, 0);
        for (size_t i = 4; i < padded; i += 4) {
            // Rebuilds the missing tail of the last word. The sender's padding was zero, and zero
            // XOR key is the key itself, so the absent bytes equal the key's bytes at those
            // places. With n = 9, bytes 9 to 11 take key bits 8 to 31; with n = 12 the inner loop
            // does nothing.
            if (i + 4 == padded) {
                for (size_t j = n; j < padded; ++j) {
                    packet[j] = static_cast<uint8_t>(dwRecvKey >> (8 * (j - i)));
                }
            }
            uint32_t w = 0;
            std::memcpy(&w, &packet[i], 4);
            // Taken before the XOR, because the next key comes from the word as received.
            const uint32_t next = Key(w);
            w ^= dwRecvKey;
            std::memcpy(&packet[i], &w, 4);
            dwRecvKey = next;
        }
        packet.resize(n);
        for (size_t i = 4; i < n; ++i) {
            // Undoes Encrypt's two steps in reverse order: first the map, then the round.
            packet[i] = static_cast<uint8_t>(scramble::kRecvByteMap[packet[i]] - cbRecvRound);
            cbRecvRound = static_cast<uint8_t>(cbRecvRound + 3);
        }
        return packet;
    }
};

TEST(NetworkScrambler, WireBytesFollowTheStepsOneByOne) {
    CPacketScrambler client(Side::Client);
    CPacketScrambler server(Side::Server);
    ReferenceScrambler reference;
    std::mt19937 rng(23);
    // The first four sizes leave 0, 1, 2 and 3 bytes over a whole word. The last is the largest
    // that still fits with a key, 8188 + 4 = 8192. All run through one session, so key and round
    // carry over between sizes.
    const uint16_t sizes[] = {8, 9, 10, 11, 12, 13, 46, 57, 146, 151, 1021, 4096, 8187, 8188};
    for (const uint16_t wSize : sizes) {
        std::vector<uint8_t> plain = MakePacket(wSize, 100, 3, rng);
        // The reference takes its length from the vector, while EncryptBuffer needs the full
        // buffer to work in.
        plain.resize(wSize);
        std::vector<uint8_t> buffer = MakePacket(wSize, 100, 3, rng);
        std::memcpy(buffer.data(), plain.data(), wSize);
        const uint16_t wSent = client.EncryptBuffer(buffer.data(), wSize, kBufferSize);
        const std::vector<uint8_t> expected = reference.Encrypt(plain);
        ASSERT_EQ(wSent, expected.size()) << "size " << wSize;
        EXPECT_EQ(0, std::memcmp(buffer.data(), expected.data(), wSent)) << "size " << wSize;
        EXPECT_EQ(client.GetSendXorKey(), reference.dwSendKey) << "size " << wSize;
        EXPECT_EQ(client.GetSendRound(), reference.cbSendRound) << "size " << wSize;
        ASSERT_EQ(server.CrevasseBuffer(buffer.data(), wSent, kBufferSize), wSize);

        // The answer: the server scrambles, the literal steps unscramble.
        std::vector<uint8_t> answer = MakePacket(wSize, 2, 100, rng);
        answer.resize(wSize);
        std::vector<uint8_t> wire(kBufferSize, 0);
        std::memcpy(wire.data(), answer.data(), wSize);
        ASSERT_EQ(server.EncryptBuffer(wire.data(), wSize, kBufferSize), wSize);
        wire.resize(wSize);
        const std::vector<uint8_t> decoded = reference.Decrypt(wire);
        EXPECT_EQ(0, std::memcmp(decoded.data() + 4, answer.data() + 4, wSize - 4u))
            << "size " << wSize;
        // Agreement here also proves the rebuilt tail right, since the key after an odd size
        // depends on the padding bytes.
        EXPECT_EQ(server.GetSendXorKey(), reference.dwRecvKey) << "size " << wSize;
    }
}

TEST(NetworkScrambler, GeneratorAndFirstKeyFollowTheirFormulas) {
    // Covers both ends of the 16-bit range and the top bit; the generator keeps the bits above the
    // low 16 of the product.
    for (const uint32_t x : {0u, 1u, 0x5EA7u, 0x8000u, 0xFFFFu}) {
        EXPECT_EQ(scramble::SeedRandMap(static_cast<uint16_t>(x)),
                  static_cast<uint16_t>((x * scramble::kGenMul + scramble::kGenAdd) >> 16));
    }
    EXPECT_EQ(scramble::kInitialKey, (uint32_t{scramble::SeedRandMap(scramble::kKeySeed)} |
                                      (uint32_t{scramble::SeedRandMap(0)} << 16)) ^
                                         scramble::kKeyMask);
}

TEST(NetworkScrambler, EverySizeRoundTripsBothWaysWithKeysInStep) {
    CPacketScrambler client(Side::Client);
    CPacketScrambler server(Side::Server);
    std::mt19937 rng(7);
    for (uint32_t size = PACKET_HEAD_SIZE; size <= SOCKET_PACKET_SIZE - FIRST_PACKET_KEY_SIZE;
         ++size) {
        RoundTrip(client, server, static_cast<uint16_t>(size), rng);
        // An ASSERT inside RoundTrip leaves only that helper. Stopping here avoids thousands of
        // follow-up failures, as one wrong packet puts all later keys out of step.
        if (testing::Test::HasFailure()) return;
    }
    // After the first packet the client may use the whole 8192 bytes.
    RoundTrip(client, server, SOCKET_PACKET_SIZE, rng);
    ExpectKeysEqual(client, server);
}

TEST(NetworkScrambler, EveryFirstPacketSizeCarriesTheKey) {
    std::mt19937 rng(11);
    // A fresh pair per size makes each packet a first one. The step grows with the size, by 1
    // below 64, by 2 from 64 and by 65 at 4096, which keeps the run short.
    for (uint32_t size = PACKET_HEAD_SIZE; size <= SOCKET_PACKET_SIZE - FIRST_PACKET_KEY_SIZE;
         size += 1 + size / 64) {
        CPacketScrambler client(Side::Client);
        CPacketScrambler server(Side::Server);
        std::vector<uint8_t> wire = MakePacket(static_cast<uint16_t>(size), 1, 2, rng);
        const uint16_t wSent =
            client.EncryptBuffer(wire.data(), static_cast<uint16_t>(size), kBufferSize);
        ASSERT_EQ(wSent, size + 4);
        uint32_t dwKey = 0;
        // The key can be read straight from bytes 8 to 11, because it is not scrambled itself.
        std::memcpy(&dwKey, wire.data() + 8, 4);
        EXPECT_EQ(dwKey, scramble::kInitialKey);
        ASSERT_EQ(server.CrevasseBuffer(wire.data(), wSent, kBufferSize), size);
        ExpectKeysEqual(client, server);
    }
}

TEST(NetworkScrambler, SecondPacketIsNotLonger) {
    CPacketScrambler client(Side::Client);
    std::vector<uint8_t> buffer(kBufferSize, 0);
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 20, kBufferSize), 24);
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 20, kBufferSize), 20);
    // Reset brings back the first-packet state with zero keys, so the same 20 bytes grow to 24
    // again.
    client.Reset();
    EXPECT_EQ(client.GetSendPacketCount(), 0u);
    EXPECT_EQ(client.GetSendXorKey(), 0u);
    EXPECT_EQ(client.GetRecvXorKey(), 0u);
    EXPECT_EQ(client.GetSendRound(), 0);
    EXPECT_EQ(client.EncryptBuffer(buffer.data(), 20, kBufferSize), 24);
}

TEST(NetworkScrambler, RefusesBadSizesAndShortBuffers) {
    struct Case {
        const char* name;
        Side side;
        // Makes the scrambler encrypt one 8-byte packet first, whichever side it is. The table
        // uses it on a client, to get the key-carrying packet out of the way.
        bool bPrimeServer;
        bool bEncrypt;
        uint16_t wSize;
        uint16_t wBufferSize;
    };
    // Each row breaks one rule. A first packet of 8190 would reach 8194 with its key, and 9 bytes
    // need 12 for padding, so a 9-byte buffer is refused even when no key is added.
    const Case cases[] = {
        {"encrypt below head", Side::Client, false, true, 7, kBufferSize},
        {"encrypt above 8192", Side::Client, false, true, 8193, kBufferSize},
        {"first packet past 8192 with its key", Side::Client, false, true, 8190, kBufferSize},
        {"no room for the padding", Side::Client, true, true, 9, 9},
        {"server without a key", Side::Server, false, true, 16, kBufferSize},
        {"decrypt below head", Side::Client, false, false, 5, kBufferSize},
        {"decrypt above 8192", Side::Client, false, false, 9000, 9100},
        {"server first packet without key", Side::Server, false, false, 11, kBufferSize},
        {"decrypt larger than the buffer", Side::Client, false, false, 64, 32},
    };
    for (const Case& c : cases) {
        CPacketScrambler scrambler(c.side);
        // Larger than the biggest claimed size, 9100, so that a missing refusal shows as a wrong
        // result and not as an access outside the vector.
        std::vector<uint8_t> buffer(10000, 0);
        if (c.bPrimeServer) scrambler.EncryptBuffer(buffer.data(), 8, kBufferSize);
        const uint16_t wResult =
            c.bEncrypt ? scrambler.EncryptBuffer(buffer.data(), c.wSize, c.wBufferSize)
                       : scrambler.CrevasseBuffer(buffer.data(), c.wSize, c.wBufferSize);
        EXPECT_EQ(wResult, 0) << c.name;
    }
}

TEST(NetworkScrambler, ScramblesTheCommandsAndBody) {
    CPacketScrambler client(Side::Client);
    std::vector<uint8_t> buffer(kBufferSize, 0);
    std::vector<uint8_t> plain(buffer);
    client.EncryptBuffer(buffer.data(), 64, kBufferSize);
    EXPECT_NE(0, std::memcmp(buffer.data() + 4, plain.data() + 4, 4));
    // The key fills bytes 8 to 11 of this first packet, so the body that was at 8 now starts at
    // 12: 64 - 8 = 56 bytes.
    EXPECT_NE(0, std::memcmp(buffer.data() + 12, plain.data() + 8, 56));
}

TEST(NetworkScrambler, ByteMapsInvertEachOther) {
    CPacketScrambler sender(Side::Client);
    CPacketScrambler receiver(Side::Server);
    for (int i = 0; i < 1000; ++i) {
        // 37 is odd, so any 256 consecutive values of i give all 256 byte values. Both rounds move
        // by 3 per call, which means the maps are tried at many offsets.
        const uint8_t b = static_cast<uint8_t>(i * 37);
        EXPECT_EQ(receiver.MapRecvByte(sender.MapSendByte(b)), b);
    }
    // 3000 modulo 256 is 184; the cast applies the same wrap as the round.
    EXPECT_EQ(sender.GetSendRound(), static_cast<uint8_t>(3 * 1000));
}

}  // namespace

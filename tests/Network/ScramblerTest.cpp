#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Network/CPacketScrambler.h"
#include "Network/ScrambleConstants.h"

namespace {

using Side = CPacketScrambler::Side;
constexpr uint16_t kBufferSize = SOCKET_PACKET_SIZE + SCRAMBLE_SLACK;

std::vector<uint8_t> MakePacket(const uint16_t wSize, const uint16_t wMain, const uint16_t wSub,
                                std::mt19937& rng) {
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
    const bool bFirst = client.GetSendPacketCount() == 0;
    const uint16_t wSent = client.EncryptBuffer(wire.data(), wSize, kBufferSize);
    ASSERT_EQ(wSent, wSize + (bFirst ? FIRST_PACKET_KEY_SIZE : 0)) << "size " << wSize;
    EXPECT_EQ(SizeField(wire), wSent);
    EXPECT_EQ(wire[0], DATA_KIND_SCRAMBLED);
    // The receiver sees only the bytes sent: the rest of the buffer is garbage for it.
    std::fill(wire.begin() + wSent, wire.end(), 0xEE);
    ASSERT_EQ(server.CrevasseBuffer(wire.data(), wSent, kBufferSize), wSize);
    EXPECT_EQ(0, std::memcmp(wire.data() + 4, plain.data() + 4, wSize - 4u)) << "size " << wSize;
    EXPECT_TRUE(CPacketScrambler::VerifyCheckCode(wire.data(), wSize));

    const std::vector<uint8_t> answer = MakePacket(wSize, 2, 100, rng);
    std::vector<uint8_t> back = answer;
    const uint16_t wBack = server.EncryptBuffer(back.data(), wSize, kBufferSize);
    ASSERT_EQ(wBack, wSize);
    std::fill(back.begin() + wBack, back.end(), 0x11);
    ASSERT_EQ(client.CrevasseBuffer(back.data(), wBack, kBufferSize), wSize);
    EXPECT_EQ(0, std::memcmp(back.data() + 4, answer.data() + 4, wSize - 4u)) << "size " << wSize;
}

TEST(NetworkScrambler, EverySizeRoundTripsBothWaysWithKeysInStep) {
    CPacketScrambler client(Side::Client);
    CPacketScrambler server(Side::Server);
    std::mt19937 rng(7);
    for (uint32_t size = PACKET_HEAD_SIZE; size <= SOCKET_PACKET_SIZE - FIRST_PACKET_KEY_SIZE;
         ++size) {
        RoundTrip(client, server, static_cast<uint16_t>(size), rng);
        if (testing::Test::HasFailure()) return;
    }
    // After the first packet the client may use the whole 8192 bytes.
    RoundTrip(client, server, SOCKET_PACKET_SIZE, rng);
    ExpectKeysEqual(client, server);
}

TEST(NetworkScrambler, EveryFirstPacketSizeCarriesTheKey) {
    std::mt19937 rng(11);
    for (uint32_t size = PACKET_HEAD_SIZE; size <= SOCKET_PACKET_SIZE - FIRST_PACKET_KEY_SIZE;
         size += 1 + size / 64) {
        CPacketScrambler client(Side::Client);
        CPacketScrambler server(Side::Server);
        std::vector<uint8_t> wire = MakePacket(static_cast<uint16_t>(size), 1, 2, rng);
        const uint16_t wSent =
            client.EncryptBuffer(wire.data(), static_cast<uint16_t>(size), kBufferSize);
        ASSERT_EQ(wSent, size + 4);
        uint32_t dwKey = 0;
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
        bool bPrimeServer;
        bool bEncrypt;
        uint16_t wSize;
        uint16_t wBufferSize;
    };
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
    EXPECT_NE(0, std::memcmp(buffer.data() + 12, plain.data() + 8, 56));
}

TEST(NetworkScrambler, ByteMapsInvertEachOther) {
    CPacketScrambler sender(Side::Client);
    CPacketScrambler receiver(Side::Server);
    for (int i = 0; i < 1000; ++i) {
        const uint8_t b = static_cast<uint8_t>(i * 37);
        EXPECT_EQ(receiver.MapRecvByte(sender.MapSendByte(b)), b);
    }
    EXPECT_EQ(sender.GetSendRound(), static_cast<uint8_t>(3 * 1000));
}

}  // namespace

#pragma once
// The 8-byte head of a packet on the room connection, and the sizes that bound it.

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t SOCKET_PACKET_SIZE = 8192;  // largest packet, head included
inline constexpr uint16_t PACKET_HEAD_SIZE = 8;
inline constexpr uint16_t FIRST_PACKET_KEY_SIZE = 4;  // key carried by a client's first packet
// Largest body a sender accepts: the first packet with its key still fits.
inline constexpr uint16_t MAX_SEND_BODY_SIZE =
    SOCKET_PACKET_SIZE - PACKET_HEAD_SIZE - FIRST_PACKET_KEY_SIZE;
inline constexpr uint8_t DATA_KIND_SCRAMBLED = 102;
// Room a scrambler needs beyond the packet: the key and the padding to a whole word.
inline constexpr uint16_t SCRAMBLE_SLACK = FIRST_PACKET_KEY_SIZE + 4;

#pragma pack(push, 1)

struct CMD_Info {
    uint8_t cbDataKind;    // always DATA_KIND_SCRAMBLED
    uint8_t cbCheckCode;   // two's complement of the sum of the plain bytes from offset 4
    uint16_t wPacketSize;  // head included
};

struct CMD_Command {
    uint16_t wMainCmdID;
    uint16_t wSubCmdID;
};

struct CMD_Head {
    CMD_Info CmdInfo;
    CMD_Command CommandInfo;
};

#pragma pack(pop)

static_assert(sizeof(CMD_Info) == 4);
static_assert(sizeof(CMD_Command) == 4);
static_assert(sizeof(CMD_Head) == PACKET_HEAD_SIZE);
static_assert(offsetof(CMD_Head, CmdInfo.wPacketSize) == 2);
static_assert(offsetof(CMD_Head, CommandInfo.wMainCmdID) == 4);
static_assert(offsetof(CMD_Head, CommandInfo.wSubCmdID) == 6);
static_assert(MAX_SEND_BODY_SIZE == 8180);

// A head size the reader accepts: 0 (nothing follows) or 8..8192.
constexpr bool IsValidPacketSize(const uint32_t dwSize) {
    return dwSize == 0 || (dwSize >= PACKET_HEAD_SIZE && dwSize <= SOCKET_PACKET_SIZE);
}

#pragma once
// Room records that only online servers send and only the table reads: drops,
// gift failures. Each reader checks the size from the wire before it copies.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Network/RoomRecords.h"

inline constexpr uint32_t DROP_ITEM_VOUCHER = 260;
inline constexpr uint32_t DROP_ITEM_COLOUR_EGG = 261;
inline constexpr size_t LEN_GIFT_FAILED_TEXT = 1024;

#pragma pack(push, 1)

struct tagDropItem {
    uint32_t dwItemID;
    uint32_t dwCount;
};

// 2/111: a count byte, then that many items.
struct CMD_GR_DropInfo {
    uint8_t cbCount;
    tagDropItem Items[255];
};

// 102/504: twelve bytes, then the reason (server character set) to the end.
struct CMD_GF_SendFlowerFailed {
    uint32_t dwSendUserID;
    uint32_t dwRcvUserID;
    uint32_t dwGiftID;
    char szDescribe[LEN_GIFT_FAILED_TEXT];
};

#pragma pack(pop)

static_assert(sizeof(tagDropItem) == 8);
static_assert(offsetof(CMD_GR_DropInfo, Items) == 1);
static_assert(offsetof(CMD_GF_SendFlowerFailed, szDescribe) == 12);

namespace room {

// Exactly 1 + count x 8 bytes.
inline bool ReadDropInfo(const void* const pData, const size_t dwDataSize, CMD_GR_DropInfo& out) {
    if (pData == nullptr || dwDataSize < 1) return false;
    const uint8_t cbCount = *static_cast<const uint8_t*>(pData);
    if (dwDataSize != 1 + size_t{cbCount} * sizeof(tagDropItem)) return false;
    std::memset(&out, 0, sizeof(out));
    std::memcpy(&out, pData, dwDataSize);
    return true;
}

// At least the twelve bytes; the text is cut to its field and always terminated.
inline bool ReadSendFlowerFailed(const void* const pData, const size_t dwDataSize,
                                 CMD_GF_SendFlowerFailed& out) {
    constexpr size_t kHead = offsetof(CMD_GF_SendFlowerFailed, szDescribe);
    if (pData == nullptr || dwDataSize < kHead) return false;
    std::memset(&out, 0, sizeof(out));
    const size_t n = dwDataSize < sizeof(out) - 1 ? dwDataSize : sizeof(out) - 1;
    std::memcpy(&out, pData, n);
    out.szDescribe[LEN_GIFT_FAILED_TEXT - 1] = '\0';
    return true;
}

}  // namespace room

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

// ---- table missions ----

#pragma pack(push, 1)

// One task as the room sends it (100 bytes).
struct tagGameTaskInfo {
    uint8_t cbReserved1[16];
    char szTaskName[32];   // server character set
    char szTaskAward[32];  // same; '+' marks a line break
    uint16_t wReserved;
    uint16_t wTaskKind;  // 0, 1 table missions; 2 the lucky chest
    uint16_t wTargetCount;
    uint16_t wProgress;
    uint32_t dwTaskID;
    uint32_t dwReserved[2];
};

#pragma pack(pop)

static_assert(sizeof(tagGameTaskInfo) == 100);
static_assert(offsetof(tagGameTaskInfo, szTaskName) == 16);
static_assert(offsetof(tagGameTaskInfo, szTaskAward) == 48);
static_assert(offsetof(tagGameTaskInfo, wTaskKind) == 82);
static_assert(offsetof(tagGameTaskInfo, wTargetCount) == 84);
static_assert(offsetof(tagGameTaskInfo, wProgress) == 86);
static_assert(offsetof(tagGameTaskInfo, dwTaskID) == 88);

inline constexpr size_t MAX_TABLE_TASKS = 3;

namespace room {

// A task's texts are terminated in their fields.
inline void TerminateTask(tagGameTaskInfo& task) {
    task.szTaskName[sizeof task.szTaskName - 1] = '\0';
    task.szTaskAward[sizeof task.szTaskAward - 1] = '\0';
}

// 2/110: whole records only; the first three are kept.
inline size_t ReadTaskList(const void* const pData, const size_t dwDataSize,
                           tagGameTaskInfo (&out)[MAX_TABLE_TASKS]) {
    if (pData == nullptr) return 0;
    const size_t n = dwDataSize / sizeof(tagGameTaskInfo);
    const size_t keep = n < MAX_TABLE_TASKS ? n : MAX_TABLE_TASKS;
    for (size_t i = 0; i < keep; ++i) {
        std::memcpy(&out[i], static_cast<const uint8_t*>(pData) + i * sizeof(tagGameTaskInfo),
                    sizeof(tagGameTaskInfo));
        TerminateTask(out[i]);
    }
    return keep;
}

// 2/107: an item count k, the task now in the finished one's place, k items; exactly that size.
struct tagTaskPrize {
    tagGameTaskInfo task;
    uint8_t cbItemCount = 0;
    tagDropItem items[255];
};
inline bool ReadTaskPrize(const void* const pData, const size_t dwDataSize, tagTaskPrize& out) {
    if (pData == nullptr || dwDataSize < 1 + sizeof(tagGameTaskInfo)) return false;
    const auto* p = static_cast<const uint8_t*>(pData);
    const uint8_t k = p[0];
    if (dwDataSize != 1 + sizeof(tagGameTaskInfo) + size_t{k} * sizeof(tagDropItem)) return false;
    std::memcpy(&out.task, p + 1, sizeof(tagGameTaskInfo));
    TerminateTask(out.task);
    out.cbItemCount = k;
    std::memcpy(out.items, p + 1 + sizeof(tagGameTaskInfo), size_t{k} * sizeof(tagDropItem));
    return true;
}

}  // namespace room

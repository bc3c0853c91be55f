#pragma once
// The client's records of the room: one table's three chairs, and a user as
// the table scene keeps him.

#include <cstdint>
#include <string>
#include <vector>

#include "Network/RoomRecords.h"

inline constexpr int32_t kEmptyChair = 0xFFFF;

class TableInfo {
public:
    int32_t nTableID = 0;
    int32_t nUserID[3] = {kEmptyChair, kEmptyChair, kEmptyChair};

    // The first empty chair 0, 1 or 2; -1 when full.
    int getFreeChairID() const;
    int getFreeChairCount() const;
    void leaveByChairID(int nChair);
    // Empties the first chair holding that id.
    void leaveByUserID(int32_t nUserID);
    void doUserSitdown(int nChair, int32_t nUserID);
};

struct tagRoomUserInfo {
    uint16_t wTableID = 0xFFFF;
    uint16_t wChairID = 0xFFFF;
    uint8_t cbUserStatus = 0;
    int32_t nUserID = 0;
    uint8_t cbGender = 0;
    uint16_t wFaceID = 0;
    uint32_t dwVipLevel = 0;
    int64_t lScore = 0;
    uint32_t dwUserValue = 0;  // bytes 18 to 21 of the user record
    uint32_t dwPlayCount = 0;  // win + lost + draw
    float fWinRate = 0;        // percent
    char szTitle[128] = "";
    char szName[128] = "";
    uint32_t dwCustomFaceID = 0;
    std::string strAvatarKey;  // a downloaded avatar picture, "" when none
    std::vector<tagUserEquipInfo> equips;
    // From the table user web answer.
    std::string strArea;
    int64_t lLoveliness = 0;
};

#pragma once
// Records of the local room: game attributes, room option, table frame
// parameter and the timer items of the transport and the robots.

#include <cstddef>
#include <cstdint>

class IUnknownEx;
class IGameServiceManager;

// Attribute flags of tagGameServiceAttrib::cbAttribFlags.
inline constexpr uint8_t ATTRIB_JOIN_RUNNING_GAME = 0x02;  // sit down into a running game
inline constexpr uint8_t ATTRIB_LEAVE_ANY_TIME = 0x04;     // leave a running game at any time

// Service type bits of tagGameServiceOption::wServiceType.
inline constexpr uint16_t SERVICE_TYPE_GOLD = 0x02;     // score changes also move gold
inline constexpr uint16_t SERVICE_TYPE_REVENUE = 0x08;  // with gold: revenue, no negative score

// Room flag bits of tagGameServiceOption::dwRoomFlags.
inline constexpr uint32_t ROOM_FLAG_KEEP_LEAVING = 0x100;  // a leaver stays until the game ends

inline constexpr size_t GAME_NAME_LEN = 32;

// Game attributes, filled by the game module (262 bytes; unlisted fields zero).
#pragma pack(push, 1)
struct tagGameServiceAttrib {
    uint16_t wKindID;      // 105
    uint16_t wChairCount;  // 3
    uint8_t cbAttribFlags;
    char szGameName[GAME_NAME_LEN];
    uint8_t cbReserved[225];
};
#pragma pack(pop)
static_assert(sizeof(tagGameServiceAttrib) == 262);
static_assert(offsetof(tagGameServiceAttrib, szGameName) == 5);

// Room option, filled by the single-game driver.
struct tagGameServiceOption {
    uint16_t wFirstField;   // 0
    uint16_t wMaxConnect;   // non-robot bind slots
    uint16_t wRoomNumber;   // 105 or 102 offline; read by the table game
    uint16_t wServiceType;  // SERVICE_TYPE_ bits
    uint16_t wTableCount;
    uint16_t wRevenueRate;  // per mille
    uint32_t dwRoomFlags;   // ROOM_FLAG_ bits
    int32_t lCellScore;
    int32_t lMinScore;
    int32_t lRestrictScore;  // score limit; 0 or negative = none
};
static_assert(sizeof(tagGameServiceOption) == 28);

// What the service frame hands a table at initialisation.
struct tagTableFrameParameter {
    IUnknownEx* pIUnknownEx;  // the service frame
    IGameServiceManager* pIGameServiceManager;
    tagGameServiceAttrib* pGameServiceAttrib;
    tagGameServiceOption* pGameServiceOption;
};

// One timer of the in-process transport.
struct tagTimerItem {
    uint32_t dwTimerID;
    float fInterval;         // seconds
    float fElapsed;          // seconds
    uint32_t dwRepeatTimes;  // TIMER_REPEAT_FOREVER = forever
    uint32_t dwBindParameter;
};

// One robot timer.
struct tagAndroidTimerItem {
    uint32_t dwTimerID;
    float fTimeLeave;  // seconds
};

inline constexpr uint32_t TIMER_REPEAT_FOREVER = 0xFFFFFFFF;

#pragma once
// The agent in a robot's seat: keeps its own picture of the hand from the
// table's records, waits a human-like delay before each action, asks its rules
// object for the decision and sends it back through the robot user.

#include <string>

#include "Server/CMD_Game.h"
#include "Server/CServerLogic.h"
#include "Server/CStrongRobot.h"
#include "Server/IAndroidUserItemSink.h"

// Robot timers.
inline constexpr uint32_t ROBOT_TIMER_READY = 500;
inline constexpr uint32_t ROBOT_TIMER_BASE = 501;
inline constexpr uint32_t ROBOT_TIMER_CALL = 502;
inline constexpr uint32_t ROBOT_TIMER_SNAG = 503;
inline constexpr uint32_t ROBOT_TIMER_SHOW = 504;
inline constexpr uint32_t ROBOT_TIMER_PLAY = 505;

// Base score record (sub 100): 0 i32 score of mode 3, 4 i32 score of mode 1,
// 12 u8 mode.
inline constexpr uint16_t SUB_S_BASE_SCORE_SIZE = 13;

// Settings that choose the robot level, "standard" (the default) or "strong":
// for every robot, for the robots of one room, and for one robot of a room.
inline constexpr const char* kRobotLevelKey = "RobotLevel";
// "RobotLevel.<room number>" and "RobotLevel.<room number>.<robot user id>".
std::string RobotLevelKey(uint16_t wRoomNumber, uint32_t dwUserID = 0);
// The level the settings give a robot of a room (the most particular key wins).
uint8_t ReadRobotLevel(uint16_t wRoomNumber, uint32_t dwUserID);
const char* RobotLevelName(uint8_t cbLevel);
bool ParseRobotLevel(const std::string& text, uint8_t& cbLevel);
// The player's choice for every robot (RobotLevel), as stored, and storing a new
// one (written at once; false with the reason when it could not be saved).
uint8_t GetStoredRobotLevel();
bool StoreRobotLevel(uint8_t cbLevel, std::string* pError = nullptr);

class CAndroidUserItemSink final : public IAndroidUserItemSink {
public:
    CAndroidUserItemSink();
    CAndroidUserItemSink(const CAndroidUserItemSink&) = delete;
    CAndroidUserItemSink& operator=(const CAndroidUserItemSink&) = delete;

    // A new agent queried for the interface id (released and null when it does
    // not answer it). The game module's factory of robot agents.
    static void* CreateInstance(const _GUID& guid, uint32_t dwQueryVer);

    // IUnknownEx
    void Release() override;
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // IAndroidUserItemSink
    bool InitUserItemSink(IUnknownEx* pIUnknownEx) override;
    bool RepositUserItemSink() override;
    bool OnEventTimer(uint32_t dwTimerID) override;
    bool OnEventGameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) override;
    bool OnEventFrameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) override;
    bool OnEventGameScene(uint8_t cbGameStatus, bool bLookonOther, const void* pData,
                          uint16_t wDataSize) override;
    void OnEventUserEnter(IAndroidUserItem*, bool) override {}
    void OnEventUserLeave(IAndroidUserItem*, bool) override {}
    void OnEventUserScore(IAndroidUserItem*, bool) override {}
    void OnEventUserStatus(IAndroidUserItem*, bool) override {}
    void OnEventUserSegment(IAndroidUserItem*, bool) override {}

    // The delay settings, in robot timer units.
    void SetAndroidTime();
    // Clears the hand and kills the robot timers; bFull also drops the delay
    // settings, the base-score mode and the robot user.
    void ResetAllData(bool bFull);

    // The agent's picture of the hand (for tests and tools).
    uint16_t GetLandUser() const { return m_wLandUser; }
    uint16_t GetCurrentUser() const { return m_wCurrentUser; }
    uint16_t GetTurnUser() const { return m_wTurnUser; }
    uint8_t GetHandCount(uint16_t wChair) const;
    const uint8_t* GetHandCard(uint16_t wChair) const;
    const uint8_t* GetBackCard() const { return m_cbBackCard; }
    uint8_t GetTurnCardCount() const { return m_cbTurnCardCount; }
    uint8_t GetTurnCardType() const { return m_cbTurnCardType; }
    int32_t GetBaseScore() const { return m_lBaseScore; }
    uint8_t GetBaseScoreMode() const { return m_cbBaseScoreMode; }
    const CServerLogic& GetLogic() const { return m_GameLogic; }
    // The level deciding this robot's bids and plays; read from the settings at
    // every deal, or fixed here (for tests and tools) until the next deal.
    uint8_t GetRobotLevel() const { return m_cbRobotLevel; }
    void SetRobotLevel(uint8_t cbLevel) { m_cbRobotLevel = cbLevel; }
    // A level for every robot of the process in place of the settings (tools
    // such as the simulator); a negative value goes back to the settings.
    static void SetRobotLevelOverride(int nLevel) { s_nLevelOverride = nLevel; }
    // The strong level's decision maker (its look-ahead budget can be set).
    CStrongRobot& GetStrongRobot() { return m_StrongRobot; }
    // What this seat may know of the hand, for the strong level: its own cards,
    // the counts, every card played, the bottom cards once shown, a shown hand.
    tagRobotView MakeRobotView() const;

private:
    ~CAndroidUserItemSink() = default;

    bool OnSubBaseScore(const void* pData, uint16_t wDataSize);
    bool OnSubSendCard(const void* pData, uint16_t wDataSize);
    bool OnSubBrightStart(const void* pData, uint16_t wDataSize);
    bool OnSubCallOrSnag(const void* pData, uint16_t wDataSize, uint8_t cbStatus, uint32_t dwTimer);
    bool OnSubLordBrightCard(const void* pData, uint16_t wDataSize);
    bool OnSubGamePlay();
    bool OnSubOutCard(const void* pData, uint16_t wDataSize);
    bool OnSubPassCard(const void* pData, uint16_t wDataSize);
    bool OnSubGameEnd(uint16_t wDataSize);
    bool OnScenePlay(const void* pData, uint16_t wDataSize);

    // Own chair when it is a real chair, else INVALID_CHAIR.
    uint16_t MeChair() const;
    bool IsMyTurn() const;
    void SetGameStatus(uint8_t cbStatus);
    void SetTimer(uint32_t dwTimerID, uint32_t dwElapse);
    void KillAllTimers();
    static uint32_t Random(uint32_t dwRange);
    void ClearTurn();

    // Delay settings.
    uint32_t m_dwMinDelay = 0;
    uint32_t m_dwNormalRange = 0;
    uint32_t m_dwMiddleRange = 0;  // not read
    uint32_t m_dwLongRange = 0;
    uint32_t m_dwLongChance = 0;

    // Hand state.
    int32_t m_lBaseScore = 0;
    uint8_t m_cbBaseScoreMode = 255;
    uint16_t m_wLandUser = 0xFFFF;
    uint16_t m_wCurrentUser = 0xFFFF;
    uint16_t m_wTurnUser = 0xFFFF;
    uint8_t m_cbHandCardCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbHandCardData[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    bool m_bHandKnown[LAND_PLAYER_COUNT] = {};  // the cards of the row are known
    uint8_t m_cbBackCard[LAND_BACK_COUNT] = {};
    uint8_t m_cbTurnCardType = 0;
    uint8_t m_cbTurnCardCount = 0;
    uint8_t m_cbTurnCardData[LAND_MAX_COUNT] = {};

    // What every seat sees, for the strong level.
    uint8_t m_cbPlayedCard[LAND_PLAYER_COUNT][LAND_MAX_COUNT] = {};
    uint8_t m_cbPlayedCount[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbPlayTimes[LAND_PLAYER_COUNT] = {};
    uint8_t m_cbShownCard[LAND_MAX_COUNT] = {};
    uint8_t m_cbShownCount = 0;
    bool m_bBackShown = false;
    uint16_t m_wLandHolder = 0xFFFF;  // who holds the landlord while bidding

    IAndroidUserItem* m_pIAndroidUserItem = nullptr;
    CServerLogic m_GameLogic;
    uint8_t m_cbRobotLevel = ROBOT_LEVEL_STANDARD;
    static inline int s_nLevelOverride = -1;
    CStrongRobot m_StrongRobot;
};

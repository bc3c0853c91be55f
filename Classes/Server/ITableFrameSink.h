#pragma once
// The table game, as the table frame calls it.

#include "Server/IServerUserItem.h"

// Start modes answered by GetGameStartMode.
inline constexpr uint8_t START_WHEN_FULL = 0;    // every chair taken, everybody ready
inline constexpr uint8_t START_WHEN_TWO = 1;     // all seated ready, at least two
inline constexpr uint8_t START_WHEN_PAIRED = 2;  // all seated ready, facing chairs paired
inline constexpr uint8_t START_BY_GAME = 3;      // never by the table frame

// Reasons the table frame passes to OnEventGameEnd.
inline constexpr uint8_t GER_NORMAL = 0;
inline constexpr uint8_t GER_DISMISS = 1;
inline constexpr uint8_t GER_USER_LEFT = 2;

class ITableFrameSink : public IUnknownEx {
public:
    // False stops the table from starting.
    virtual bool InitTableFrameSink(IUnknownEx* pIUnknownEx) = 0;
    // Reset after a game.
    virtual void RepositTableFrameSink() = 0;
    virtual uint8_t GetGameStartMode() = 0;
    virtual bool IsUserPlaying(uint16_t wChairID) = 0;
    virtual int64_t GetGameLockGold(IServerUserItem* pIServerUserItem) = 0;
    virtual bool OnEventGameStart() = 0;
    // Chair INVALID_CHAIR and a null user when nobody caused the end.
    virtual bool OnEventGameEnd(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                                uint8_t cbReason) = 0;
    virtual bool SendGameScene(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                               uint8_t cbGameStatus, bool bSendSecret) = 0;
    virtual bool OnTimerMessage(uint16_t wTimerID, uint32_t dwBindParameter) = 0;
    // False: not handled.
    virtual bool OnGameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                               IServerUserItem* pIServerUserItem) = 0;
    // True: handled, the table frame does nothing more.
    virtual bool OnFrameMessage(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                                IServerUserItem* pIServerUserItem) = 0;
    virtual bool IsUsePropEnable(IServerUserItem* pIServerUserItem, uint32_t dwPropID,
                                 uint32_t dwCount, IServerUserItem* pITargetUserItem) const {
        (void)pIServerUserItem, (void)dwPropID, (void)dwCount, (void)pITargetUserItem;
        return true;
    }
    virtual bool OnEventUsePropSuccessed(IServerUserItem* pIServerUserItem, uint32_t dwPropID,
                                         uint32_t dwCount, IServerUserItem* pITargetUserItem) {
        (void)pIServerUserItem, (void)dwPropID, (void)dwCount, (void)pITargetUserItem;
        return false;
    }
    virtual bool IsTaskCompleted(uint16_t wChairID, uint8_t cbTaskKind, uint32_t dwTaskID,
                                 uint32_t& dwProgress) {
        (void)wChairID, (void)cbTaskKind, (void)dwTaskID, (void)dwProgress;
        return false;
    }

protected:
    ~ITableFrameSink() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(ITableFrameSink, 0xd1b6f387, 0x0e4a, 0x4a93, 0x9c, 0x25, 0x71, 0xbe,
                           0x36, 0x48, 0x0f, 0x06);

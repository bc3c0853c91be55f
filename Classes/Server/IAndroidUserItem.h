#pragma once
// A robot's seat, as its seat agent sees it.

#include "Server/IServerUserItem.h"

class IAndroidUserItem : public IUnknownEx {
public:
    virtual uint8_t GetGameStatus() = 0;
    virtual void SetGameStatus(uint8_t cbGameStatus) = 0;
    virtual uint32_t GetUserID() = 0;
    // INVALID_TABLE / INVALID_CHAIR without a server user.
    virtual uint16_t GetTableID() = 0;
    virtual uint16_t GetChairID() = 0;
    virtual IServerUserItem* GetMeUserItem() = 0;
    virtual IServerUserItem* GetTableUserItem(uint16_t wChairID) = 0;
    virtual bool SendSocketData(uint16_t wSubCmdID) = 0;
    virtual bool SendSocketData(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) = 0;
    // Timer id 0: every timer.
    virtual bool KillGameTimer(uint32_t dwTimerID) = 0;
    // Elapse in robot time cells.
    virtual bool SetGameTimer(uint32_t dwTimerID, uint32_t dwElapse) = 0;
    virtual bool SendUserReady(const void* pData, uint16_t wDataSize) = 0;
    virtual bool SendChatMessage(uint32_t dwTargetUserID, const char* pszChatMessage,
                                 uint32_t dwChatColor) = 0;
    virtual bool SendLeaveRequest() = 0;

protected:
    ~IAndroidUserItem() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(IAndroidUserItem, 0xa83f1d6e, 0x72c5, 0x4e3b, 0xbd, 0x04, 0x59, 0xe8,
                           0x20, 0x6d, 0x93, 0x08);

#pragma once
// One robot of the local room: a user without a connection. It reads the room
// and game messages the service sends it, keeps its seat and status, runs its
// one-shot timers and hands game events to its seat agent. Its socket id is
// (round number << 16) | robot index; the round grows each time it is recycled.

#include "Server/CSHArray.h"
#include "Server/IAndroidNetwork.h"
#include "Server/IAndroidUserItem.h"
#include "Server/IAndroidUserItemSink.h"
#include "Server/IServerUserManager.h"
#include "Server/ServiceRecords.h"

class CAndroidUserItem : public IAndroidUserItem {
    friend class CAndroidUserManager;

public:
    CAndroidUserItem();
    CAndroidUserItem(const CAndroidUserItem&) = delete;
    CAndroidUserItem& operator=(const CAndroidUserItem&) = delete;

    // IUnknownEx
    void Release() override;
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // IAndroidUserItem
    uint8_t GetGameStatus() override { return m_cbGameStatus; }
    void SetGameStatus(uint8_t cbGameStatus) override { m_cbGameStatus = cbGameStatus; }
    uint32_t GetUserID() override { return m_dwUserID; }
    uint16_t GetTableID() override;
    uint16_t GetChairID() override;
    IServerUserItem* GetMeUserItem() override { return m_pIServerUserItem; }
    IServerUserItem* GetTableUserItem(uint16_t) override { return nullptr; }
    bool SendSocketData(uint16_t wSubCmdID) override;
    bool SendSocketData(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize) override;
    bool KillGameTimer(uint32_t dwTimerID) override;
    bool SetGameTimer(uint32_t dwTimerID, uint32_t dwElapse) override;
    bool SendUserReady(const void* pData, uint16_t wDataSize) override;
    bool SendChatMessage(uint32_t, const char*, uint32_t) override { return true; }
    bool SendLeaveRequest() override;

    virtual ~CAndroidUserItem();

    virtual uint32_t GetSocketID() const {
        return (uint32_t{m_wRoundID} << 16) | m_wAndroidIndex;
    }
    virtual void SetUserItem(IServerUserItem* pIServerUserItem) {
        m_pIServerUserItem = pIServerUserItem;
    }

    uint16_t GetRoundID() const { return m_wRoundID; }
    uint16_t GetAndroidIndex() const { return m_wAndroidIndex; }
    bool IsSendEnabled() const { return m_bSendEnabled; }
    bool IsGameClientStarted() const { return m_bStartClient; }
    int GetTimerCount() const { return m_TimerItemActive.GetCount(); }
    IAndroidUserItemSink* GetAndroidUserItemSink() { return m_pIAndroidUserItemSink; }

    // Milliseconds per robot timer unit.
    static uint32_t m_dwCellTime;
    // Free timer items shared by every robot.
    static int GetFreeTimerItemCount();

private:
    // Reads one message of the service; false makes the manager delete the robot.
    bool OnSocketRead(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                      uint16_t wDataSize);
    bool OnSocketLogonFinish();
    bool OnSocketUserStatus(const void* pData, uint16_t wDataSize);
    void StartGameClient();
    void CloseGameClient();
    // Every active timer back to the shared pool.
    void KillAllTimers();
    // Advances the timers by the interval and tells the agent of those that fired.
    void OnTimerPulse(float fInterval);
    // Back to a fresh state with the next round number.
    void RepositUserItem();
    bool SendToServer(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                      uint16_t wDataSize);

    bool m_bSendEnabled = false;
    bool m_bStartClient = false;
    uint8_t m_cbGameStatus = 0;
    uint16_t m_wTableID = INVALID_TABLE;
    uint16_t m_wChairID = INVALID_CHAIR;
    uint8_t m_cbUserStatus = USER_NONE;
    uint32_t m_dwUserID = 0;
    IServerUserItem* m_pIServerUserItem = nullptr;
    uint16_t m_wRoundID = 1;
    uint16_t m_wAndroidIndex = INVALID_BIND_INDEX;
    CSHArray<tagAndroidTimerItem*> m_TimerItemActive;
    IAndroidNetwork* m_pIAndroidNetwork = nullptr;
    IAndroidUserItemSink* m_pIAndroidUserItemSink = nullptr;
    IServerUserManager* m_pIServerUserManager = nullptr;

    // Bookkeeping of the manager: reads in progress, waiting for deletion.
    uint16_t m_wReadDepth = 0;
    bool m_bDeletePending = false;
};

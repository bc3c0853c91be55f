#pragma once
// Creates, recycles and removes the robots of the local room, delivers the
// service's messages to them and carries theirs back to the service.
//
// A robot is never deleted while a delivery, a timer pulse or a service entry
// point is on the stack: a deletion asked for inside one is marked, and the
// marked robots are swept when the outermost call returns.

#include "Server/CAndroidUserItem.h"
#include "Server/IGameServiceFrame.h"
#include "Server/IGameServiceManager.h"
#include "Server/ISingleManager.h"

class CAndroidUserManager : public IAndroidNetwork {
public:
    CAndroidUserManager() = default;
    CAndroidUserManager(const CAndroidUserManager&) = delete;
    CAndroidUserManager& operator=(const CAndroidUserManager&) = delete;

    // IUnknownEx
    void Release() override { delete this; }
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // IAndroidNetwork: into the service; a refused game message is ignored, any
    // other refusal deletes the robot.
    bool SendDataToServer(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                          const void* pData, uint16_t wDataSize) override;

    virtual ~CAndroidUserManager();

    virtual bool StopService();
    virtual bool StartService();
    // Creates count robots (the ids are not used) and starts the 100 ms pulse.
    virtual bool SetAndroidStock(const uint32_t* pdwUserIDs, uint16_t wCount);
    // The robot of the socket (index and round must match); deferred inside a call.
    virtual bool DeleteAndroidUserItem(uint32_t dwSocketID);
    virtual IAndroidUserItem* CreateAndroidUserItem(uint32_t dwUserID, const char* pszName);
    // Transport timer TIMER_ANDROID_PULSE; other ids give false.
    virtual bool OnEventTimerPulse(uint32_t dwTimerID, uint32_t dwBindParameter, float fInterval);
    // To the robot of the socket, only in its current round.
    virtual bool SendDataToClient(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID,
                                  const void* pData, uint16_t wDataSize);
    // To every signed-on robot (2/105 excepted).
    virtual bool SendDataToClient(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                                  uint16_t wDataSize);

    // What the robots talk to; set by the service frame before StartService.
    void InitAndroidUserManager(ISingleManager* pISingleManager,
                                IGameServiceManager* pIGameServiceManager,
                                IServerUserManager* pIServerUserManager,
                                IGameServiceFrame* pIGameServiceFrame);

    // The robot with that index (1-based creation order), or null.
    CAndroidUserItem* GetAndroidUserItem(uint16_t wIndex);
    uint16_t GetAndroidCount() const { return m_wAndroidCount; }
    int GetActiveCount() const { return m_AndroidUserItemActive.GetCount(); }
    int GetFreeCount() const { return m_AndroidUserItemFree.GetCount(); }
    int GetCreatedCount() const { return m_AndroidUserItemAll.GetCount(); }
    bool IsInCall() const { return m_wCallDepth > 0; }
    // True when the socket is a robot's in its current round.
    bool IsAndroidSocket(uint32_t dwSocketID) { return FindBySocket(dwSocketID) != nullptr; }

    // Marks a call into the robots or the service; the last one to leave sweeps
    // the robots marked for deletion.
    class CallGuard {
    public:
        explicit CallGuard(CAndroidUserManager& manager);
        ~CallGuard();
        CallGuard(const CallGuard&) = delete;
        CallGuard& operator=(const CallGuard&) = delete;

    private:
        CAndroidUserManager& m_Manager;
    };

    static tagGameServiceAttrib* m_pGameServiceAttrib;
    static tagGameServiceOption* m_pGameServiceOption;

    static constexpr uint32_t TIMER_ANDROID_PULSE = 101;
    static constexpr uint32_t ANDROID_PULSE_ELAPSE = 100;  // ms
    static constexpr float ANDROID_PULSE_INTERVAL = 0.1f;  // s

private:
    CAndroidUserItem* ActiveAndroidUserItem(uint32_t dwUserID);
    // The robot of the socket in its current round, or null.
    CAndroidUserItem* FindBySocket(uint32_t dwSocketID);
    bool SendDataToAndroid(CAndroidUserItem* pAndroidUserItem, uint16_t wMainCmdID,
                           uint16_t wSubCmdID, const void* pData, uint16_t wDataSize);
    void MarkForDelete(CAndroidUserItem* pAndroidUserItem);
    // Shuts the robot's connection and recycles it, now.
    bool DeleteNow(CAndroidUserItem* pAndroidUserItem);
    void SweepDeleted();

    uint16_t m_wAndroidCount = 0;
    ISingleManager* m_pISingleManager = nullptr;
    IServerUserManager* m_pIServerUserManager = nullptr;
    IGameServiceManager* m_pIGameServiceManager = nullptr;
    IGameServiceFrame* m_pIGameServiceFrame = nullptr;
    CSHArray<CAndroidUserItem*> m_AndroidUserItemActive;
    CSHArray<CAndroidUserItem*> m_AndroidUserItemFree;
    CSHArray<CAndroidUserItem*> m_AndroidUserItemAll;

    uint16_t m_wCallDepth = 0;
    bool m_bSweeping = false;
};

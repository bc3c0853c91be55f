#pragma once
// One room of the TCP room server: a service frame with its table and two robots, its own
// timers and robot names, and the connection of its player (socket 0), if any. The room's
// attributes and option are the caller's and must outlive every room that uses them (the
// table and user classes keep class-wide pointers to them).

#include <cstdint>
#include <functional>
#include <string>

#include "Server/CRobotNameTable.h"
#include "Server/CServiceTimerList.h"
#include "Server/IHandRecorder.h"
#include "Server/ISingleManager.h"
#include "Server/ServiceRecords.h"

class CGameServiceFrame;
class CGameServiceManager;

class CRoomService final : public ISingleManager {
public:
    // Receives the room's messages to its player.
    using SendFn =
        std::function<bool(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize)>;

    CRoomService(tagGameServiceAttrib* pAttrib, tagGameServiceOption* pOption);
    ~CRoomService();
    CRoomService(const CRoomService&) = delete;
    CRoomService& operator=(const CRoomService&) = delete;

    bool IsStarted() const { return m_bStarted; }
    // Where the player's messages go (null: nowhere, the player is off-line).
    void SetPlayerSink(SendFn fn) { m_fnSend = std::move(fn); }
    bool Bind();
    bool Read(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize);
    void Shut();
    void Update(float dt) { m_TimerList.Update(dt, m_pFrameInterface); }
    // True while the table plays a hand.
    bool IsPlaying();
    // Where the player's coins are kept in the settings store (before the logon; "" : not
    // kept, he starts with none).
    void SetPlayerScoreKey(const std::string& strKey);
    // The player's account as its keeper gives it (before the logon); see CGameServiceFrame.
    void SetPlayerProfile(const tagPlayerProfile& profile);
    // Told of the room's scores and hands; must outlive the room (null: nobody).
    void SetHandRecorder(IHandRecorder* pRecorder);
    // The user id the room gave its player (0 before the logon).
    uint32_t GetPlayerUserID() const { return m_dwPlayerUserID; }

    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;
    bool SendData(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID) override;
    bool SendData(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                  uint16_t wDataSize) override;
    bool SendData(uint32_t dwSocketID, uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData1,
                  uint16_t wDataSize1, const void* pData2, uint16_t wDataSize2) override;
    bool SendDataBatch(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                       uint16_t wDataSize) override;
    bool CloseSocket(uint32_t) override { return true; }
    bool ShutDownSocket(uint32_t) override { return true; }
    bool SetTimer(uint32_t dwTimerID, uint32_t dwElapse, uint32_t dwRepeat,
                  uint32_t dwBindParameter) override {
        return m_TimerList.SetTimer(dwTimerID, dwElapse, dwRepeat, dwBindParameter);
    }
    bool KillTimer(uint32_t dwTimerID) override { return m_TimerList.KillTimer(dwTimerID); }
    bool KillAllTimer() override { return m_TimerList.KillAllTimer(); }
    void RandAndroidInfo(tagServerUserData* pUserData) override;

private:
    CGameServiceFrame* m_pFrame = nullptr;
    class IGameServiceFrame* m_pFrameInterface = nullptr;
    CGameServiceManager* m_pManager = nullptr;
    CServiceTimerList m_TimerList;
    CRobotNameTable m_Names;  // names of this room's robots
    SendFn m_fnSend;
    uint32_t m_dwPlayerUserID = 0;
    bool m_bStarted = false;
};

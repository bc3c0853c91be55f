#pragma once
// The single-game driver: offline, the table client's socket and the local service's
// transport at once. A client message sent through it goes straight into the service
// frame's OnRead; a service message goes straight to the socket's event sink. It owns the
// service frame and the game module, fills the room's records and keeps the service's
// timers, advanced by update(dt) from the table scene's per-frame update.
//
// Everything runs on the main thread; a service message can arrive while the client is
// still inside the send that caused it.

#include <cstdint>

#include "Network/GameSocket.h"
#include "Server/CServiceTimerList.h"
#include "Server/ISingleManager.h"
#include "Server/ServiceRecords.h"

class CGameServiceFrame;
class CGameServiceManager;

// The game kind chosen in the offline room list (0 = first room, 1 = second room).
extern int g_nCurrentGameKind;

class CSingleManager : public ISingleManager, public GameSocket {
public:
    static constexpr uint16_t FIRST_ROOM_NUMBER = 105;
    static constexpr uint16_t SECOND_ROOM_NUMBER = 102;  // classic hands
    static constexpr int32_t FIRST_ROOM_CELL_SCORE = 1;
    static constexpr int32_t SECOND_ROOM_CELL_SCORE = 3;

    // Starts the room of the current game kind (second room when g_nCurrentGameKind > 0).
    CSingleManager();
    explicit CSingleManager(bool bSecondRoom);
    ~CSingleManager() override;
    CSingleManager(const CSingleManager&) = delete;
    CSingleManager& operator=(const CSingleManager&) = delete;

    // Fills the room's attributes and option and starts the service frame (table, robots,
    // robot pulse). False when the service refused to start.
    bool Init(bool bSecondRoom);

    // Socket side. Host and port are ignored: binds socket 0; 0 on success, -1 when refused.
    int call_socket(const char* pszHost, int nPort) override;
    // The service frame's OnShut for socket 0.
    void close_socket() override;
    // The service frame's OnRead on socket 0; its result. No head, no scrambling, no queue.
    bool send_data(uint16_t wMainCmdID, uint16_t wSubCmdID, const void* pData,
                   uint16_t wDataSize) override;
    using GameSocket::send_data;
    // Advances the service's timers by dt seconds; each due timer fires at most once.
    void update(float dt) override;

    // IUnknownEx. The owner deletes the driver; Release does nothing.
    void Release() override {}
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // ISingleManager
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
                  uint32_t dwBindParameter) override;
    bool KillTimer(uint32_t dwTimerID) override;
    bool KillAllTimer() override;
    void RandAndroidInfo(tagServerUserData* pUserData) override;

    // The title of a user's title points.
    static const char* GetUserTitle(int64_t lTitlePoints);

    CGameServiceFrame* GetServiceFrame() { return m_pGameServiceFrame; }
    const CServiceTimerList& GetTimers() const { return m_TimerList; }
    const tagGameServiceAttrib& GetServiceAttrib() const { return m_GameServiceAttrib; }
    const tagGameServiceOption& GetServiceOption() const { return m_GameServiceOption; }

private:
    tagGameServiceAttrib m_GameServiceAttrib{};
    tagGameServiceOption m_GameServiceOption{};
    CGameServiceFrame* m_pGameServiceFrame = nullptr;
    CGameServiceManager* m_pGameServiceManager = nullptr;
    CServiceTimerList m_TimerList;
};

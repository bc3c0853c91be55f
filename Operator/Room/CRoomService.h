#pragma once
// One table of the TCP room server: a service frame with its table and two robots, its own
// timers and robot names, and the connections of its players. Each player's connection is a
// slot with a socket id of its own (bind index, and a round in the high 16 bits so that a
// stale socket never reaches the next player of the slot). A shared table seats up to three
// players; an empty chair is taken by a robot once it has stayed empty for the robot wait, and
// a robot gives its chair back to a waiting player between hands. The room's attributes and
// option are the caller's and must outlive every table that uses them (the table and user
// classes keep class-wide pointers to them).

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
class IServerUserItem;

class CRoomService final : public ISingleManager {
public:
    // Receives the table's messages to one player.
    using SendFn =
        std::function<bool(uint16_t wMain, uint16_t wSub, const void* pData, uint16_t wSize)>;

    static constexpr uint32_t kNoSlot = 0xFFFFFFFF;
    static constexpr uint16_t kPlayerSlots = 3;
    static constexpr uint16_t kChairs = 3;

    // bShared: a shared table (seats by the rules above); otherwise the player's automatic
    // seat forms the table with the two robots at once, as offline.
    CRoomService(tagGameServiceAttrib* pAttrib, tagGameServiceOption* pOption, bool bShared = false,
                 uint32_t dwRobotWaitMs = 8000, uint16_t wTableNumber = 0);
    ~CRoomService();
    CRoomService(const CRoomService&) = delete;
    CRoomService& operator=(const CRoomService&) = delete;

    bool IsStarted() const { return m_bStarted; }
    uint16_t GetTableNumber() const { return m_wTableNumber; }

    // A free slot for a new connection: its socket id, or kNoSlot when the table has as many
    // players as chairs (held players count: their chairs wait for them, so a held player
    // coming back says so).
    uint32_t OpenSlot(bool bHeldReturning = false);
    // Where the slot's messages go (null: nowhere).
    void SetPlayerSink(uint32_t dwSocketID, SendFn fn);
    // The coins key and name of the slot's next logon (see CGameServiceFrame::SetBindProfile),
    // and the user id the table is to know him by (0: one the table chooses; the web
    // service's accounts keep theirs).
    void SetPlayerProfile(uint32_t dwSocketID, const std::string& strScoreKey,
                          const std::string& strNickname, uint32_t dwUserID = 0);
    // Told of the table's scores and hands; must outlive the table (null: nobody).
    void SetHandRecorder(IHandRecorder* pRecorder);
    bool Bind(uint32_t dwSocketID);
    bool Read(uint32_t dwSocketID, uint16_t wMain, uint16_t wSub, const void* pData,
              uint16_t wSize);
    // The connection is gone: a player in a running hand is held by the table until it ends
    // (or he logs on again), any other leaves. The slot is free again.
    void Shut(uint32_t dwSocketID);
    // Time passes: the timers, then (shared tables) the seats. qwNowMs is the caller's clock.
    void Update(float dt, uint64_t qwNowMs = 0);

    // True while the table plays a hand.
    bool IsPlaying();
    // The user id the table gave the slot's player (0 before the logon).
    uint32_t GetPlayerUserID(uint32_t dwSocketID) const;
    // True when the player of that user id is held (dropped from a running hand).
    bool IsHeld(uint32_t dwUserID);
    // Connected players and held ones.
    uint16_t GetPlayerCount();
    uint16_t GetHeldCount();
    uint16_t GetSeatedRobots();
    uint16_t GetSeatedPlayers();
    // The user seated in a chair, or null.
    IServerUserItem* GetChairUser(uint16_t wChairID);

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
    struct Slot {
        bool bOpen = false;
        uint16_t wRound = 0;
        uint32_t dwSocketID = kNoSlot;
        uint32_t dwUserID = 0;
        bool bWantsSeat = false;  // asked for a seat and has none yet
        SendFn fnSend;
    };
    Slot* FindSlot(uint32_t dwSocketID);
    const Slot* FindSlot(uint32_t dwSocketID) const;
    IServerUserItem* SlotUser(const Slot& slot);
    void ArrangeSeats(uint64_t qwNowMs);
    bool SeatRobot();
    bool StandRobot();

    // The normal bind indexes of the player slots: the robots use 1 and 2.
    static constexpr uint16_t kSlotBinds[kPlayerSlots] = {0, 3, 4};

    CGameServiceFrame* m_pFrame = nullptr;
    class IGameServiceFrame* m_pFrameInterface = nullptr;
    CGameServiceManager* m_pManager = nullptr;
    CServiceTimerList m_TimerList;
    CRobotNameTable m_Names;  // names of this table's robots
    Slot m_Slots[kPlayerSlots];
    bool m_bShared = false;
    uint16_t m_wTableNumber = 0;
    uint32_t m_dwRobotWaitMs = 0;
    uint16_t m_wRobotSeats = 0;     // chairs the robots keep (shared tables)
    uint64_t m_qwEmptySinceMs = 0;  // since when a chair has waited for a player (0: none)
    bool m_bEmptyWait = false;
    uint32_t m_dwLastUserID = 1000;  // the last id given to a player of a shared table
    bool m_bStarted = false;
};

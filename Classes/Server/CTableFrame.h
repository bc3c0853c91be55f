/*
 * The table keeps its users in an array indexed by chair and stands between the room service and
 * the game. The service drives it through the virtual methods after the destructor; the game calls
 * back through the ITableFrame overrides to send data, set timers, write scores and conclude.
 * InitTableFrame has to come first: until then the chair count is 0 and no chair is valid. Two
 * states run side by side, the table's own status bits and the game's phase, and each has its own
 * setter.
 */
#pragma once
// One table of the local room: its chairs and its table game. Decides when a
// game starts, relays the game's messages to the seated users, seats and
// unseats users, writes scores, keeps the table status bits and the chair flags.
// Everything it sends goes through the service frame.

#include "Server/IGameServiceFrame.h"
#include "Server/IGameServiceManager.h"
#include "Server/ITableFrame.h"
#include "Server/ITableFrameSink.h"
#include "Server/ITableUserAction.h"

// Table status bits.
inline constexpr uint16_t TABLE_STATUS_LOCKED = 0x0001;
inline constexpr uint16_t TABLE_STATUS_STARTED = 0x0100;

// Chair flag bits.
inline constexpr uint8_t CHAIR_SCENE_SENT = 0x01;   // the scene went to the chair's user
// The flags share one byte per chair and combine, so a user who sat down late and has the scene
// holds 0x01 | 0x04 = 0x05.
inline constexpr uint8_t CHAIR_MUST_RESEAT = 0x02;  // a game concluded under this user
inline constexpr uint8_t CHAIR_JOINED_LATE = 0x04;  // sat down into a running game

// Sizes the two per-chair arrays. A table's chair count must not exceed it, because IsValidChair
// compares with the count and not with the array size.
inline constexpr uint16_t MAX_TABLE_CHAIR = 100;
inline constexpr uint32_t MAX_TABLE_TIMER_ID = 30;

class IHandRecorder;

class CTableFrame : public ITableFrame {
public:
    CTableFrame();
    CTableFrame(const CTableFrame&) = delete;
    CTableFrame& operator=(const CTableFrame&) = delete;

    // IUnknownEx
    void Release() override;
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    // ITableFrame
    bool IsNegativeForbidden() const override { return false; }
    uint16_t GetTableID() override { return m_wTableID; }
    uint16_t GetChairCount() override { return m_wTableChairCount; }
    uint32_t GetPlayTimeCount() override;
    int32_t GetCellScore() const override;
    uint16_t GetSitUserCount() const override { return m_wUserCount; }
    uint16_t GetAndroidCount() const override { return m_wAndroidCount; }
    // Null for every index, so a loop over look-on users ends at once. The SendLookonData stubs
    // match this: they report success and send nothing.
    IServerUserItem* EnumLookonUserItem(uint16_t) override { return nullptr; }
    IServerUserItem* GetServerUserItem(uint16_t wChairID) override;
    float GetUserIncomeMultiple(IServerUserItem* pIServerUserItem) override;
    uint8_t GetGameStatus() override { return m_cbGameStatus; }
    // Stores the phase and nothing more: no user is told and the bits in m_wTableStatus stay as
    // they are.
    void SetGameStatus(uint8_t cbGameStatus) override { m_cbGameStatus = cbGameStatus; }
    // Null until the table has taken its room. CTableFrameSink::InitTableFrameSink reads it once
    // and keeps the pointer, so it must be set before the game is initialised.
    tagGameServiceOption* GetGameServiceOption() override { return m_pTableOption; }
    // dwBindParameter is the game's own value. CTableFrameSink packs the chair and the phase into
    // it and uses them to drop a timer that has gone stale.
    bool SetGameTimer(uint32_t dwTimerID, uint32_t dwElapse, uint32_t dwRepeat,
                      uint32_t dwBindParameter) override;
    bool KillGameTimer(uint32_t dwTimerID) override;
    bool SendUserData(IServerUserItem* pIServerUserItem, uint16_t wSubCmdID) override;
    bool SendUserData(IServerUserItem* pIServerUserItem, uint16_t wSubCmdID, const void* pData,
                      uint16_t wDataSize) override;
    bool SendTableData(uint16_t wChairID, uint16_t wSubCmdID) override;
    // CTableFrameSink passes INVALID_CHAIR here to address the whole table.
    bool SendTableData(uint16_t wChairID, uint16_t wSubCmdID, const void* pData,
                       uint16_t wDataSize) override;
    bool SendLookonData(uint16_t, uint16_t) override { return true; }
    bool SendLookonData(uint16_t, uint16_t, const void*, uint16_t) override { return true; }
    bool SendLookonDataEx(uint16_t, uint16_t, const void*, const void*, uint16_t) override {
        return true;
    }
    bool SendRoomMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                         uint16_t wMessageType) override;
    bool SendGameMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                         uint16_t wMessageType) override;
    bool SendFlower(uint16_t wSendChairID, uint16_t wRecvChairID, uint32_t dwGiftID,
                    uint32_t dwCount, bool bToReceiverOnly) override;
    bool DismissGame(const char* pszReason) override;
    bool ConcludeGame(bool bKeepRunning) override;
    bool ContinueGame(bool bStartEvent) override;
    bool SendGameScene(IServerUserItem* pIServerUserItem, const void* pData,
                       uint16_t wDataSize) override;
    bool WriteUserScore(uint16_t wChairID, int64_t lScore, int64_t lRevenue, enScoreKind ScoreKind,
                        int64_t lAmount, int32_t lPlayTimeCount) override;
    bool WriteUserScore(IServerUserItem* pIServerUserItem, int64_t lScore, int64_t lRevenue,
                        enScoreKind ScoreKind, int64_t lAmount, int32_t lPlayTimeCount) override;
    int64_t CalculateRevenue(uint16_t wChairID, int64_t lScore) override;
    void UpdateGameTask(uint16_t, uint8_t, uint32_t) override {}
    void ExportInformation(const char*, bool) const override {}
    void ExportFormatInfo(bool, const char*, ...) const override {}
    // Reports failure and leaves the values behind both pointers untouched.
    bool ModifyUserProp(IServerUserItem*, uint16_t, uint32_t*, int64_t*, int32_t) const override {
        return false;
    }

    virtual ~CTableFrame();

    virtual bool InitTableFrame(uint16_t wTableID, const tagTableFrameParameter& Parameter);
    virtual bool PerformSitDownAction(uint16_t wChairID, IServerUserItem* pIServerUserItem,
                                      const char* pszPassword);
    virtual bool PerformStandUpAction(IServerUserItem* pIServerUserItem, bool bMayStart);
    virtual bool OnUserOffLine(uint16_t wChairID);
    virtual bool OnUserReConnect(uint16_t wChairID);
    virtual bool OnUserReqOffLine(uint16_t wChairID);
    virtual bool OnEventTimer(uint32_t dwTimerID, uint32_t dwBindParameter);
    virtual bool OnEventSocketGame(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                                   IServerUserItem* pIServerUserItem);
    virtual bool OnEventSocketFrame(uint16_t wSubCmdID, const void* pData, uint16_t wDataSize,
                                    IServerUserItem* pIServerUserItem);
    virtual bool IsTableLocked() { return (m_wTableStatus & TABLE_STATUS_LOCKED) != 0; }
    virtual bool IsGameStarted() { return (m_wTableStatus & TABLE_STATUS_STARTED) != 0; }
    // Returns the masked bits, not 0 or 1. With TABLE_STATUS_STARTED the answer is 0x0100, which
    // turns into 0 if it is stored in a uint8_t; compare with 0 instead.
    virtual uint16_t GetTableStatus(uint16_t wMask) { return m_wTableStatus & wMask; }
    virtual bool IsUserPlaying(IServerUserItem* pIServerUserItem);
    virtual bool IsUserLeaveEnabled(IServerUserItem* pIServerUserItem);
    virtual bool StartGame(bool bContinuing);
    virtual bool StartVerdict();
    virtual bool SwitchUserChair(IServerUserItem* pIServerUserItem, uint16_t wNewChairID);

    // Clears the class-wide room values; the next InitTableFrame sets them.
    static void ResetConfig();

    // To every seated user but the excepted one (null: none); main 100 only to
    // users ready for data.
    bool SendTableDataEx(IServerUserItem* pIExceptUserItem, uint16_t wMainCmdID, uint16_t wSubCmdID,
                         const void* pData, uint16_t wDataSize);
    // An empty chair: INVALID_CHAIR when the table is full.
    uint16_t GetNullChairID(bool bRandom);
    bool SetTableStatus(uint16_t wTableStatus);
    bool SetTableStatus(uint16_t wBits, bool bSet);
    // Chair INVALID_CHAIR: every occupied chair.
    bool SetTableUserStatus(uint16_t wChairID, uint8_t cbBits, bool bSet);
    uint8_t GetTableUserStatus(uint16_t wChairID) const;
    uint8_t GetGameCount() const { return m_cbGameCount; }
    ITableFrameSink* GetTableFrameSink() { return m_pITableFrameSink; }

public:
    // Told of the scores and the end of each hand (null: nobody).
    void SetHandRecorder(IHandRecorder* pRecorder) { m_pHandRecorder = pRecorder; }

private:
    // Borrowed pointer: SetHandRecorder only overwrites it, so the recorder must outlive its use
    // here or be replaced by null first.
    IHandRecorder* m_pHandRecorder = nullptr;
    // With three chairs, 0 to 2 pass and 3 fails. Before InitTableFrame the count is 0 and every
    // chair fails.
    bool IsValidChair(uint16_t wChairID) const { return wChairID < m_wTableChairCount; }
    // The chair of a user seated at this table, or INVALID_CHAIR.
    uint16_t ChairOf(IServerUserItem* pIServerUserItem) const;
    static bool IsReadyForData(IServerUserItem* pIServerUserItem);
    bool SendTextRecord(IServerUserItem* pIServerUserItem, uint16_t wMainCmdID, uint16_t wSubCmdID,
                        const char* pszMessage, uint16_t wMessageType);
    void NotifyUserLeft(IServerUserItem* pIServerUserItem);
    bool OnSubFrameGameInfo(const void* pData, uint16_t wDataSize,
                            IServerUserItem* pIServerUserItem);
    bool OnSubFrameUserReady(const void* pData, uint16_t wDataSize,
                             IServerUserItem* pIServerUserItem);
    bool OnSubFrameUserChat(const void* pData, uint16_t wDataSize,
                            IServerUserItem* pIServerUserItem);

    // These statics are shared by all tables. The pointers and the chair count also have a member
    // per table, so ResetConfig can clear the shared values without changing what a table already
    // holds.
    static tagGameServiceAttrib* m_pGameServiceAttrib;
    static tagGameServiceOption* m_pGameServiceOption;
    static IGameServiceFrame* m_pIGameServiceFrame;
    static uint16_t m_wChairCount;
    static uint16_t m_wMinUserCount;
    // This table's room, taken at InitTableFrame.
    tagGameServiceAttrib* m_pTableAttrib = nullptr;
    tagGameServiceOption* m_pTableOption = nullptr;
    IGameServiceFrame* m_pTableServiceFrame = nullptr;
    uint16_t m_wTableChairCount = 0;

    uint16_t m_wTableID = INVALID_TABLE;
    int32_t m_lCellScore = 0;
    int64_t m_lRestrictScore = 0;
    int32_t m_lTableFee = 0;
    // Bits about the table itself, tested with masks. Keep it apart from m_cbGameStatus, which
    // holds one phase value at a time.
    uint16_t m_wTableStatus = 0;
    // Written by the game through SetGameStatus and read back by it to decide which messages,
    // timers and scenes fit the moment.
    uint8_t m_cbGameStatus = 0;
    uint8_t m_cbGameCount = 0;
    uint32_t m_dwGameStartTime = 0;
    uint8_t m_cbChairFlags[MAX_TABLE_CHAIR] = {};
    // GetSitUserCount returns this number without looking at m_pIUserItem, so whoever fills or
    // empties a chair has to adjust it in the same step. The same goes for m_wAndroidCount.
    uint16_t m_wUserCount = 0;
    uint16_t m_wAndroidCount = 0;
    // Indexed by chair, with null for an empty one, and parallel to m_cbChairFlags.
    IServerUserItem* m_pIUserItem[MAX_TABLE_CHAIR] = {};
    // A game such as CTableFrameSink answers for this interface and for m_pITableUserAction with
    // one and the same object. Its Release deletes that object, so it may be released through one
    // of the two pointers, not both.
    ITableFrameSink* m_pITableFrameSink = nullptr;
    ITableUserAction* m_pITableUserAction = nullptr;
};

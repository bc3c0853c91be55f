/*
 * Gives a table game what it acts with: seats and users, game status, timers, sending, score
 * writing and ending a game. The opposite direction is ITableFrameSink, through which the frame
 * reports starts, timers and messages to the game. Some calls name a user by chair and others by
 * pointer, and WriteUserScore offers both.
 */
#pragma once
// One table, as the table game sees it.

#include "Server/IServerUserItem.h"
#include "Server/ServiceRecords.h"

class ITableFrame : public IUnknownEx {
public:
    virtual bool IsNegativeForbidden() const = 0;
    virtual uint16_t GetTableID() = 0;
    virtual uint16_t GetChairCount() = 0;
    // Seconds since the game started.
    virtual uint32_t GetPlayTimeCount() = 0;
    virtual int32_t GetCellScore() const = 0;
    virtual uint16_t GetSitUserCount() const = 0;
    virtual uint16_t GetAndroidCount() const = 0;
    virtual IServerUserItem* EnumLookonUserItem(uint16_t wIndex) = 0;
    virtual IServerUserItem* GetServerUserItem(uint16_t wChairID) = 0;
    // A float holds 24 significant bits, so multiplying an int64_t score by it directly can lose
    // units: 16777217 is first rounded to 16777216. Convert to double before multiplying.
    virtual float GetUserIncomeMultiple(IServerUserItem* pIServerUserItem) = 0;
    virtual uint8_t GetGameStatus() = 0;
    virtual void SetGameStatus(uint8_t cbGameStatus) = 0;
    virtual tagGameServiceOption* GetGameServiceOption() = 0;
    // Timer ids 0 to 30.
    virtual bool SetGameTimer(uint32_t dwTimerID, uint32_t dwElapse, uint32_t dwRepeat,
                              uint32_t dwBindParameter) = 0;
    // Id 0 is an ordinary timer here, whereas IAndroidUserItem::KillGameTimer takes 0 to mean all
    // timers.
    virtual bool KillGameTimer(uint32_t dwTimerID) = 0;
    // Only a sub command is passed, unlike IGameServiceFrame::SendData, so the game does not
    // choose the main command.
    virtual bool SendUserData(IServerUserItem* pIServerUserItem, uint16_t wSubCmdID) = 0;
    virtual bool SendUserData(IServerUserItem* pIServerUserItem, uint16_t wSubCmdID,
                              const void* pData, uint16_t wDataSize) = 0;
    // Chair INVALID_CHAIR sends to every seated user.
    virtual bool SendTableData(uint16_t wChairID, uint16_t wSubCmdID) = 0;
    virtual bool SendTableData(uint16_t wChairID, uint16_t wSubCmdID, const void* pData,
                               uint16_t wDataSize) = 0;
    virtual bool SendLookonData(uint16_t wChairID, uint16_t wSubCmdID) = 0;
    virtual bool SendLookonData(uint16_t wChairID, uint16_t wSubCmdID, const void* pData,
                                uint16_t wDataSize) = 0;
    // One wDataSize serves both payloads, so pData and pData2 must each hold at least that many
    // bytes.
    virtual bool SendLookonDataEx(uint16_t wChairID, uint16_t wSubCmdID, const void* pData,
                                  const void* pData2, uint16_t wDataSize) = 0;
    // Null user: the whole table.
    virtual bool SendRoomMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                                 uint16_t wMessageType) = 0;
    virtual bool SendGameMessage(IServerUserItem* pIServerUserItem, const char* pszMessage,
                                 uint16_t wMessageType) = 0;
    virtual bool SendFlower(uint16_t wSendChairID, uint16_t wRecvChairID, uint32_t dwGiftID,
                            uint32_t dwCount, bool bToReceiverOnly) = 0;
    virtual bool DismissGame(const char* pszReason) = 0;
    virtual bool ConcludeGame(bool bKeepRunning) = 0;
    virtual bool ContinueGame(bool bStartEvent) = 0;
    virtual bool SendGameScene(IServerUserItem* pIServerUserItem, const void* pData,
                               uint16_t wDataSize) = 0;
    // Play time -1: measured from the game start.
    virtual bool WriteUserScore(uint16_t wChairID, int64_t lScore, int64_t lRevenue,
                                enScoreKind ScoreKind, int64_t lAmount, int32_t lPlayTimeCount) = 0;
    // A literal 0 as first argument makes the two overloads ambiguous, because it converts equally
    // well to uint16_t and to a null pointer. Pass chair 0 as a uint16_t variable.
    virtual bool WriteUserScore(IServerUserItem* pIServerUserItem, int64_t lScore, int64_t lRevenue,
                                enScoreKind ScoreKind, int64_t lAmount, int32_t lPlayTimeCount) = 0;
    // WriteUserScore takes revenue as a separate argument, so this result must be passed on to be
    // written with the score.
    virtual int64_t CalculateRevenue(uint16_t wChairID, int64_t lScore) = 0;
    virtual void UpdateGameTask(uint16_t wChairID, uint8_t cbTaskKind, uint32_t dwTaskID) = 0;
    virtual void ExportInformation(const char* pszString, bool bFlush) const = 0;
    // The hidden this pointer counts as argument 1, which makes pszFormat the third and the
    // variable arguments start at the fourth. Adding a parameter before the format means changing
    // both numbers in the attribute.
    virtual void ExportFormatInfo(bool bFlush, const char* pszFormat, ...) const
        __attribute__((format(printf, 3, 4))) = 0;
    // Neither array comes with a length, so caller and implementation must agree on how many
    // elements are used.
    virtual bool ModifyUserProp(IServerUserItem* pIServerUserItem, uint16_t wPropKind,
                                uint32_t* pdwValues, int64_t* plValues, int32_t lValue) const = 0;

protected:
    ~ITableFrame() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(ITableFrame, 0x47e8a0b2, 0xc619, 0x4d55, 0x8b, 0x71, 0x2e, 0x0d, 0x93,
                           0xf6, 0x1a, 0x05);

/*
 * Presents one user as flag queries, account and score figures, records behind pointers, and calls
 * that change his status, rule, gold and score. The room, table and user registry interfaces pass
 * this pointer type around to say which user they mean.
 */
#pragma once
// One user as the server keeps it.

#include "Server/IUnknownEx.h"
#include "Server/UserRecords.h"

class IServerUserItem : public IUnknownEx {
public:
    // None of the queries in this interface is const, so code that only reads a user still needs a
    // non-const pointer.
    virtual bool IsActive() = 0;
    virtual bool IsAndroidUser() = 0;
    virtual bool IsForceLeave() = 0;
    virtual bool IsMaster() = 0;
    virtual bool IsLookonMode() = 0;
    virtual bool IsLiveMode() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsOnTable() = 0;
    virtual bool IsFree() = 0;
    virtual bool IsReady() = 0;
    virtual bool IsRealPlaying() = 0;
    virtual bool IsVirtualPlaying() = 0;
    virtual bool IsOffline() = 0;
    virtual uint16_t GetUserIndex() = 0;
    virtual uint32_t GetClientIP() = 0;
    virtual const char* GetPassword() = 0;
    // The pointer is not const, so the type does not stop a caller from changing the rule without
    // going through SetUserRule.
    virtual tagUserRule* GetUserRule() = 0;
    virtual tagUserScore* GetUserScore() = 0;
    virtual tagServerUserData* GetUserData() = 0;
    virtual tagUserScore* GetUserBornScore() = 0;
    virtual uint32_t GetVersionCode() = 0;
    virtual uint32_t GetChannelCode() = 0;
    virtual const char* GetAccounts() = 0;
    virtual uint32_t GetUserID() = 0;
    virtual uint16_t GetTableID() = 0;
    virtual uint16_t GetChairID() = 0;
    virtual uint8_t GetUserStatus() = 0;
    virtual uint16_t GetUserWinRate() = 0;
    virtual uint16_t GetUserLostRate() = 0;
    virtual uint16_t GetUserDrawRate() = 0;
    virtual uint16_t GetUserFleeRate() = 0;
    virtual uint32_t GetPlayCount() = 0;
    virtual bool GetMasterRight(uint32_t dwRight) = 0;
    virtual int64_t GetScore(bool bWithExcess) = 0;
    virtual int64_t GetGold() = 0;
    virtual int64_t GetUserRevenue() = 0;
    virtual uint32_t GetPlayTimeCount() = 0;
    virtual uint32_t GetOnlineTimeCount() = 0;
    virtual bool SetUserRule(const tagUserRule& UserRule) = 0;
    // Works through a non-const reference, so the caller supplies the record; GetUserScore returns
    // a pointer instead.
    virtual bool GetUserScoreInfo(tagUserScore& ScoreModifyInfo) = 0;
    virtual bool WriteScore(const tagScoreInfo& ScoreInfo, uint32_t dwPlayTimeCount,
                            int64_t lAmount) = 0;
    // Table comes before chair and both are uint16_t, so the compiler does not notice when they
    // are swapped. The shorter overload has no way to name a new seat.
    virtual bool SetUserStatus(uint8_t cbUserStatus, uint16_t wTableID, uint16_t wChairID) = 0;
    virtual bool SetUserStatus(uint8_t cbUserStatus) = 0;
    virtual bool ModifyUserGold(int64_t lGold) = 0;
    virtual bool ModifyUserScore(int64_t lScore) = 0;
    virtual void SetAndroidUser(bool bAndroidUser) = 0;
    virtual int64_t GetLastScore() = 0;
    virtual void SetLastScore(int64_t lLastScore) = 0;

protected:
    ~IServerUserItem() = default;
};

ZEVAD_DECLARE_INTERFACE_ID(IServerUserItem, 0x2d5c3a71, 0x8e04, 0x4b6a, 0x91, 0x0c, 0x3f, 0x6e,
                           0x12, 0xab, 0x77, 0x01);

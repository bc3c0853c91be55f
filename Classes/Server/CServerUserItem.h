/*
 * Keeps a user's state in one object and serves it through the IServerUserItem interface. The
 * simple queries read m_UserData directly, so a change of status, table or chair there shows at
 * once in IsFree, IsReady or GetTableID. CServerUserManager fills the private fields when it
 * activates an item, then moves the same object between its lists without copying it. The room
 * records are static and shared by all items.
 */
#pragma once
// One user of the local room: public data, score at logon and changes since,
// status with table and chair, and accounting values. Items are owned and
// recycled by CServerUserManager.

#include <string>

#include "Server/IServerUserItem.h"
#include "Server/ServiceRecords.h"

class CServerUserItem : public IServerUserItem {
    // The manager writes the bind index, client address, robot flag and active flag directly; the
    // interface has no setters for most of these, so list membership and fields change together in
    // one place.
    friend class CServerUserManager;

public:
    CServerUserItem();
    // The manager recognises an item by its address, so a copy would be a stranger to it.
    CServerUserItem(const CServerUserItem&) = delete;
    CServerUserItem& operator=(const CServerUserItem&) = delete;

    void Release() override;
    void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) override;

    bool IsActive() override { return m_bActive; }
    bool IsAndroidUser() override { return m_bAndroidUser; }
    bool IsForceLeave() override { return m_UserData.cbUserStatus == USER_LEAVING; }
    bool IsMaster() override { return false; }
    bool IsLookonMode() override;
    bool IsLiveMode() override { return m_UserData.cbUserStatus == USER_LIVE; }
    bool IsPlaying() override;
    bool IsOnTable() override;
    bool IsFree() override { return m_UserData.cbUserStatus == USER_FREE; }
    bool IsReady() override { return m_UserData.cbUserStatus == USER_READY; }
    bool IsRealPlaying() override { return m_UserData.cbUserStatus == USER_PLAYING; }
    bool IsVirtualPlaying() override;
    bool IsOffline() override { return m_UserData.cbUserStatus == USER_DROPPED; }
    // INVALID_BIND_INDEX after RegOffLineUserItem. DeleteUserItem reads this value to decide which
    // list to search.
    uint16_t GetUserIndex() override { return m_wUserIndex; }
    uint32_t GetClientIP() override { return m_dwClientIP; }
    const char* GetPassword() override { return m_szPassword; }
    tagUserRule* GetUserRule() override { return &m_UserRule; }
    tagUserScore* GetUserScore() override { return &m_UserData.UserScoreInfo; }
    // Like the rule and score getters, this hands out a pointer into the item itself. Writing
    // through it changes the user in place, and after the item is recycled the same pointer shows
    // the next user's data.
    tagServerUserData* GetUserData() override { return &m_UserData; }
    tagUserScore* GetUserBornScore() override { return &m_ScoreBorn; }
    uint32_t GetVersionCode() override { return m_dwVersionCode; }
    uint32_t GetChannelCode() override { return m_dwChannelCode; }
    const char* GetAccounts() override { return m_UserData.szName; }
    uint32_t GetUserID() override { return m_UserData.dwUserID; }
    uint16_t GetTableID() override { return m_UserData.wTableID; }
    uint16_t GetChairID() override { return m_UserData.wChairID; }
    uint8_t GetUserStatus() override { return m_UserData.cbUserStatus; }
    uint16_t GetUserWinRate() override;
    uint16_t GetUserLostRate() override;
    uint16_t GetUserDrawRate() override;
    uint16_t GetUserFleeRate() override;
    uint32_t GetPlayCount() override;
    bool GetMasterRight(uint32_t dwRight) override;
    int64_t GetScore(bool bWithExcess) override;
    int64_t GetGold() override { return m_UserData.UserScoreInfo.lGold; }
    int64_t GetUserRevenue() override { return m_lRevenue; }
    uint32_t GetPlayTimeCount() override { return m_dwPlayTimeCount; }
    uint32_t GetOnlineTimeCount() override;
    bool SetUserRule(const tagUserRule& UserRule) override;
    bool GetUserScoreInfo(tagUserScore& ScoreModifyInfo) override;
    bool WriteScore(const tagScoreInfo& ScoreInfo, uint32_t dwPlayTimeCount,
                    int64_t lAmount) override;
    bool SetUserStatus(uint8_t cbUserStatus, uint16_t wTableID, uint16_t wChairID) override;
    bool SetUserStatus(uint8_t cbUserStatus) override;
    bool ModifyUserGold(int64_t lGold) override;
    bool ModifyUserScore(int64_t lScore) override;
    void SetAndroidUser(bool bAndroidUser) override { m_bAndroidUser = bAndroidUser; }
    int64_t GetLastScore() override { return m_lLastScore; }
    void SetLastScore(int64_t lLastScore) override { m_lLastScore = lLastScore; }

    virtual ~CServerUserItem() = default;

    int64_t GetBestScore() const { return m_lBestScore; }
    int32_t GetBestMultiple() const { return m_lBestMultiple; }
    uint32_t GetCardsToolCount() const { return m_dwCardsToolCount; }

    // Folds the held-back excess into the score and applies the room's score
    // limit again (nothing without a positive limit).
    void ApplyScoreLimit();

    // Room records, set when the service starts.
    static tagGameServiceAttrib* m_pGameServiceAttrib;
    // Plain pointers shared by every item: the records they point to must stay alive as long as an
    // item uses them.
    static tagGameServiceOption* m_pGameServiceOption;

    // The settings key the human player's score is written under by default (the user
    // manager may give a player another one, or none: then it is not written).
    static constexpr const char* kScoreSettingsKey = "UserScore";

private:
    // All fields zero, bind index none, logon time now.
    void ResetUserItem();
    uint16_t RateOf(int32_t lCount);
    static uint16_t ServiceType();
    static int64_t ScoreLimit();

    // True from ActiveUserItem until the item is recycled, so an off-line user still counts as
    // active.
    bool m_bActive = false;
    // The manager derives this from the bind index: index 0 gives false, any other index gives
    // true.
    bool m_bAndroidUser = false;
    int64_t m_lRevenue = 0;
    tagUserRule m_UserRule{};
    // Copied from the same record as m_UserData at activation, so the two scores start equal and
    // this one can serve as the baseline.
    tagUserScore m_ScoreBorn{};
    tagUserScore m_ScoreModify{};
    tagServerUserData m_UserData{};
    // Changed per user through SetScoreSettingsKey; an empty key turns the writing off.
    std::string m_strScoreKey = kScoreSettingsKey;
    int64_t m_lLastScore = 0;
    int64_t m_lBestScore = 0;
    int32_t m_lBestMultiple = 0;
    uint32_t m_dwReserved = 0;
    // Starts as "none" rather than 0, because 0 is a real index, the one that marks a user who is
    // not a robot.
    uint16_t m_wUserIndex = INVALID_BIND_INDEX;
    uint32_t m_dwClientIP = 0;
    int64_t m_tLogonTime = 0;
    uint32_t m_dwPlayTimeCount = 0;
    // GetPassword returns a pointer into this buffer, so the text lasts only as long as the item
    // belongs to this user.
    char m_szPassword[NAME_LEN] = {};
    uint32_t m_dwVersionCode = 0;
    uint32_t m_dwChannelCode = 0;
    uint32_t m_dwCardsToolCount = 0;
};

// The room's user side: logon, user commands, seats, gifts and props.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Network/RoomPacket.h"
#include "Server/CGameServiceFrame.h"

namespace {

// Added to the bind index to make an id for a user whose profile gives none: bind index 3 becomes
// id 103 and name "user103".
constexpr uint16_t kUserIDBase = 100;
constexpr uint8_t kSitKindLookon = 4;
constexpr uint8_t kSitKindSit = 5;
constexpr uint16_t kMessageTypeLeaveRefused = 2;
constexpr uint16_t kMessageTypeGiftFailed = 3;
constexpr uint16_t kBigTableChairs = 100;
// Tables with more chairs than this lose the mode and text of a user's rule in SUB_GR_USER_RULE.
constexpr uint16_t kRuleKeptChairs = 8;
// Span and offset together give robot scores from -9999 to 9999.
constexpr int32_t kRobotScoreSpan = 19998;
constexpr int32_t kRobotScoreLow = 9999;

// One buffer for the whole process, so all room objects share it. It is the fallback nickname when
// the store has none.
char g_szDefaultAccounts[NAME_LEN] = {};

// The low half of a socket id selects the bind: 0x00030005 gives 5. Different ids can share an
// index, so logon also compares the full id.
uint16_t BindIndexOf(const uint32_t dwSocketID) {
    return static_cast<uint16_t>(dwSocketID & 0xFFFF);
}

}  // namespace

void CGameServiceFrame::SetDefaultAccounts(const char* const pszAccounts) {
    CopyTextField(g_szDefaultAccounts, pszAccounts);
}

// Replaces the whole profile of this bind index. Logon reads it to build the user, so it must be
// set before that bind logs on. An id of 0 or an empty nickname falls back to the generated id or
// the stored name.
void CGameServiceFrame::SetBindProfile(const uint16_t wBindIndex, std::string strScoreKey,
                                       std::string strNickname, const uint32_t dwUserID) {
    m_BindProfiles[wBindIndex] =
        BindProfile{std::move(strScoreKey), std::move(strNickname), dwUserID};
}

// ---- Logon ----

void CGameServiceFrame::FillNewUserData(tagServerUserData& UserData, const uint16_t wBindIndex,
                                        const bool bAndroid) const {
    UserData = tagServerUserData{};
    // Robots keep this gender and the name below; for a player both are overwritten from the
    // profile and the store.
    UserData.cbGender = 2;
    UserData.dwUserID = kUserIDBase + wBindIndex;
    std::snprintf(UserData.szName, sizeof(UserData.szName), "user%u", UserData.dwUserID);

    int64_t lScore = 0;
    if (bAndroid) {
        // lrand48 yields 0 to 2147483647, so dRandom runs from 0 to 1 with both ends included. A
        // value of 0.25 gives 4999.5 - 9999 = -4999.5, which the cast cuts to -4999.
        const double dRandom = static_cast<double>(lrand48()) / 2147483647.0;
        lScore = static_cast<int64_t>(dRandom * kRobotScoreSpan - kRobotScoreLow);
    } else {
        const base::SettingsStore& store = base::SettingsStore::Shared();
        const auto profile = m_BindProfiles.find(wBindIndex);
        if (profile != m_BindProfiles.end() && profile->second.dwUserID != 0) {
            UserData.dwUserID = profile->second.dwUserID;
            std::snprintf(UserData.szName, sizeof(UserData.szName), "user%u", UserData.dwUserID);
        }
        // A profile decides alone: if it exists with an empty key, the score starts at 0 and the
        // shared player key is not tried.
        const std::string& strScoreKey =
            profile != m_BindProfiles.end() ? profile->second.strScoreKey : m_strPlayerScoreKey;
        // Names are tried in order: the profile's nickname, the stored nickname, the default
        // accounts, and last "kx" with the current time.
        const std::string strName =
            profile != m_BindProfiles.end() && !profile->second.strNickname.empty()
                ? profile->second.strNickname
                : store.GetString(kNicknameKey, g_szDefaultAccounts);
        if (strName.empty()) {
            std::snprintf(UserData.szName, sizeof(UserData.szName), "kx%ld",
                          static_cast<long>(base::Clock::UnixTime()));
        } else {
            CopyTextField(UserData.szName, strName.c_str());
        }
        const int64_t lStored = strScoreKey.empty() ? 0 : store.GetInt(strScoreKey, 0);
        lScore = std::clamp<int64_t>(lStored, -kMaxStoredScore, kMaxStoredScore);
        // Values from the store are bounded to what the records can hold.
        const int64_t lGender = store.GetInt(kGenderKey, 0);
        // Out-of-range settings become 0 instead of being cut to size. A stored face of 70000
        // would otherwise wrap to 4464 in 16 bits.
        UserData.cbGender = lGender >= 0 && lGender <= 2 ? static_cast<uint8_t>(lGender) : 0;
        const int64_t lFace = store.GetInt(kAvatarKey, 0);
        UserData.wFaceID = lFace >= 0 && lFace <= 0xFFFF ? static_cast<uint16_t>(lFace) : 0;
    }

    UserData.UserScoreInfo.lScore = lScore;
    UserData.UserScoreInfo.lTitlePoints = lScore;
    // A positive limit caps the playing score of robots and players alike; 0 or less means no cap.
    // With limit 5000 and score 8000, lScore is 5000, lExcessScore is 3000 and lTitlePoints keeps
    // 8000.
    const int64_t lLimit =
        m_pGameServiceOption != nullptr ? m_pGameServiceOption->lRestrictScore : 0;
    if (lLimit > 0 && lScore > lLimit) {
        UserData.UserScoreInfo.lScore = lLimit;
        UserData.lExcessScore = lScore - lLimit;
    }
    UserData.cbUserStatus = USER_FREE;
    UserData.wTableID = INVALID_TABLE;
    UserData.wChairID = INVALID_CHAIR;
    UserData.lCardsToolState = 0;
}

// Works before a table exists: the pointer is stored in either case and handed on at once only if
// there is a table.
void CGameServiceFrame::SetHandRecorder(IHandRecorder* const pRecorder) {
    m_pHandRecorder = pRecorder;
    if (m_pTableFrame != nullptr) m_pTableFrame->SetHandRecorder(pRecorder);
}

// Logs a user on to a bind in one of two ways: it takes over the item of a user kept offline, or
// builds new data and activates a new item. False means a wrong command, an unreadable record, an
// unsuitable bind or no item.
bool CGameServiceFrame::OnSocketMainLogon(const uint16_t wSubCmdID, const void* const pData,
                                          const uint16_t wDataSize, const uint32_t dwSocketID) {
    if (wSubCmdID != SUB_GR_LOGON_USERID) return false;
    CMD_GR_LogonByUserID logon{};
    if (!room::ReadLogon(pData, wDataSize, logon)) return false;

    const uint16_t wBindIndex = BindIndexOf(dwSocketID);
    tagBindParameter* const pBind = GetSocketBind(dwSocketID);
    // The full id must match because the index covers only its low 16 bits. A bind that already
    // has a user refuses a second logon.
    if (pBind == nullptr || pBind->dwSocketID != dwSocketID || pBind->pIServerUserItem != nullptr)
        return false;
    const bool bAndroid = IsAndroidSocket(dwSocketID);

    // Reconnection of a user kept through a running game.
    IServerUserItem* pUser =
        logon.dwUserID != 0 ? m_ServerUserManager.SearchOffLineUser(logon.dwUserID) : nullptr;
    // A returning user keeps the existing item with its seat and score, so FillNewUserData is not
    // run and the card counter count is not reset. The server info is sent before the table is
    // told, so that anything the table sends follows it.
    if (pUser != nullptr) {
        pBind->pIServerUserItem = pUser;
        m_ServerUserManager.ActiveOffLineUserItem(pUser, pBind->dwClientIP, wBindIndex);
        pUser->SetAndroidUser(bAndroid);
        m_ServerUserManager.SetVersionInfo(pUser, logon.dwVersionCode, logon.dwChannelCode);
        SendGameServerInfo(pUser, dwSocketID);
        if (m_pTableFrame != nullptr && pUser->GetTableID() == m_pTableFrame->GetTableID())
            m_pTableFrame->OnUserReConnect(pUser->GetChairID());
        return true;
    }

    tagServerUserData UserData{};
    FillNewUserData(UserData, wBindIndex, bAndroid);
    pUser = m_ServerUserManager.ActiveUserItem(UserData, pBind->dwClientIP, wBindIndex,
                                               logon.szPassword);
    if (pUser == nullptr) return false;
    // Only users bound through the robot table are robots.
    pUser->SetAndroidUser(bAndroid);
    // The bind is tied to the user only after activation succeeded; a failed logon leaves it
    // without a user.
    pBind->pIServerUserItem = pUser;
    m_ServerUserManager.SetVersionInfo(pUser, logon.dwVersionCode, logon.dwChannelCode);
    m_ServerUserManager.SetCardsToolInfo(pUser, 0);
    // The key must be chosen exactly as in FillNewUserData, or the score would be read under one
    // key and tied to another. Robots get no key.
    if (!bAndroid) {
        const auto profile = m_BindProfiles.find(wBindIndex);
        m_ServerUserManager.SetScoreSettingsKey(pUser, profile != m_BindProfiles.end()
                                                           ? profile->second.strScoreKey
                                                           : m_strPlayerScoreKey);
    }
    SendGameServerInfo(pUser, dwSocketID);
    SendUserItem(pUser, 0xFFFF);
    return true;
}

// ---- User commands ----

bool CGameServiceFrame::OnSocketMainUser(const uint16_t wSubCmdID, const void* const pData,
                                         const uint16_t wDataSize, const uint32_t dwSocketID) {
    // A socket without a logged-on user has no commands here.
    IServerUserItem* const pUser = GetSocketUser(dwSocketID);
    if (pUser == nullptr) return false;
    // Without game attributes the count is 0, so each request for a definite chair is refused
    // below; INVALID_CHAIR still passes.
    const uint16_t wChairCount =
        m_pGameServiceAttrib != nullptr ? m_pGameServiceAttrib->wChairCount : 0;
    const uint16_t wTableCount = m_pTableFrame != nullptr ? 1 : 0;

    switch (wSubCmdID) {
        case SUB_GR_USER_SIT_REQ:
        case SUB_GR_USER_LOOKON_REQ: {
            CMD_GR_UserSitReq request{};
            if (!room::ReadSitRequest(pData, wDataSize, request)) return false;
            // INVALID_TABLE passes as "no particular table"; UserSitDown then allots a seat for a
            // sit request and refuses a look-on request.
            if (request.wTableID != INVALID_TABLE &&
                (wTableCount == 0 || request.wTableID != m_wTableNumber))
                return false;
            if (request.wChairID != INVALID_CHAIR && request.wChairID >= wChairCount) return false;
            // In a room of exactly this size a seated user can't change chairs by a sit request.
            // He gets a message, and true marks the command as handled.
            if (wSubCmdID == SUB_GR_USER_SIT_REQ && wChairCount == kBigTableChairs &&
                pUser->GetTableID() != INVALID_TABLE) {
                SendSitFailedPacket(pUser, "您已经在游戏中了！");
                return true;
            }
            const uint8_t cbKind = wSubCmdID == SUB_GR_USER_SIT_REQ ? kSitKindSit : kSitKindLookon;
            return UserSitDown(pUser, cbKind, request.wTableID, request.wChairID,
                               request.szTablePass);
        }
        case SUB_GR_USER_AUTO_SIT_REQ:
            // With no table named, UserSitDown goes on to AllotUser once it has checked that the
            // user may leave his present seat.
            return UserSitDown(pUser, kSitKindSit, INVALID_TABLE, INVALID_CHAIR, nullptr);
        case SUB_GR_USER_STANDUP_REQ:
        case SUB_GR_USER_LEFT_GAME_REQ:
            return OnSubStandUp(pUser, wSubCmdID);
        case SUB_GR_USER_RULE: {
            CMD_GR_UserRule rule{};
            if (!room::ReadUserRule(pData, wDataSize, rule)) return false;
            // The copy below is bytewise and the assert compares only sizes, so the two records
            // must also keep the same field order.
            static_assert(sizeof(tagUserRule) == sizeof(CMD_GR_UserRule));
            tagUserRule UserRule{};
            std::memcpy(&UserRule, &rule, sizeof(UserRule));
            if (wChairCount > kRuleKeptChairs) {
                UserRule.cbRuleMode = 0;
                std::memset(UserRule.szRuleText, 0, sizeof(UserRule.szRuleText));
            }
            pUser->SetUserRule(UserRule);
            return true;
        }
        default:
            return false;
    }
}

// Standing up and leaving differ only during play: standing up is refused with a message, while
// leaving may keep the seat until the game ends. A user who isn't at this table needs nothing
// done, so the answer is still true.
bool CGameServiceFrame::OnSubStandUp(IServerUserItem* const pUser, const uint16_t wSubCmdID) {
    if (m_pTableFrame == nullptr || pUser->GetTableID() != m_pTableFrame->GetTableID()) return true;
    if (wSubCmdID == SUB_GR_USER_STANDUP_REQ && m_pTableFrame->IsUserPlaying(pUser)) {
        char szMessage[128];
        // Table ids count from 0 but are shown from 1, so table 0 appears as 1.
        std::snprintf(szMessage, sizeof(szMessage),
                      "您正在的 [ %d ] 号游戏桌游戏，暂时不能离开位置！", pUser->GetTableID() + 1);
        SendRoomMessage(pUser, szMessage, kMessageTypeLeaveRefused);
        return true;
    }
    const bool bKeepLeaving = m_pGameServiceOption != nullptr &&
                              (m_pGameServiceOption->dwRoomFlags & ROOM_FLAG_KEEP_LEAVING) != 0;
    if (bKeepLeaving && !m_pTableFrame->IsUserLeaveEnabled(pUser)) {
        // Read before the table is told, so that the new status names the seat held at the time of
        // the request.
        const uint16_t wTableID = pUser->GetTableID();
        const uint16_t wChairID = pUser->GetChairID();
        m_pTableFrame->OnUserOffLine(wChairID);
        // Leaving, not dropped: the table stands him up when the game ends.
        pUser->SetUserStatus(USER_LEAVING, wTableID, wChairID);
        SendUserStatus(pUser);
        return true;
    }
    // Reached when the table allows leaving, and also for a leave command during play if the room
    // lacks ROOM_FLAG_KEEP_LEAVING.
    m_pTableFrame->PerformStandUpAction(pUser, true);
    return true;
}

// ---- Seats ----

bool CGameServiceFrame::UserSitDown(IServerUserItem* const pUser, const uint8_t cbSitKind,
                                    const uint16_t wTableID, const uint16_t wChairID,
                                    const char* const pszPassword) {
    if (pUser == nullptr || m_pTableFrame == nullptr) return false;
    // Checked before any seat is touched, so a user bound to a running game keeps his chair
    // whichever seat he asks for.
    if (pUser->GetTableID() != INVALID_TABLE && !m_pTableFrame->IsUserLeaveEnabled(pUser)) {
        SendSitFailedPacket(pUser, "你正在游戏中，暂时不能离开位置！");
        return true;
    }
    // The requested chair and the password play no part when no table is named.
    if (cbSitKind == kSitKindSit && wTableID == INVALID_TABLE) return AllotUser(pUser);
    if (wTableID == INVALID_TABLE || wChairID == INVALID_CHAIR) return false;
    if (wTableID != m_pTableFrame->GetTableID()) return false;
    // The old chair must be freed before the new one is taken, as a user holds one seat at a time.
    // The result is that of the new chair alone.
    if (pUser->GetTableID() != INVALID_TABLE) m_pTableFrame->PerformStandUpAction(pUser, true);
    return m_pTableFrame->PerformSitDownAction(wChairID, pUser, pszPassword);
}

// Seats a user who named no table. With shared seats he gets a free chair or waits for one;
// otherwise he takes chair 0 and robots fill the chairs after it.
bool CGameServiceFrame::AllotUser(IServerUserItem* const pUser) {
    if (pUser == nullptr || m_pTableFrame == nullptr) return false;
    if (m_bSharedSeats) {
        if (pUser->GetTableID() != INVALID_TABLE) return true;
        const uint16_t wChairID = m_pTableFrame->GetNullChairID(false);
        if (wChairID == INVALID_CHAIR) return true;  // waits for a chair
        return m_pTableFrame->PerformSitDownAction(wChairID, pUser, nullptr);
    }
    // Chair 0 must be free for this user, so a table with anyone seated is dismissed first.
    if (m_pTableFrame->GetSitUserCount() > 0) m_pTableFrame->DismissGame(nullptr);
    m_pTableFrame->PerformSitDownAction(0, pUser, nullptr);

    for (uint16_t i = 0; i < m_AndroidUserManager.GetCreatedCount(); ++i) {
        // The same number picks the robot and its chair, starting at 1 because chair 0 is the
        // player's. With 5 robots and 3 chairs, robots 1 and 2 sit down and the loop stops at 3.
        const uint16_t wChairID = static_cast<uint16_t>(i + 1);
        if (wChairID >= m_pTableFrame->GetChairCount()) break;
        CAndroidUserItem* const pAndroid = m_AndroidUserManager.GetAndroidUserItem(wChairID);
        IServerUserItem* const pAndroidUser =
            pAndroid != nullptr ? pAndroid->GetMeUserItem() : nullptr;
        // A robot that isn't logged on, isn't active or already has a seat is passed over; its
        // chair stays empty, since no other robot is tried for it.
        if (pAndroidUser == nullptr || !pAndroidUser->IsActive() ||
            pAndroidUser->GetTableID() != INVALID_TABLE)
            continue;
        // Runs before the robot sits, so that whatever it writes to the user data is in place when
        // the table takes him.
        if (m_pISingleManager != nullptr)
            m_pISingleManager->RandAndroidInfo(pAndroidUser->GetUserData());
        m_pTableFrame->PerformSitDownAction(wChairID, pAndroidUser, nullptr);
    }
    return true;
}

// ---- Gifts and props ----

bool CGameServiceFrame::OnSocketMainPresent(const uint16_t wSubCmdID, const void* const pData,
                                            const uint16_t wDataSize, const uint32_t dwSocketID) {
    IServerUserItem* const pUser = GetSocketUser(dwSocketID);
    if (pUser == nullptr) return false;
    switch (wSubCmdID) {
        case SUB_GF_SEND_GIFT:
            return OnSubSendGift(pUser, pData, wDataSize);
        case SUB_GF_USE_PROP:
            return OnSubUseProp(pUser, pData, wDataSize);
        default:
            return false;
    }
}

// Tells the sender's table about a gift. False is kept for malformed requests; an absent receiver
// or a sender without a table still counts as handled.
bool CGameServiceFrame::OnSubSendGift(IServerUserItem* const pUser, const void* const pData,
                                      const uint16_t wDataSize) {
    CMD_GF_SendGift gift{};
    if (!room::ReadFixed(pData, wDataSize, gift)) return false;
    if ((gift.wGiftID != GIFT_EGG && gift.wGiftID != GIFT_FLOWER) || gift.wCount == 0) return false;

    // A user kept offline can still receive, so failure is reported only when both searches find
    // nobody.
    IServerUserItem* pReceiver = m_ServerUserManager.SearchOnLineUser(gift.dwRcvUserID);
    if (pReceiver == nullptr) pReceiver = m_ServerUserManager.SearchOffLineUser(gift.dwRcvUserID);
    if (pReceiver == nullptr) {
        uint32_t dwSocketID = 0;
        if (GetUserSocket(pUser, dwSocketID))
            SendGameMessage(dwSocketID, "对方已经离开，赠送失败！", kMessageTypeGiftFailed);
        return true;
    }
    const uint16_t wTableID = pUser->GetTableID();
    if (wTableID == INVALID_TABLE) return true;
    // The values follow the member order of the record: place, sender, receiver, gift, count.
    const CMD_GF_GiftNotify notify{gift.cbPlace, pUser->GetUserID(), pReceiver->GetUserID(),
                                   gift.wGiftID, gift.wCount};
    SendTableDataBatch(wTableID, MAIN_PRESENT, SUB_GF_SEND_GIFT, &notify, sizeof(notify));
    return true;
}

// Target 0 or the user's own id means himself. Another id may match nobody, so callers must check
// for null.
IServerUserItem* CGameServiceFrame::FindPropTarget(IServerUserItem* const pUser,
                                                   const uint32_t dwTargetUserID) {
    if (dwTargetUserID == 0 || dwTargetUserID == pUser->GetUserID()) return pUser;
    return m_ServerUserManager.SearchUser(dwTargetUserID);
}

bool CGameServiceFrame::IsUserPlayingAtTable(IServerUserItem* const pUser) {
    return pUser != nullptr && m_pTableFrame != nullptr &&
           pUser->GetTableID() == m_pTableFrame->GetTableID() &&
           m_pTableFrame->IsUserPlaying(pUser);
}

// The state is negative for active without an end, 0 for off, and otherwise the Unix time at which
// it ends. A state of 1000 is active at 999 and off at 1000.
bool CGameServiceFrame::IsCardsToolActive(IServerUserItem* const pUser) const {
    const int32_t lState = pUser->GetUserData()->lCardsToolState;
    return lState < 0 || (lState > 0 && base::Clock::UnixTime() < lState);
}

// Returns 0 when the prop can be used and 1 when it can't, the reverse of a bool. It only checks;
// OnUserUsedProp applies the prop.
uint8_t CGameServiceFrame::IsUsePropEnable(IServerUserItem* const pUser, const uint32_t dwPropID,
                                           const uint32_t dwCount, const uint32_t dwTargetUserID) {
    IServerUserItem* const pTarget = FindPropTarget(pUser, dwTargetUserID);
    if (pTarget == nullptr) return 1;
    const bool bGoldRoom = m_pGameServiceOption != nullptr &&
                           (m_pGameServiceOption->wServiceType & SERVICE_TYPE_GOLD) != 0;
    switch (dwPropID) {
        case PROP_STOP_LOSS:
            // There must be a loss to give back, and only gold rooms do so.
            return pTarget->GetLastScore() < 0 && bGoldRoom ? 0 : 1;
        case PROP_CARD_COUNTER:
            return IsUserPlayingAtTable(pUser) ? 0 : 1;
        default: {
            // Answers 0 although the table game can't be asked. OnUserUsedProp returns false in
            // the same case, so the client still gets a failure result.
            if (m_pTableFrame == nullptr || pTarget->GetTableID() != m_pTableFrame->GetTableID())
                return 0;
            ITableFrameSink* const pSink = m_pTableFrame->GetTableFrameSink();
            if (pSink == nullptr) return 0;
            return pSink->IsUsePropEnable(pTarget, dwPropID, dwCount, pUser) ? 0 : 1;
        }
    }
}

// Applies a prop and tests its conditions again. Stop-loss is settled here; the card counter sets
// its state and then, like other props, goes to the table game, whose answer is returned.
bool CGameServiceFrame::OnUserUsedProp(IServerUserItem* const pUser, const uint32_t dwPropID,
                                       const uint32_t dwCount, const uint32_t dwTargetUserID) {
    IServerUserItem* const pTarget = FindPropTarget(pUser, dwTargetUserID);
    if (pTarget == nullptr) return false;
    const bool bGoldRoom = m_pGameServiceOption != nullptr &&
                           (m_pGameServiceOption->wServiceType & SERVICE_TYPE_GOLD) != 0;
    if (dwPropID == PROP_STOP_LOSS) {
        const int64_t lLastScore = pTarget->GetLastScore();
        if (lLastScore >= 0 || !bGoldRoom) return false;
        // Negating the loss gives the refund: a last score of -300 adds 300. If the change fails,
        // the last score stays and the prop can be tried again.
        if (!pTarget->ModifyUserGold(-lLastScore)) return false;
        // The loss is refunded once.
        pTarget->SetLastScore(0);
        SendUserScore(pUser);
        return true;
    }
    if (dwPropID == PROP_CARD_COUNTER) {
        if (!IsUserPlayingAtTable(pTarget)) return false;
        // -1 switches the counter on without an end. A timed state that is still running is left
        // as it is.
        if (!IsCardsToolActive(pUser)) pUser->GetUserData()->lCardsToolState = -1;
    }
    if (m_pTableFrame == nullptr || pTarget->GetTableID() != m_pTableFrame->GetTableID())
        return false;
    ITableFrameSink* const pSink = m_pTableFrame->GetTableFrameSink();
    return pSink != nullptr && pSink->OnEventUsePropSuccessed(pTarget, dwPropID, dwCount, pUser);
}

// Checks, applies and then answers, in that order, and the target passed on is always the user
// himself. Refusals go back as result 1 with a true return; false is for malformed requests.
bool CGameServiceFrame::OnSubUseProp(IServerUserItem* const pUser, const void* const pData,
                                     const uint16_t wDataSize) {
    CMD_GF_UseProp prop{};
    if (!room::ReadFixed(pData, wDataSize, prop)) return false;
    if (prop.dwPropID == 0 || prop.dwCount == 0) return false;

    if (IsUsePropEnable(pUser, prop.dwPropID, prop.dwCount, 0) != 0) {
        SendUsePropResult(pUser, prop.dwPropID, prop.dwCount, 1);
        return true;
    }
    // A counter already running is only passed to the table game again: no result is sent and the
    // owned count stays. The test must come before OnUserUsedProp switches the state on.
    if (prop.dwPropID == PROP_CARD_COUNTER && IsCardsToolActive(pUser)) {
        OnUserUsedProp(pUser, prop.dwPropID, prop.dwCount, 0);
        return true;
    }
    if (!OnUserUsedProp(pUser, prop.dwPropID, prop.dwCount, 0)) {
        SendUsePropResult(pUser, prop.dwPropID, prop.dwCount, 1);
        return true;
    }
    SendUsePropResult(pUser, prop.dwPropID, prop.dwCount, 0);
    if (prop.dwPropID == PROP_CARD_COUNTER) {
        // Stops at 0 because the counts are unsigned: 5 owned less 2 leaves 3, while 1 less 2
        // would wrap to a huge number.
        const uint32_t dwOwned = m_ServerUserManager.GetCardsToolCount(pUser);
        m_ServerUserManager.SetCardsToolInfo(pUser,
                                             dwOwned > prop.dwCount ? dwOwned - prop.dwCount : 0);
    }
    return true;
}

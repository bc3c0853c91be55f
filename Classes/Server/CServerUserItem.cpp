/*
 * Holds one player's state on the server: status and seat, score and gold, game counts, and the
 * changes made to them. While m_bActive is false, game results, status changes and rules are
 * refused; ResetUserItem clears that flag with the rest. Score changes go both to the totals in
 * m_UserData and to m_ScoreModify, which GetUserScoreInfo hands out. Under a room limit the
 * player's coins are split between lScore and lExcessScore, so the full amount is their sum.
 */
#include "Server/CServerUserItem.h"

#include <cstdio>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"

namespace {

// Scores are added at the 64-bit limits instead of overflowing: a room's stakes can reach
// 2^62 in one hand.
void AddSaturated(int64_t& lValue, const int64_t lChange) {
    // On overflow the builtin stores the wrapped sum, which the next line replaces. A sum can only
    // overflow in the direction of the change, so its sign picks the limit.
    if (__builtin_add_overflow(lValue, lChange, &lValue))
        lValue = lChange < 0 ? INT64_MIN : INT64_MAX;
}

}  // namespace

// Shared by all items and possibly null: without options ServiceType and ScoreLimit give 0, and
// WriteScore uses a cell score of 1.
tagGameServiceAttrib* CServerUserItem::m_pGameServiceAttrib = nullptr;
tagGameServiceOption* CServerUserItem::m_pGameServiceOption = nullptr;

CServerUserItem::CServerUserItem() {
    ResetUserItem();
}

// The item must have been created with new, and no pointer to it may be used afterwards.
void CServerUserItem::Release() {
    delete this;
}

// The casts matter because the caller gets a bare void*, which must point at the interface asked
// for. The version argument is ignored.
void* CServerUserItem::QueryInterface(const _GUID& guid, const uint32_t) {
    if (guid == IID_IServerUserItem) return static_cast<IServerUserItem*>(this);
    if (guid == IID_IUnknownEx) return static_cast<IUnknownEx*>(this);
    return nullptr;
}

void CServerUserItem::ResetUserItem() {
    m_bActive = false;
    m_bAndroidUser = false;
    m_lRevenue = 0;
    m_UserRule = {};
    m_ScoreBorn = {};
    m_ScoreModify = {};
    m_UserData = {};
    m_lLastScore = 0;
    m_lBestScore = 0;
    m_lBestMultiple = 0;
    m_dwReserved = 0;
    m_wUserIndex = INVALID_BIND_INDEX;
    m_dwClientIP = 0;
    // Online time is counted from this moment, so a reset starts it again.
    m_tLogonTime = base::Clock::UnixTime();
    m_dwPlayTimeCount = 0;
    for (char& c : m_szPassword) c = '\0';
    m_dwVersionCode = 0;
    m_dwChannelCode = 0;
    m_dwCardsToolCount = 0;
    // Scores are saved under this key again after a reset; WriteScore saves nothing while the key
    // is empty.
    m_strScoreKey = kScoreSettingsKey;
}

uint16_t CServerUserItem::ServiceType() {
    return m_pGameServiceOption == nullptr ? 0 : m_pGameServiceOption->wServiceType;
}

int64_t CServerUserItem::ScoreLimit() {
    return m_pGameServiceOption == nullptr ? 0 : m_pGameServiceOption->lRestrictScore;
}

bool CServerUserItem::IsLookonMode() {
    return m_UserData.cbUserStatus == USER_WATCHING || m_UserData.cbUserStatus == USER_LIVE;
}

// A dropped or leaving player still counts as playing; IsVirtualPlaying picks out just those two.
bool CServerUserItem::IsPlaying() {
    const uint8_t s = m_UserData.cbUserStatus;
    return s == USER_PLAYING || s == USER_DROPPED || s == USER_LEAVING;
}

bool CServerUserItem::IsVirtualPlaying() {
    return m_UserData.cbUserStatus == USER_DROPPED || m_UserData.cbUserStatus == USER_LEAVING;
}

bool CServerUserItem::IsOnTable() {
    return m_UserData.wTableID != INVALID_TABLE && m_UserData.wChairID != INVALID_CHAIR;
}

// Gives a share of all games in hundredths of a percent: 1 win in 3 games gives 10000 / 3 = 3333.
// The sum and product are 64-bit so that large counts do not overflow, and no games gives 0.
uint16_t CServerUserItem::RateOf(const int32_t lCount) {
    const tagUserScore& s = m_UserData.UserScoreInfo;
    const int64_t lTotal =
        static_cast<int64_t>(s.lWinCount) + s.lLostCount + s.lDrawCount + s.lFleeCount;
    if (lTotal <= 0 || lCount <= 0) return 0;
    const int64_t lRate = static_cast<int64_t>(lCount) * 10000 / lTotal;
    return static_cast<uint16_t>(lRate > 10000 ? 10000 : lRate);
}

uint16_t CServerUserItem::GetUserWinRate() {
    return RateOf(m_UserData.UserScoreInfo.lWinCount);
}
uint16_t CServerUserItem::GetUserLostRate() {
    return RateOf(m_UserData.UserScoreInfo.lLostCount);
}
uint16_t CServerUserItem::GetUserDrawRate() {
    return RateOf(m_UserData.UserScoreInfo.lDrawCount);
}
uint16_t CServerUserItem::GetUserFleeRate() {
    return RateOf(m_UserData.UserScoreInfo.lFleeCount);
}

// Fled games are left out here, though RateOf includes them in its total.
uint32_t CServerUserItem::GetPlayCount() {
    const tagUserScore& s = m_UserData.UserScoreInfo;
    const int64_t lCount = static_cast<int64_t>(s.lWinCount) + s.lLostCount + s.lDrawCount;
    return lCount <= 0 ? 0 : static_cast<uint32_t>(lCount);
}

bool CServerUserItem::GetMasterRight(const uint32_t) {
    return false;
}

int64_t CServerUserItem::GetScore(const bool bWithExcess) {
    const int64_t lScore = m_UserData.UserScoreInfo.lScore;
    return bWithExcess ? lScore + m_UserData.lExcessScore : lScore;
}

// Gives 0 if the clock was set back to before the logon time.
uint32_t CServerUserItem::GetOnlineTimeCount() {
    const int64_t lSeconds = base::Clock::UnixTime() - m_tLogonTime;
    return lSeconds <= 0 ? 0 : static_cast<uint32_t>(lSeconds);
}

bool CServerUserItem::SetUserRule(const tagUserRule& UserRule) {
    if (m_bActive) m_UserRule = UserRule;
    return m_bActive;
}

bool CServerUserItem::GetUserScoreInfo(tagUserScore& ScoreModifyInfo) {
    if (m_bActive) ScoreModifyInfo = m_ScoreModify;
    return m_bActive;
}

// Joins the two parts before splitting them again, so their sum is unchanged. With a limit of
// 1000, a score of 900 and an excess of 300 become 1000 and 200. A limit of 0 or less leaves both
// as they are.
void CServerUserItem::ApplyScoreLimit() {
    const int64_t lLimit = ScoreLimit();
    if (lLimit <= 0) return;
    int64_t& lScore = m_UserData.UserScoreInfo.lScore;
    lScore += m_UserData.lExcessScore;
    m_UserData.lExcessScore = 0;
    if (lScore > lLimit) {
        m_UserData.lExcessScore = lScore - lLimit;
        lScore = lLimit;
    }
}

// Books one result: counts, score, best values, play time and title points, then the save. A
// failed save is logged but still returns true, since the totals have already changed.
bool CServerUserItem::WriteScore(const tagScoreInfo& ScoreInfo, const uint32_t dwPlayTimeCount,
                                 const int64_t lAmount) {
    if (!m_bActive) return false;
    tagUserScore& score = m_UserData.UserScoreInfo;
    const enScoreKind kind = ScoreInfo.ScoreKind;
    switch (kind) {
        case SCORE_KIND_WIN:
            ++score.lWinCount;
            ++m_ScoreModify.lWinCount;
            m_lLastScore = ScoreInfo.lScore;
            break;
        case SCORE_KIND_LOST:
            ++score.lLostCount;
            ++m_ScoreModify.lLostCount;
            m_lLastScore = ScoreInfo.lScore;
            break;
        case SCORE_KIND_DRAW:
            ++score.lDrawCount;
            ++m_ScoreModify.lDrawCount;
            m_lLastScore = ScoreInfo.lScore;
            break;
        case SCORE_KIND_FLEE:
            ++score.lFleeCount;
            ++m_ScoreModify.lFleeCount;
            // The last score shows 0 after fleeing, while the score change itself is still booked
            // below.
            m_lLastScore = 0;
            break;
        default:
            break;
    }

    AddSaturated(m_lRevenue, ScoreInfo.lRevenue);
    AddSaturated(m_ScoreModify.lScore, ScoreInfo.lScore);
    AddSaturated(score.lScore, ScoreInfo.lScore);
    if (ScoreInfo.lScore > m_lBestScore) m_lBestScore = ScoreInfo.lScore;

    const int64_t lCellScore =
        m_pGameServiceOption != nullptr && m_pGameServiceOption->lCellScore > 0
            ? m_pGameServiceOption->lCellScore
            : 1;
    // An amount of 1250 at a cell score of 100 gives 12. The best value starts at 0, so a loss
    // never replaces it.
    const int64_t lMultiple = lAmount / lCellScore;
    if (lMultiple > m_lBestMultiple) {
        m_lBestMultiple = lMultiple > INT32_MAX ? INT32_MAX : static_cast<int32_t>(lMultiple);
    }

    // Service and present bookings add neither play time nor title points. A member whose term is
    // still running keeps title points on a loss but still gains them on a win.
    if (kind != SCORE_KIND_SERVICE && kind != SCORE_KIND_PRESENT) {
        m_dwPlayTimeCount += dwPlayTimeCount;
        const bool bMemberShield = lAmount <= 0 && m_UserData.cbMemberOrder != 0 &&
                                   base::Clock::UnixTime() < m_UserData.dwMemberOverDate;
        if (!bMemberShield) {
            AddSaturated(score.lTitlePoints, lAmount);
            AddSaturated(m_ScoreModify.lTitlePoints, lAmount);
        }
    }

    if (ScoreInfo.lScore != 0 && !m_bAndroidUser && !m_strScoreKey.empty()) {
        // The player's coins, with the part held back above the room limit.
        char szScore[32];
        std::snprintf(szScore, sizeof(szScore), "%lld",
                      static_cast<long long>(score.lScore + m_UserData.lExcessScore));
        base::SettingsStore& store = base::SettingsStore::Shared();
        store.SetString(m_strScoreKey, szScore);
        if (!store.Flush()) {
            // Kept in memory for the next save; said once per reason.
            const std::string strError = store.LastError();
            base::Log::Once("score-save:" + strError, base::LogLevel::Error,
                            "the player's score could not be saved: " + strError);
        }
    }
    return true;
}

// False means either an inactive item or nothing to change; true means the status or seat really
// changed.
bool CServerUserItem::SetUserStatus(const uint8_t cbUserStatus, const uint16_t wTableID,
                                    const uint16_t wChairID) {
    if (!m_bActive) return false;
    if (m_UserData.cbUserStatus == cbUserStatus && m_UserData.wTableID == wTableID &&
        m_UserData.wChairID == wChairID)
        return false;
    m_UserData.wTableID = wTableID;
    m_UserData.wChairID = wChairID;
    m_UserData.cbUserStatus = cbUserStatus;
    return true;
}

bool CServerUserItem::SetUserStatus(const uint8_t cbUserStatus) {
    if (!m_bActive || m_UserData.cbUserStatus == cbUserStatus) return false;
    m_UserData.cbUserStatus = cbUserStatus;
    return true;
}

// In gold and revenue rooms a deduction may not take the full amount below zero. With a score of
// 1000 and an excess of 200, -1100 is accepted and -1300 refused, before anything is changed.
bool CServerUserItem::ModifyUserScore(const int64_t lScore) {
    if (lScore == 0) return false;
    int64_t& lCurrent = m_UserData.UserScoreInfo.lScore;
    const uint16_t wServiceType = ServiceType();
    if (lScore < 0 && (wServiceType & (SERVICE_TYPE_GOLD | SERVICE_TYPE_REVENUE)) != 0 &&
        lCurrent + m_UserData.lExcessScore + lScore < 0)
        return false;
    lCurrent = lCurrent + m_UserData.lExcessScore + lScore;
    // Must be cleared before ApplyScoreLimit, which adds the excess again and would otherwise
    // count it twice.
    m_UserData.lExcessScore = 0;
    m_ScoreModify.lScore += lScore;
    ApplyScoreLimit();
    // In gold rooms score and gold move together, here and in ModifyUserGold.
    if ((wServiceType & SERVICE_TYPE_GOLD) != 0) {
        m_ScoreModify.lGold += lScore;
        m_UserData.UserScoreInfo.lGold += lScore;
    }
    return true;
}

bool CServerUserItem::ModifyUserGold(const int64_t lGold) {
    if (lGold == 0) return false;
    tagUserScore& score = m_UserData.UserScoreInfo;
    // Refused before any field changes, so a failed call leaves score and gold as they were.
    if (score.lGold + lGold < 0) return false;
    score.lGold += lGold;
    m_ScoreModify.lGold += lGold;
    if ((ServiceType() & SERVICE_TYPE_GOLD) != 0) {
        m_ScoreModify.lScore += lGold;
        score.lScore = score.lScore + lGold + m_UserData.lExcessScore;
        m_UserData.lExcessScore = 0;
        ApplyScoreLimit();
    }
    return true;
}

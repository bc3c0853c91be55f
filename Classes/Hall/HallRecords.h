#pragma once
// The records the hall data store keeps, filled from web answers. Texts are
// UTF-8 and bounded when read from an answer; times are seconds since the epoch.

#include <cstdint>
#include <string>
#include <vector>

// Props whose count is the number of whole hours left instead of a quantity.
constexpr int kPropCardCounterTimed = 601;
constexpr int kPropStopLossTimed = 602;
inline bool IsTimedProp(const int nPropID) {
    return nPropID == kPropCardCounterTimed || nPropID == kPropStopLossTimed;
}

struct tagPropCell {
    int nPropID = 0;
    int nCount = 0;
    bool operator==(const tagPropCell&) const = default;
};

// The signed-in account, from the login answer.
struct UserAccountInfo {
    std::string strUserID;
    std::string strNickName;
    std::string strAccount;
    std::string strPassword;  // lower-case MD5 hex digest; never logged
    std::string strMemberOverDate;
    std::string strScore;  // gold
    std::string strExperience;
    std::string strLevel;
    std::string strDiamond;
    std::string strSpinTicket;
    std::string strProtectID;
    int nFaceID = 0;
    int nGender = 0;
    int nMemberOrder = 0;
    int nLoginFlag = 0;
    int nCustomFaceVer = 0;
};

// The player's profile, from "get_selfinfo" (and the gift-bag flag).
struct UserHallInfo {
    std::string strNickName;
    std::string strLevel;
    std::string strArea;
    std::string strPraise;
    std::string strPlane;
    std::string strSportsCar;
    std::string strYacht;
    std::string strMobilePhone;
    std::string strEmail;
    std::string strDiamond;
    std::string strScore;
    std::string strTotalCount;
    std::string strWeekPlayCount;
    std::string strMaxWinScore;
    std::string strMaxMultiple;
    int nGender = 0;
    int nFaceID = 0;
    int nCustomFaceVer = 0;
    int nMemberOrder = 0;
    int nGiftBagFlag = 0;
    double dWinning = 0;  // win rate
};

// a + b, held at the ends of the 64-bit range: an answer's huge count never
// wraps a treasure around.
inline int64_t SaturatingAdd(const int64_t a, const int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

struct TreasureInfo {
    int64_t lDiamond = 0;
    int64_t lGold = 0;
    int64_t lCostTicket = 0;
    int64_t lColorEgg = 0;
    int64_t lSpinTicket = 0;
};

struct SignInfo {
    int nSignCount = 0;
    bool bSignedToday = false;
};

struct GameRoomInfo {
    int nGameKind = 0;  // "nolaizi"
    int nIndex = 0;     // position in the list
    std::string strName;
    int nOnlines = 0;
    int nMinScore = 0;  // "scorelimit"
    int nMaxScore = 0;  // 0 or less: no maximum
    int nBaseScore = 0;
};

struct ArenaRoomInfo {
    int nID = 0;
    int nOnlines = 0;
    int nType = 0;
    int nRoomType = 0;
    int nKind = 0;
    int nMinScore = 0;
    int nMaxScore = 0;
    int nBaseScore = 0;
    bool bGameKind = false;  // "nolaizi"
    std::string strName;
};

// The running match and the last finished one.
struct ArenaState {
    std::string strMatchName;
    int nScore = 0;
    int nPlayCount = 0;
    int nStamina = 0;
    int nMatchID = 0;
    int nLeftTime = 0;  // seconds
};
struct ArenaResult {
    int nMatchID = 0;
    int nScore = 0;
    int nMaxScore = 0;
    int nPlayCount = 0;
};

struct MailItemInfo {
    int nID = 0;
    int nSenderID = 0;  // 0: a system mail
    std::string strCaption;
    std::string strContent;
    bool bIsRead = false;
    std::string strAttach;  // empty: no attachment
    int nSendDate = 0;
    int nOverDate = 0;
    bool bAttachTaken = false;
};

// A timed notice of the scrolling banner.
struct NoticeInfo {
    std::string strText;
    int64_t lStartTime = 0;
    int64_t lEndTime = 0;  // 0: no end
    int nRepeat = 0;
    int nSpaceTime = 0;  // seconds between two showings
    int nShown = 0;
};

struct ActivityWindow {
    int nID = 0;
    int64_t lStart = 0;
    int64_t lEnd = 0;
};

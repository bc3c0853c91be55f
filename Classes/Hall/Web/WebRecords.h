#pragma once
// What the web answers carry for the screens, as the readers (WebAnswers.h)
// hand it over. Records the hall data store keeps are in Hall/HallRecords.h.

#include <cstdint>
#include <string>
#include <vector>

#include "Hall/HallRecords.h"

// Bounds applied to every answer before use.
namespace WebLimits {
constexpr size_t kMaxBodyBytes = 1u << 20;  // a larger answer is refused
constexpr size_t kMaxTextBytes = 1024;      // one text field
constexpr size_t kMaxLongTextBytes = 8192;  // mail content, notices
constexpr size_t kMaxListItems = 200;       // rows of any list
constexpr size_t kMaxPropCells = 64;        // members of a prop object
constexpr size_t kMaxRooms = 32;
constexpr int kMaxPropCount = 1'000'000'000;
}  // namespace WebLimits

struct UpdateAnswer {
    int nResult = 0;  // 0: no update; negative: forced
    std::string strUrl;
};

struct LoginAnswer {
    UserAccountInfo account;
    std::vector<ActivityWindow> activities;
    bool bHasAvatarUrl = false;
    std::string strAvatarUrl;
};

// A room server address ("get_server_ip", "quick_start_game", "continue_match").
struct ServerAddressAnswer {
    std::string strIP;
    std::string strPort;
    int nMinScore = 0;
    int nMaxScore = 0;
    int nRoomType = 0;
    int nServerType = 0;
    int nGameKind = 0;
    int nRelief = 0;
    int nLeftTime = 0;
    int nReliefCount = 0;
    int nMaxReliefCount = 0;
};

struct JoinMatchAnswer {
    ServerAddressAnswer address;  // "scorelimit" as the minimum, "type" as the server type
    int nStamina = 0;
    int nMatchID = 0;
    int nMatchLeftTime = 0;
    int nErrorCode = 0;  // 1, 2, 3
    bool bDialog = false;
    std::string strInfo;  // the message when "info" is a text
};

// Friend details ("get_userinfo").
struct UserInfoAnswer {
    std::string strNickName;
    int nFaceID = 0;
    int nGender = 0;
    std::string strLevel;
    std::string strArea;
    std::string strPraise;
    std::string strPlane;
    std::string strSportsCar;
    std::string strYacht;
    std::string strExperience;
    std::string strLoveliness;
    int nMemberOrder = 0;
    std::string strScore;
    std::string strTotalCount;
    std::string strWeekPlayCount;
    std::string strMaxMultiple;
    int nCustomFaceVer = 0;
};

struct DiamondBuyAnswer {
    int nPropID = 0;
    int nCount = 0;
    int64_t lPrice = 0;
    std::vector<tagPropCell> bag;  // props that came with it
};

struct NoteEntry {
    std::string strDate;
    std::string strNote;
    int nType = 0;
    int nParam1 = 0;
};
struct NoteAnswer {
    std::vector<NoteEntry> notes;
    int nMaxNotice = 0;
    int nMaxBroadcast = 0;
    std::vector<NoticeInfo> notices;
    std::vector<std::string> broadcasts;
    std::vector<std::string> myBroadcasts;
};

struct UsePropAnswer {
    int nPropID = 0;
    int nUsed = 0;
    std::vector<tagPropCell> added;
    std::string strInfo;
};

struct TableUserAnswer {
    std::string strArea;
    int64_t lLoveliness = 0;
};

struct VipAnswer {
    int nMemberOrder = 0;
    std::string strMemberOverDate;
};

struct SignInAnswer {
    int nSignCount = 0;
    int nGold = 0;
    int nPropID = 0;
    int nPropCount = 0;
};

struct SpinRecord {
    std::string strTime;
    std::string strNickName;
    std::string strPrize;
};
struct SpinRecordAnswer {
    std::vector<SpinRecord> grandPrix;
    int nUndelivered = 0;  // "baoquan"
    std::vector<SpinRecord> records;
};
struct SpinPrize {
    int nID = 0;  // the wheel's sector
    int nPropID = 0;
    int nCount = 0;
    std::string strName;
};
struct SpinDrawAnswer {
    int64_t lPrice = 0;
    int nTicketsUsed = 0;
    int nGuide = 0;
    std::vector<SpinPrize> prizes;
};

struct TaskItemInfo {
    int nTimes = 0;
    int nTaskType = 0;
    int nTaskID = 0;
    int nProgress = 0;  // "EndCount"
    int nTarget = 0;    // "Repeat"
    int nCreateDate = 0;
    int nOverDate = 0;
    std::string strName;
    std::string strDescription;
    std::string strAward;
};
struct RefreshTaskAnswer {
    int64_t lPrice = 0;
    TaskItemInfo task;
};
struct TaskPrizeAnswer {
    TaskItemInfo newTask;
    std::vector<tagPropCell> prize;
    std::string strInfo;
};

struct RankReward {
    int nPropID = 0;
    int nCount = 0;
};
struct RankItemInfo {
    std::string strRank;
    std::string strNumber;
    std::string strUserID;
    std::string strName;
    std::string strFaceID;
    std::string strCustomFaceVer;
    std::string strGender;
    std::vector<RankReward> rewards;  // up to three, a prop id below 1 skipped
};
struct ArenaPrizeRecord {
    std::string strDate;
    std::string strPrize;
    std::string strStatus;
};
struct RankListAnswer {
    std::string strRunning;
    int nMyRank = 0;  // 0: not ranked
    int nMyNumber = 0;
    std::vector<RankItemInfo> entries;
    std::vector<ArenaPrizeRecord> history;
};

struct NotificationConfigEntry {
    std::string strCode;
    int nValue = 0;
};

struct ServerTimeAnswer {
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    int nHour = 0;
    int nMinute = 0;
    int nSecond = 0;
};

struct ExchangeAnswer {
    int nID = 0;
    int nStore = 0;
    std::string strInfo;
};

struct ExchangePropInfo {
    int nID = 0;
    int nPropID = 0;
    int nPropNum = 0;
    std::string strDescription;
    int nNeedID = 0;
    int nNeedNum = 0;
    int nStore = 0;
    int nStatus = 0;
    int nType = 0;
};
struct ExchangeRecardInfo {
    std::string strGood;
    std::string strNum;
    std::string strNeed;
    std::string strTime;
    std::string strStatus;
};

struct MailStateAnswer {
    int nMailID = 0;
    int nState = 0;  // 1 read, 2 deleted, 3 attachment taken
};
struct MailAttachAnswer {
    int nMailID = 0;
    std::vector<tagPropCell> props;
};

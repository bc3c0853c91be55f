/*
 * Converts parsed web answers into the plain records the screens use. A reader first picks the
 * object that holds its fields, either the answer's root or a member such as "info", and then
 * pulls each field through the WebRead helpers with a default and, where needed, a limit. An
 * absent object is replaced by a shared empty one, so field reads need no null checks. Lists go
 * through ReadList or a similar bounded loop. Readers keep no state between calls and return their
 * records by value, so they can be called in any order.
 */
#include "Hall/Web/WebAnswers.h"

#include <algorithm>

#include "Global/JUtility.h"
#include "Hall/Web/WebRead.h"

namespace WebAnswers {
namespace {

using rapidjson::Value;
using WebRead::Array;
using WebRead::Bool;
using WebRead::Double;
using WebRead::Int;
using WebRead::Int64;
using WebRead::Object;
using WebRead::Text;

// One static object serves all callers, because ObjectOr returns a reference and a local value
// would be gone by the time it is read.
const Value& Empty() {
    static const Value empty(rapidjson::kObjectType);
    return empty;
}

// The member when it is an object, else an empty object (every read gives its default).
const Value& ObjectOr(const Value& parent, const char* const key) {
    // The reference points into the answer's document or to the static empty object, so it must
    // not be kept longer than the answer.
    const Value* const value = Object(parent, key);
    return value != nullptr ? *value : Empty();
}

// On a refusal "info" is usually a message text, not an object; the fields then read from the
// empty object and take their defaults.
const Value& Info(const WebAnswer& answer) {
    return ObjectOr(answer.root(), "info");
}

// Calls `read` for each object of the array member, up to the list limit.
template <typename T, typename Read>
std::vector<T> ReadList(const Value& parent, const char* const key, Read read,
                        const size_t limit = WebLimits::kMaxListItems) {
    std::vector<T> items;
    const Value* const list = Array(parent, key);
    if (list == nullptr) return items;
    // The announced size is capped before reserving, so a huge array cannot claim more memory than
    // the limit allows.
    items.reserve(std::min<size_t>(list->Size(), limit));
    for (const Value& item : list->GetArray()) {
        // The limit counts the items kept, not the elements visited. With a limit of 2, the array
        // [7, {a}, {b}, {c}] skips the 7, keeps a and b, and stops at c.
        if (items.size() == limit) break;
        if (item.IsObject()) items.push_back(read(item));
    }
    return items;
}

// Besides raising negatives to 0 this also caps the value at kMaxPropCount, so it suits counts but
// not scores or prices, which may be larger.
int NonNegative(const int value) {
    return std::clamp(value, 0, WebLimits::kMaxPropCount);
}

// Progress comes from "EndCount" and the target from "Repeat", so the keys do not match the field
// names. An empty object gives a task with ID 0, which is what callers get when the answer holds
// no task.
TaskItemInfo ReadTask(const Value& item) {
    TaskItemInfo task;
    task.nTimes = Int(item, "TaskTimes");
    task.nTaskType = Int(item, "TaskType");
    task.nTaskID = Int(item, "TaskID");
    task.nProgress = Int(item, "EndCount");
    task.nTarget = Int(item, "Repeat");
    task.nCreateDate = Int(item, "CreateDate");
    task.nOverDate = Int(item, "OverDate");
    task.strName = Text(item, "Name");
    task.strDescription = Text(item, "Description");
    task.strAward = Text(item, "Award");
    return task;
}

// Filled by position, so the order here must follow the member order of SpinRecord; all three are
// texts and a swap would still compile.
SpinRecord ReadSpinRecord(const Value& item) {
    return {Text(item, "time"), Text(item, "nickname"), Text(item, "prize")};
}

SpinPrize ReadSpinPrize(const Value& item) {
    return {Int(item, "id"), Int(item, "prop"), NonNegative(Int(item, "num")), Text(item, "name")};
}

// The address fields shared by the room-server answers.
void ReadAddress(const Value& info, ServerAddressAnswer& address) {
    address.strIP = Text(info, "ip", 15);
    address.strPort = Text(info, "port", 7);
    address.nMaxScore = Int(info, "maxscore");
    address.nRoomType = Int(info, "roomtype");
    address.nGameKind = Int(info, "nolaizi");
    // Relief and remaining time are raised to 0 when negative but have no upper cap; the two
    // relief counters are passed on as read.
    address.nRelief = std::max(0, Int(info, "relief"));
    address.nLeftTime = std::max(0, Int(info, "lefttime"));
    address.nReliefCount = Int(info, "ReliefCount");
    address.nMaxReliefCount = Int(info, "MaxReliefCount");
}

}  // namespace

// Returns the number in "result" itself, where succeeded() would reduce it to yes or no, so
// different non-zero codes stay distinguishable for the caller.
UpdateAnswer readUpdate(const WebAnswer& answer) {
    return {Int(answer.root(), "result"), Text(answer.root(), "url", WebLimits::kMaxTextBytes)};
}

// The match is exact and case-sensitive; these are the four actions whose answers readLogin
// understands.
bool isLoginAction(const std::string& action) {
    return action == "reg" || action == "login" || action == "autologin" || action == "sdk_login";
}

// The account fields come from "info", while "active" and "avatarUrl" are read beside it at the
// root. Score, level, diamonds and tickets are kept as texts, so their digits are not forced into
// an integer type here.
LoginAnswer readLogin(const WebAnswer& answer) {
    LoginAnswer login;
    const Value& info = Info(answer);
    UserAccountInfo& account = login.account;
    account.strUserID = Text(info, "UserID", 15);
    account.strNickName = Text(info, "NickName", 63);
    account.strAccount = Text(info, "Accounts", 32);
    account.strPassword = Text(info, "Password", 32);
    account.strMemberOverDate = Text(info, "MemberOverDate", 31);
    account.strScore = Text(info, "Score", 31);
    account.strExperience = Text(info, "Experience", 31);
    account.strLevel = Text(info, "Level", 31);
    account.strDiamond = Text(info, "Diamond", 31);
    account.strSpinTicket = Text(info, "SpinTicket", 31);
    account.strProtectID = Text(info, "ProtectID", 63);
    account.nFaceID = Int(info, "FaceID");
    account.nGender = Int(info, "Gender");
    account.nMemberOrder = Int(info, "MemberOrder");
    account.nLoginFlag = Int(info, "LoginFlag");
    account.nCustomFaceVer = Int(info, "CustomFaceVer");
    login.activities = ReadList<ActivityWindow>(answer.root(), "active", [](const Value& item) {
        return ActivityWindow{Int(item, "id"), Int64(item, "start"), Int64(item, "end")};
    });
    const Value* const url = WebRead::Member(answer.root(), "avatarUrl");
    // The flag records that a scalar "avatarUrl" was sent, separately from its content: an empty
    // text still sets it, while null, an object, an array or a missing key leaves it false.
    login.bHasAvatarUrl = url != nullptr && !url->IsObject() && !url->IsArray() && !url->IsNull();
    if (login.bHasAvatarUrl) login.strAvatarUrl = WebRead::TextOf(*url);
    return login;
}

// Rooms keep the order in which the answer lists them, and each gets its place in that order as
// its index.
std::vector<GameRoomInfo> readServers(const WebAnswer& answer) {
    std::vector<GameRoomInfo> rooms = ReadList<GameRoomInfo>(
        answer.root(), "info",
        [](const Value& item) {
            GameRoomInfo room;
            room.nGameKind = Int(item, "nolaizi");
            room.strName = Text(item, "name");
            room.nOnlines = Int(item, "onlines");
            room.nMinScore = Int(item, "scorelimit");
            room.nMaxScore = Int(item, "maxscore");
            room.nBaseScore = Int(item, "score");
            return room;
        },
        WebLimits::kMaxRooms);
    // Numbered after the list is built, so the index is the position in the returned vector. If
    // the second of three elements is not an object, the third becomes room 1 and there is no gap.
    for (size_t i = 0; i < rooms.size(); ++i) rooms[i].nIndex = static_cast<int>(i);
    return rooms;
}

// Like readServers, but the rooms carry an ID from the answer instead of an index assigned here.
std::vector<ArenaRoomInfo> readMatchList(const WebAnswer& answer) {
    return ReadList<ArenaRoomInfo>(
        answer.root(), "info",
        [](const Value& item) {
            ArenaRoomInfo room;
            room.nID = Int(item, "id");
            room.nOnlines = Int(item, "onlines");
            room.nType = Int(item, "type");
            room.nRoomType = Int(item, "roomtype");
            room.nKind = Int(item, "kind");
            room.nMinScore = Int(item, "scorelimit");
            room.nMaxScore = Int(item, "maxscore");
            room.nBaseScore = Int(item, "score");
            // The same key is kept as a number in readServers; here any non-zero value becomes
            // true.
            room.bGameKind = Int(item, "nolaizi") != 0;
            room.strName = Text(item, "name");
            return room;
        },
        WebLimits::kMaxRooms);
}

// The minimum score and the server type are read outside ReadAddress because readJoinMatch finds
// them under other keys.
ServerAddressAnswer readServerAddress(const WebAnswer& answer) {
    const Value& info = Info(answer);
    ServerAddressAnswer address;
    ReadAddress(info, address);
    address.nMinScore = Int(info, "minscore");
    address.nServerType = Int(info, "servertype");
    return address;
}

// Combines two objects: "add" describes the room, "info" holds the address to connect to and the
// match data. Error code and dialog flag sit at the root.
JoinMatchAnswer readJoinMatch(const WebAnswer& answer) {
    JoinMatchAnswer join;
    const Value& add = ObjectOr(answer.root(), "add");
    const Value& info = Info(answer);
    ReadAddress(add, join.address);
    join.address.nMinScore = Int(add, "scorelimit");
    join.address.nServerType = Int(add, "type");
    // ReadAddress has already filled both fields from "add"; these lines must come after it so
    // that the values in "info" win.
    join.address.strIP = Text(info, "ip", 15);
    join.address.strPort = Text(info, "port", 7);
    join.nStamina = Int(info, "MatchStamina");
    join.nMatchID = Int(info, "matchid");
    join.nMatchLeftTime = std::max(0, Int(info, "MatchLeftTime"));
    join.nErrorCode = Int(answer.root(), "errorcode");
    // Without a "dialog" key the presence test gives false before Bool is called with true as its
    // third argument.
    join.bDialog =
        WebRead::Member(answer.root(), "dialog") != nullptr && Bool(answer.root(), "dialog", true);
    // Filled only when "info" is a message; when it is the object read above, this text is empty.
    join.strInfo = answer.info();
    return join;
}

// Only the remaining time is held at 0 or above; the score is passed on as read and may be
// negative.
ArenaState readRunningMatch(const WebAnswer& answer) {
    const Value& info = Info(answer);
    ArenaState state;
    state.strMatchName = Text(info, "name", 127);
    state.nScore = Int(info, "Score");
    state.nLeftTime = std::max(0, Int(info, "LeftTime"));
    state.nMatchID = Int(info, "MatchID");
    state.nPlayCount = Int(info, "PlayCount");
    state.nStamina = Int(info, "Stamina");
    return state;
}

// Filled by position with four integers, so a changed member order in ArenaResult would silently
// swap values.
ArenaResult readFinishMatch(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {Int(info, "MatchID"), Int(info, "Score"), Int(info, "MaxScore"),
            Int(info, "PlayCount")};
}

// Numbers that are only shown, such as scores and play counts, stay texts. The nickname has its
// own limit of 63, as in the other readers of "NickName"; texts without an explicit limit use the
// default of WebRead::Text.
UserHallInfo readSelfInfo(const WebAnswer& answer) {
    const Value& info = Info(answer);
    UserHallInfo hall;
    hall.strNickName = Text(info, "NickName", 63);
    hall.nGender = Int(info, "Gender");
    hall.nFaceID = Int(info, "FaceID");
    hall.strLevel = Text(info, "Level");
    hall.strArea = Text(info, "Area");
    hall.strPraise = Text(info, "Praise");
    hall.strPlane = Text(info, "Plane");
    hall.strSportsCar = Text(info, "SportsCar");
    hall.strYacht = Text(info, "Yacht");
    hall.nMemberOrder = Int(info, "MemberOrder");
    hall.strMobilePhone = Text(info, "MobilePhone");
    hall.strEmail = Text(info, "Email");
    hall.strDiamond = Text(info, "Diamond");
    hall.strScore = Text(info, "Score");
    hall.strTotalCount = Text(info, "TotalCount");
    hall.strWeekPlayCount = Text(info, "WeekPlayCount");
    hall.strMaxWinScore = Text(info, "MaxWinScore");
    hall.strMaxMultiple = Text(info, "MaxMultiple");
    hall.dWinning = Double(info, "Winning");
    hall.nCustomFaceVer = Int(info, "CustomFaceVer");
    return hall;
}

// Overlaps with readSelfInfo but adds experience and loveliness and leaves out phone, email,
// diamonds, the largest win and the winning rate. A key shared by both must be changed in both.
UserInfoAnswer readUserInfo(const WebAnswer& answer) {
    const Value& info = Info(answer);
    UserInfoAnswer user;
    user.strNickName = Text(info, "NickName", 63);
    user.nFaceID = Int(info, "FaceID");
    user.nGender = Int(info, "Gender");
    user.strLevel = Text(info, "Level");
    user.strArea = Text(info, "Area");
    user.strPraise = Text(info, "Praise");
    user.strPlane = Text(info, "Plane");
    user.strSportsCar = Text(info, "SportsCar");
    user.strYacht = Text(info, "Yacht");
    user.strExperience = Text(info, "Experience");
    user.strLoveliness = Text(info, "Loveliness");
    user.nMemberOrder = Int(info, "MemberOrder");
    user.strScore = Text(info, "Score");
    user.strTotalCount = Text(info, "TotalCount");
    user.strWeekPlayCount = Text(info, "WeekPlayCount");
    user.strMaxMultiple = Text(info, "MaxMultiple");
    user.nCustomFaceVer = Int(info, "CustomFaceVer");
    return user;
}

// Gives 0 when "info" is not an object or has no "UserAvatarID".
int readChangeAvatar(const WebAnswer& answer) {
    return Int(Info(answer), "UserAvatarID");
}

// Balances are read as 64 bits because they can exceed an int, and they are not clamped, so a
// negative value reaches the caller.
TreasureInfo readTreasure(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {Int64(info, "Diamond"), Int64(info, "Gold"), Int64(info, "CostTicket"),
            Int64(info, "ColorEgg"), Int64(info, "SpinTicket")};
}

VipAnswer readVipInfo(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {Int(info, "MemberOrder"), Text(info, "MemberOverDate", 31)};
}

// "signin" is a number and "signed" a flag; the two keys differ by only a few letters.
SignInfo readSignInfo(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {std::max(0, Int(info, "signin")), Bool(info, "signed")};
}

// The key is spelled "SignIn" here but "signin" in readSignInfo. Gold goes through the same cap as
// the prop count, so an amount above kMaxPropCount is reduced to it.
SignInAnswer readSignIn(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {std::max(0, Int(info, "SignIn")), NonNegative(Int(info, "Gold")), Int(info, "PropID"),
            NonNegative(Int(info, "PropCount"))};
}

int readGiftBagFlag(const WebAnswer& answer) {
    return Int(answer.root(), "Flag");
}

// The members of "info" are the data: each name is a prop id and each value a count or, for a
// timed prop, an end date. `now` must be in seconds and on the same clock as those dates.
std::vector<tagPropCell> readPropCount(const WebAnswer& answer, const int64_t now) {
    std::vector<tagPropCell> cells;
    const Value* const info = Object(answer.root(), "info");
    if (info == nullptr) return cells;
    for (auto it = info->MemberBegin(); it != info->MemberEnd(); ++it) {
        // Only cells that were kept count towards the limit, so skipped ids and zero counts use up
        // no room.
        if (cells.size() == WebLimits::kMaxPropCells) break;
        const int id = WebRead::PropID(it->name);
        // A name that yields no positive id is skipped and the rest of the bag is still read.
        if (id <= 0) continue;
        int count = 0;
        if (IsTimedProp(id)) {
            // An end date: whole hours left, none once it has passed.
            const int64_t end = it->value.IsString()
                                    ? JUtility::getDate(WebRead::TextOf(it->value, 32))
                                    : JUtility::getInt64FromJson(it->value, -1);
            // Division rounds down: 7500 seconds left give 2 hours, and 3599 give 0. The
            // comparison comes first so that a past date gives 0, not a negative number.
            const int64_t hours = end > now ? (end - now) / 3600 : 0;
            // The cap is applied while the value is still 64 bits wide; casting first could
            // overflow int for a far end date.
            count = static_cast<int>(std::min<int64_t>(hours, WebLimits::kMaxPropCount));
        } else {
            count = NonNegative(JUtility::getIntFromJson(it->value, 0));
        }
        // Props with nothing left are dropped, which includes a timed prop in its last hour.
        if (count > 0) cells.push_back({id, count});
    }
    return cells;
}

// The used prop and its count are at the root; what the use brought in is a separate object,
// "add", of prop cells.
UsePropAnswer readUseProp(const WebAnswer& answer) {
    UsePropAnswer use;
    use.nPropID = Int(answer.root(), "id");
    use.nUsed = NonNegative(Int(answer.root(), "num"));
    use.added = WebRead::PropCells(Object(answer.root(), "add"));
    use.strInfo = answer.info();
    return use;
}

// Here "info" is the number itself, not an object, so it is read from the root.
int readDiscardProp(const WebAnswer& answer) {
    return Int(answer.root(), "info");
}

// The price is only kept from going below 0, while the count is also capped; "bag" lists further
// props and is read from inside "info".
DiamondBuyAnswer readDiamondBuy(const WebAnswer& answer) {
    const Value& info = Info(answer);
    DiamondBuyAnswer buy;
    buy.nPropID = Int(info, "prop");
    buy.nCount = NonNegative(Int(info, "num"));
    buy.lPrice = std::max<int64_t>(0, Int64(info, "price"));
    buy.bag = WebRead::PropCells(Object(info, "bag"));
    return buy;
}

// The key lets other answers reuse this: readTaskPrize passes "prize" and readMailAttach passes
// "info".
std::vector<tagPropCell> readPropObject(const WebAnswer& answer, const char* const key) {
    return WebRead::PropCells(Object(answer.root(), key));
}

// Returns three cells in the order 295, 296, 297 even when counts are missing. Unlike
// readPropCount it keeps zeros, so an answer without "info" gives {295, 0}, {296, 0}, {297, 0}.
std::vector<tagPropCell> readTimesCards(const WebAnswer& answer) {
    std::vector<tagPropCell> cards;
    const Value& info = Info(answer);
    for (const int id : {295, 296, 297}) {
        const std::string name = std::to_string(id);
        cards.push_back({id, NonNegative(Int(info, name.c_str()))});
    }
    return cards;
}

// Loveliness is a 64-bit number here, whereas readUserInfo keeps it as a text.
TableUserAnswer readTableUser(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {Text(info, "area"), Int64(info, "Loveliness")};
}

// Gathers four independent lists from the root; one that is missing stays empty and does not
// affect the others.
NoteAnswer readNote(const WebAnswer& answer) {
    const Value& root = answer.root();
    NoteAnswer note;
    note.notes = ReadList<NoteEntry>(root, "info", [](const Value& item) {
        return NoteEntry{Text(item, "Date", 64), Text(item, "Note", WebLimits::kMaxLongTextBytes),
                         Int(item, "Type"), Int(item, "Param1")};
    });
    note.nMaxNotice = Int(root, "maxnotice");
    note.nMaxBroadcast = Int(root, "maxbroadcast");
    note.notices = ReadList<NoticeInfo>(root, "notice", [](const Value& item) {
        NoticeInfo notice;
        notice.strText = Text(item, "Info", WebLimits::kMaxLongTextBytes);
        notice.lStartTime = Int64(item, "StartTime");
        notice.lEndTime = Int64(item, "EndTime");
        notice.nRepeat = Int(item, "Repeat");
        notice.nSpaceTime = std::max(0, Int(item, "SpaceTime"));
        return notice;
    });
    for (const char* const key : {"broadcast", "mybroadcast"}) {
        // The first letter tells the two keys apart: "broadcast" starts with b, "mybroadcast" with
        // m. Another key added to the loop needs a different test.
        std::vector<std::string>& texts = key[0] == 'b' ? note.broadcasts : note.myBroadcasts;
        if (const Value* const list = Array(root, key)) {
            for (const Value& item : list->GetArray()) {
                if (texts.size() == WebLimits::kMaxListItems) break;
                std::string text = WebRead::TextOf(item, WebLimits::kMaxLongTextBytes);
                // Empty texts are left out and do not count towards the limit checked above.
                if (!text.empty()) texts.push_back(std::move(text));
            }
        }
    }
    return note;
}

// Accepts "info" as an array or as a single value, so the caller can loop over the result either
// way. A missing "info" or an empty text gives an empty list.
std::vector<std::string> readTexts(const WebAnswer& answer) {
    std::vector<std::string> texts;
    const Value* const info = WebRead::Member(answer.root(), "info");
    if (info == nullptr) return texts;
    if (info->IsArray()) {
        for (const Value& item : info->GetArray()) {
            if (texts.size() == WebLimits::kMaxListItems) break;
            std::string text = WebRead::TextOf(item, WebLimits::kMaxLongTextBytes);
            if (!text.empty()) texts.push_back(std::move(text));
        }
    } else {
        std::string text = WebRead::TextOf(*info, WebLimits::kMaxLongTextBytes);
        if (!text.empty()) texts.push_back(std::move(text));
    }
    return texts;
}

// Both lists share the row format of ReadSpinRecord; the undelivered count is a separate root
// number, raised to 0 if negative.
SpinRecordAnswer readSpinRecord(const WebAnswer& answer) {
    SpinRecordAnswer records;
    records.grandPrix = ReadList<SpinRecord>(answer.root(), "grandprix", ReadSpinRecord);
    records.nUndelivered = std::max(0, Int(answer.root(), "baoquan"));
    records.records = ReadList<SpinRecord>(answer.root(), "info", ReadSpinRecord);
    return records;
}

SpinDrawAnswer readSpinDraw(const WebAnswer& answer) {
    const Value& root = answer.root();
    SpinDrawAnswer draw;
    draw.lPrice = std::max<int64_t>(0, Int64(root, "price"));
    draw.nTicketsUsed = NonNegative(Int(root, "ticket"));
    draw.nGuide = Int(root, "guide");
    // "info" may be one prize object or an array of them; both end up in the same vector, so the
    // caller need not know which form was sent.
    if (const Value* const single = Object(root, "info")) {
        draw.prizes.push_back(ReadSpinPrize(*single));
    } else {
        draw.prizes = ReadList<SpinPrize>(root, "info", ReadSpinPrize);
    }
    return draw;
}

std::vector<TaskItemInfo> readTasks(const WebAnswer& answer) {
    return ReadList<TaskItemInfo>(answer.root(), "info", ReadTask);
}

// When "info" is not an object the task has all its defaults, so a task ID of 0 shows that no new
// task came.
RefreshTaskAnswer readRefreshTask(const WebAnswer& answer) {
    return {std::max<int64_t>(0, Int64(answer.root(), "price")), ReadTask(Info(answer))};
}

// Here "info" serves as the message, while the prize and the follow-up task have their own root
// keys.
TaskPrizeAnswer readTaskPrize(const WebAnswer& answer) {
    TaskPrizeAnswer prize;
    prize.newTask = ReadTask(ObjectOr(answer.root(), "newtask"));
    prize.prize = readPropObject(answer, "prize");
    prize.strInfo = answer.info();
    return prize;
}

RankListAnswer readRankList(const WebAnswer& answer) {
    const Value& root = answer.root();
    RankListAnswer list;
    list.strRunning = Text(root, "running", 16);
    const Value& mine = ObjectOr(root, "myrank");
    // Rank 0 stands for an absent "myrank" as well as for a missing or negative rank; the number
    // beside it is not clamped.
    list.nMyRank = std::max(0, Int(mine, "Rank"));
    list.nMyNumber = Int(mine, "Number");
    list.entries = ReadList<RankItemInfo>(root, "info", [](const Value& item) {
        RankItemInfo entry;
        // Entry fields stay texts, even the rank, user ID and face, so a caller that needs numbers
        // must convert them.
        entry.strRank = Text(item, "Rank", 16);
        entry.strNumber = Text(item, "Number", 32);
        entry.strUserID = Text(item, "UserID", 16);
        entry.strName = Text(item, "Name", 63);
        entry.strFaceID = Text(item, "FaceID", 16);
        entry.strCustomFaceVer = Text(item, "CustomFaceVer", 16);
        entry.strGender = Text(item, "Gender", 16);
        static constexpr const char* kRewards[3][2] = {
            {"Prop1", "Num1"}, {"Prop2", "Num2"}, {"Prop3", "Num3"}};
        for (const auto& reward : kRewards) {
            const int id = Int(item, reward[0]);
            // An unused reward slot has no positive prop id and is skipped. With Prop1 = 5, Num1 =
            // 2 and Prop2 = 0, only {5, 2} is stored. A valid id with count 0 is kept.
            if (id >= 1) entry.rewards.push_back({id, NonNegative(Int(item, reward[1]))});
        }
        return entry;
    });
    list.history = ReadList<ArenaPrizeRecord>(root, "history", [](const Value& item) {
        return ArenaPrizeRecord{Text(item, "InTime", 64), Text(item, "PropInfo"),
                                Text(item, "Status", 64)};
    });
    return list;
}

// Entries are returned in the order sent, and repeated codes are not merged.
std::vector<NotificationConfigEntry> readNotificationConfig(const WebAnswer& answer) {
    return ReadList<NotificationConfigEntry>(answer.root(), "info", [](const Value& item) {
        return NotificationConfigEntry{Text(item, "Code", 64), Int(item, "Value")};
    });
}

// Filled by position with six integers; a missing part reads as 0 and no range is checked here, so
// the caller must handle an all-zero time.
ServerTimeAnswer readServerTime(const WebAnswer& answer) {
    const Value& info = Info(answer);
    return {Int(info, "Y"), Int(info, "m"), Int(info, "d"),
            Int(info, "H"), Int(info, "i"), Int(info, "s")};
}

// The stock is only raised to 0 here, whereas readExchangeList also caps it, so very large stocks
// can differ between the two.
ExchangeAnswer readExchange(const WebAnswer& answer) {
    return {Int(answer.root(), "id"), std::max(0, Int(answer.root(), "store")), answer.info()};
}

// Each offer pairs what is given (PropID, PropNum) with what it costs (NeedID, NeedNum); both
// amounts and the stock are capped, while ids, status and type pass through as read.
std::vector<ExchangePropInfo> readExchangeList(const WebAnswer& answer) {
    return ReadList<ExchangePropInfo>(answer.root(), "info", [](const Value& item) {
        ExchangePropInfo offer;
        offer.nID = Int(item, "ID");
        offer.nPropID = Int(item, "PropID");
        offer.nPropNum = NonNegative(Int(item, "PropNum"));
        offer.strDescription = Text(item, "Description");
        offer.nNeedID = Int(item, "NeedID");
        offer.nNeedNum = NonNegative(Int(item, "NeedNum"));
        offer.nStore = NonNegative(Int(item, "Store"));
        offer.nStatus = Int(item, "Status");
        offer.nType = Int(item, "Type");
        return offer;
    });
}

// All five fields are texts filled by position, including the amount, so the order must match
// ExchangeRecardInfo.
std::vector<ExchangeRecardInfo> readExchangeRecords(const WebAnswer& answer) {
    return ReadList<ExchangeRecardInfo>(answer.root(), "info", [](const Value& item) {
        return ExchangeRecardInfo{Text(item, "good"), Text(item, "num", 32), Text(item, "Need"),
                                  Text(item, "time", 64), Text(item, "status", 64)};
    });
}

std::vector<MailItemInfo> readMails(const WebAnswer& answer) {
    return ReadList<MailItemInfo>(answer.root(), "info", [](const Value& item) {
        MailItemInfo mail;
        mail.nID = Int(item, "ID");
        mail.nSenderID = Int(item, "SenderID");
        mail.strCaption = Text(item, "Caption");
        // The mail body gets the long text limit; caption and attachment use the default one.
        mail.strContent = Text(item, "Content", WebLimits::kMaxLongTextBytes);
        mail.bIsRead = Int(item, "IsRead") != 0;
        mail.strAttach = Text(item, "Attach");
        mail.nSendDate = Int(item, "SendDate");
        mail.nOverDate = Int(item, "OverDate");
        return mail;
    });
}

// Both values come from the root, so this works whatever form "info" has.
MailStateAnswer readMailState(const WebAnswer& answer) {
    return {Int(answer.root(), "emailid"), Int(answer.root(), "etype")};
}

// The mail ID is at the root, while "info" is an object of prop id to count, read as in a gift
// bag.
MailAttachAnswer readMailAttach(const WebAnswer& answer) {
    return {Int(answer.root(), "emailid"), readPropObject(answer, "info")};
}

}  // namespace WebAnswers

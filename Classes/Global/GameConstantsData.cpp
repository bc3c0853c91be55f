/*
 * Loads the configuration tables, one file each, and answers lookups over them, falling back to a
 * small compiled-in prop list for names and icons. A load runs from the table to its file name, to
 * the text and to ConfigParser; the table is emptied first, so rows of an earlier load never
 * survive a failed one. The by-id and by-action lookups hand out copies, so callers may keep them
 * across a reload. The web service's time and free-draw answers take a second path: they are
 * parsed, checked, stored, and only then passed on to the host through Notification.
 */
#include "Global/GameConstantsData.h"

#include <algorithm>
#include <ctime>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Global/ConfigParser.h"
#include "Global/Notification.h"

namespace {

// The texts are string literals, so a row owns nothing and its pointers stay valid for the whole
// process.
struct BuiltInProp {
    int nID;
    const char* pszName;
    const char* pszIcon;  // "" when the prop has no picture of its own
};

// Props the web service names by id (rewards, attachments) that need not be in
// the catalogue: 3 gold, 4 diamonds, 260 phone-credit vouchers, 261 colour eggs,
// 264 treasure tickets.
constexpr BuiltInProp kBuiltInProps[] = {
    {1, "经验", ""},
    {3, "金币", "propIcon/sprGoodsIcon02.png"},
    {4, "钻石", "propIcon/sprGoodsIcon07.png"},
    {5, "魅力", ""},
    {6, "训练币", ""},
    {138, "鸡蛋", ""},
    {169, "鲜花", ""},
    {260, "话费券", "propIcon/sprGoodsIcon18.png"},
    {261, "彩蛋", "res/Activity/activity/menuIcon3.png"},
    {264, "宝券", "res/Hall/rank/baoIcon.png"},
    {550, "跑车", ""},
    {551, "游艇", ""},
    {552, "飞机", ""},
};

// A linear scan; the result points into the constant table and so never expires, and is null for
// an id without a row.
const BuiltInProp* FindBuiltIn(const int id) {
    for (const auto& prop : kBuiltInProps)
        if (prop.nID == id) return &prop;
    return nullptr;
}

// The first match wins when an id occurs twice. It is returned by value, so it outlives a later
// clearTable.
std::optional<ShopPropInfo> FindById(const std::vector<ShopPropInfo>& list, const int id) {
    for (const auto& item : list)
        if (item.nID == id) return item;
    return std::nullopt;
}

// The result points into the list and dies when that list is cleared or refilled, which is why the
// public lookups copy it before returning.
const ShopPropInfo* FindByAction(const std::vector<ShopPropInfo>& list, const std::string& action) {
    for (const auto& item : list)
        if (item.strAction == action) return &item;
    return nullptr;
}

// Turns the borrowed pointer of FindByAction into an owned value, with null becoming an empty
// optional.
std::optional<ShopPropInfo> Copy(const ShopPropInfo* const item) {
    if (item == nullptr) return std::nullopt;
    return *item;
}

}  // namespace

// Built on the first call and never deleted, so no destructor runs at exit and the pointer stays
// good in late shutdown code.
GameConstantsData* GameConstantsData::getInstance() {
    static GameConstantsData* const instance = new GameConstantsData();  // kept for the process
    return instance;
}

void GameConstantsData::initConstatnsData() {
    constexpr Table kOrder[] = {Table::BagProps,      Table::ShopProps, Table::SignRewards,
                                Table::ExchangeIcons, Table::GameBuy,   Table::LobbyBuy,
                                Table::PayLimits,     Table::Activities};
    // The results are ignored on purpose of the loop's rule that tables are independent: a file
    // that fails leaves the remaining ones to load.
    for (const Table table : kOrder) loadTable(table);
}

const char* GameConstantsData::tableFile(const Table table) {
    switch (table) {
        case Table::BagProps:
            return "res/xml/bagProp.json";
        case Table::ShopProps:
            return "res/xml/shopProp.xml";
        case Table::SignRewards:
            return "res/xml/signProp.xml";
        case Table::ExchangeIcons:
            return "res/xml/exchangeProp.xml";
        case Table::GameBuy:
            return "res/xml/gameBuy.xml";
        case Table::LobbyBuy:
            return "res/xml/lobbyBuy.xml";
        case Table::PayLimits:
            return "res/xml/maxCanPay.xml";
        case Table::Activities:
            return "res/xml/Config_activity.json";
    }
    // Reached only with a value outside the enumerators, such as a cast integer.
    return "";
}

// The search-path check comes before the read so that an absent file is logged as a warning and a
// file that exists but can't be read as an error. All failures return false with the table already
// emptied.
bool GameConstantsData::loadTable(const Table table) {
    clearTable(table);
    const char* const name = tableFile(table);
    if (base::FileUtils::FullPath(name).empty()) {
        base::Log::Warn("configuration file %s not found; its table stays empty", name);
        return false;
    }
    std::string text;
    // The limit is 1 << 20, that is 1,048,576 bytes.
    if (!base::FileUtils::ReadText(name, text, kMaxFileBytes)) {
        base::Log::Error(
            "configuration file %s is unreadable or larger than %zu bytes; its "
            "table stays empty",
            name, kMaxFileBytes);
        return false;
    }
    return loadTableFromText(table, text, name);
}

bool GameConstantsData::loadTableFromText(const Table table, const std::string_view text,
                                          const std::string& source) {
    // Repeated here because this method can be called directly with a text; after loadTable the
    // table is already empty and the call changes nothing.
    clearTable(table);
    std::string error;
    bool ok = false;
    switch (table) {
        case Table::BagProps:
            ok = ConfigParser::ParseBagProps(text, m_mapBagProp, error);
            break;
        // One file fills five lists, so the parser writes into a local group object whose vectors
        // are then moved to the members without copying the items.
        case Table::ShopProps: {
            ConfigParser::ShopGroups groups;
            ok = ConfigParser::ParseShopProps(text, groups, error);
            m_vecPropShop = std::move(groups.vecPropShop);
            m_vecDiamondShop = std::move(groups.vecDiamondShop);
            m_vecGoldShop = std::move(groups.vecGoldShop);
            m_vecVipShop = std::move(groups.vecVipShop);
            m_vecOtherShop = std::move(groups.vecOtherShop);
            break;
        }
        case Table::SignRewards:
            ok = ConfigParser::ParseSignRewards(text, m_vecSignReward, error);
            break;
        case Table::ExchangeIcons:
            ok = ConfigParser::ParseExchangeIcons(text, m_mapExchangeIcon, error);
            break;
        case Table::GameBuy:
            ok = ConfigParser::ParseBuyList(text, m_vecGameBuy, error);
            break;
        case Table::LobbyBuy:
            ok = ConfigParser::ParseBuyList(text, m_vecLobbyBuy, error);
            break;
        case Table::PayLimits:
            ok = ConfigParser::ParsePayLimits(text, m_payLimits, error);
            break;
        case Table::Activities:
            ok = ConfigParser::ParseActivities(text, m_mapActivity, error);
            break;
    }
    if (!ok) {
        base::Log::Error("configuration file %s is malformed (%s); its table stays empty",
                         source.c_str(), error.c_str());
    }
    return ok;
}

// Must cover each member a table's parser fills, or rows of the previous load would mix with the
// new ones. The shop file therefore clears five lists at once.
void GameConstantsData::clearTable(const Table table) {
    switch (table) {
        case Table::BagProps:
            m_mapBagProp.clear();
            break;
        case Table::ShopProps:
            m_vecPropShop.clear();
            m_vecDiamondShop.clear();
            m_vecGoldShop.clear();
            m_vecVipShop.clear();
            m_vecOtherShop.clear();
            break;
        case Table::SignRewards:
            m_vecSignReward.clear();
            break;
        case Table::ExchangeIcons:
            m_mapExchangeIcon.clear();
            break;
        case Table::GameBuy:
            m_vecGameBuy.clear();
            break;
        case Table::LobbyBuy:
            m_vecLobbyBuy.clear();
            break;
        case Table::PayLimits:
            // A plain record has no clear(), so it is replaced by a default one.
            m_payLimits = PayLimits();
            break;
        case Table::Activities:
            m_mapActivity.clear();
            break;
    }
}

// Looks in the catalogue only: an id known just from the built-in list, such as 264 when the file
// doesn't have it, gives an empty optional here although getPropName has a name for it.
std::optional<BagPropInfo> GameConstantsData::getPropItemInfo(const int id) const {
    const auto it = m_mapBagProp.find(id);
    if (it == m_mapBagProp.end()) return std::nullopt;
    return it->second;
}

// A catalogue entry wins even when its name is empty; the built-in list is asked only when the id
// is absent. With an empty catalogue, id 4 gives "钻石" and id 2 gives "".
std::string GameConstantsData::getPropName(const int id) const {
    const auto it = m_mapBagProp.find(id);
    return it != m_mapBagProp.end() ? it->second.strName : builtInPropName(id);
}

// An empty result doesn't prove the prop unknown: id 1 is built in but has no picture, and gives
// "" just as an unlisted id does.
std::string GameConstantsData::getPropIcon(const int id) const {
    const auto it = m_mapBagProp.find(id);
    return it != m_mapBagProp.end() ? it->second.strGoodsRes : builtInPropIcon(id);
}

std::string GameConstantsData::builtInPropName(const int id) {
    const BuiltInProp* const prop = FindBuiltIn(id);
    return prop != nullptr ? prop->pszName : "";
}

std::string GameConstantsData::builtInPropIcon(const int id) {
    const BuiltInProp* const prop = FindBuiltIn(id);
    return prop != nullptr ? prop->pszIcon : "";
}

// Names are compared letter for letter, in the spelling used here: "GlodShop" gives the gold list,
// while "GoldShop" falls through to the other groups. The reference is to a member, so its
// contents change when the shop table is reloaded.
const std::vector<ShopPropInfo>& GameConstantsData::getMap(const std::string& name) const {
    if (name == "PropShop") return m_vecPropShop;
    if (name == "DiamonShop") return m_vecDiamondShop;
    if (name == "GlodShop") return m_vecGoldShop;
    if (name == "VipShop") return m_vecVipShop;
    return m_vecOtherShop;
}

std::optional<ShopPropInfo> GameConstantsData::getDiamondShopInfoById(const int id) const {
    return FindById(m_vecDiamondShop, id);
}

std::optional<ShopPropInfo> GameConstantsData::getDiamondShopInfoByAction(
    const std::string& action) const {
    // The order decides when the same action stands in several lists: the diamond list's item is
    // taken first. The gold list and the other groups are not searched.
    for (const auto* list : {&m_vecDiamondShop, &m_vecVipShop, &m_vecPropShop})
        if (const ShopPropInfo* const item = FindByAction(*list, action)) return *item;
    return std::nullopt;
}

std::optional<ShopPropInfo> GameConstantsData::getLobbyBuyInfoById(const int id) const {
    return FindById(m_vecLobbyBuy, id);
}

std::optional<ShopPropInfo> GameConstantsData::getLobbyBuyInfoByAction(
    const std::string& action) const {
    return Copy(FindByAction(m_vecLobbyBuy, action));
}

std::optional<ShopPropInfo> GameConstantsData::getGameBuyInfoById(const int id) const {
    return FindById(m_vecGameBuy, id);
}

std::optional<ShopPropInfo> GameConstantsData::getGameBuyInfoByAction(
    const std::string& action) const {
    return Copy(FindByAction(m_vecGameBuy, action));
}

// An unknown id gives an empty string, so the caller needs no separate check for a missing entry.
std::string GameConstantsData::getExchangeIconRes(const int id) const {
    const auto it = m_mapExchangeIcon.find(id);
    return it != m_mapExchangeIcon.end() ? it->second : std::string();
}

std::optional<ActivityItemInfo> GameConstantsData::getActivityItemById(const int id) const {
    const auto it = m_mapActivity.find(id);
    if (it == m_mapActivity.end()) return std::nullopt;
    return it->second;
}

// Each refusal leaves the stored difference as it was and tells the host nothing. Year 0 means no
// time was given and is refused without a log line; the other refusals are logged.
bool GameConstantsData::doApplyServerTime(const ServerClockTime& server, const int64_t now) {
    if (server.nYear == 0) return false;
    // A coarse check of each field by itself, so mktime gets no wild numbers to carry over; a day
    // too large for its month is caught after the conversion. Second 60 is let through for a leap
    // second.
    const bool inRange = server.nYear >= 1900 && server.nYear <= 9999 && server.nMonth >= 1 &&
                         server.nMonth <= 12 && server.nDay >= 1 && server.nDay <= 31 &&
                         server.nHour >= 0 && server.nHour <= 23 && server.nMinute >= 0 &&
                         server.nMinute <= 59 && server.nSecond >= 0 && server.nSecond <= 60;
    if (!inRange) {
        base::Log::Warn("server time %d-%d-%d %d:%d:%d is not a date; clock difference kept",
                        server.nYear, server.nMonth, server.nDay, server.nHour, server.nMinute,
                        server.nSecond);
        return false;
    }
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
    moment.tm_year = server.nYear - 1900;
    moment.tm_mon = server.nMonth - 1;
    moment.tm_mday = server.nDay;
    moment.tm_hour = server.nHour;
    moment.tm_min = server.nMinute;
    moment.tm_sec = server.nSecond;
    // A negative value makes mktime work out whether daylight saving applies on that date; the 0
    // left by the initialisation would shift summer moments by an hour in zones that have it.
    moment.tm_isdst = -1;
    // Reads the fields in the device's own time zone and normalises them in place, which is what
    // lets the next check compare them with the input.
    const std::time_t serverTime = std::mktime(&moment);
    // mktime moves a 31 April to 1 May: such a day is not a date either.
    if (serverTime == static_cast<std::time_t>(-1) || moment.tm_mday != server.nDay ||
        moment.tm_mon != server.nMonth - 1) {
        base::Log::Warn("server time %d-%d-%d is not a date; clock difference kept", server.nYear,
                        server.nMonth, server.nDay);
        return false;
    }
    // Positive when the local clock is ahead: now 1700000100 against a server time of 1700000000
    // gives 100.
    const int64_t delta = now - static_cast<int64_t>(serverTime);
    // Both bounds are excluded, so an accepted difference can't equal kUnknownServerDelta, which
    // is the same number. It also makes the cast to long below lossless where long has 32 bits.
    if (delta <= -kMaxServerDelta || delta >= kMaxServerDelta) {
        base::Log::Warn("server clock is %lld s away from ours; not believed",
                        static_cast<long long>(delta));
        return false;
    }
    m_lDeltaWithServer = static_cast<long>(delta);
    Notification::doSentJNIDeltaTimeMillisWithServer(m_lDeltaWithServer);
    return true;
}

// A refused text changes nothing; a parsed one still has to pass the checks of doApplyServerTime,
// whose result is returned.
bool GameConstantsData::doApplyServerTimeAnswer(const std::string_view answer, const int64_t now) {
    ServerClockTime server;
    std::string error;
    if (!ConfigParser::ParseServerTimeAnswer(answer, server, error)) {
        base::Log::Warn("getServerTime answer refused: %s", error.c_str());
        return false;
    }
    return doApplyServerTime(server, now);
}

// Keeps the times in order of arrival. A duplicate or a time beyond the limit is dropped without a
// word to the caller.
void GameConstantsData::doInsertDayFixedTimeFreeDrawVec(const int time) {
    if (m_vecFixedFreeDraw.size() >= ConfigParser::kMaxFreeDrawTimes) return;
    if (std::find(m_vecFixedFreeDraw.begin(), m_vecFixedFreeDraw.end(), time) !=
        m_vecFixedFreeDraw.end())
        return;
    m_vecFixedFreeDraw.push_back(time);
}

// Times add up over successive answers, as nothing is cleared: a list of 12 and 18 followed by an
// answer with 18 and 20 becomes 12, 18, 20.
bool GameConstantsData::doApplyNotificationConfigAnswer(const std::string_view answer) {
    std::vector<int> times;
    std::string error;
    if (!ConfigParser::ParseFixedFreeDrawAnswer(answer, times, error)) {
        base::Log::Warn("GetNotificationClientConfig answer refused: %s", error.c_str());
        return false;
    }
    for (const int time : times) doInsertDayFixedTimeFreeDrawVec(time);
    // The host gets the whole list, even when this answer added no new time.
    Notification::doSentJNIFixedTimeFreeDrawVec(m_vecFixedFreeDraw);
    return true;
}

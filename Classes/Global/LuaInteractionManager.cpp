/*
 * Turns script calls into reads and writes of the hall and constants stores, and into requests to
 * the lobby through m_pLobby. Structured answers go back as JSON text in which ids, counts and
 * times are strings, not numbers. The singleton's only state is the borrowed lobby pointer; the
 * queries work without it, while the actions that need a lobby check it first. Payments finish
 * later, in a call back that reads the balance afresh.
 */
#include "Global/LuaInteractionManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Global/GameConstantsData.h"
#include "Global/GamePayment.h"
#include "Global/ILobbyScriptSink.h"
#include "Hall/HallDataManager.h"

namespace {

// The one reward id whose picture is fixed here instead of looked up; see getRewardIcon.
constexpr int kRankIconKind = 3;
constexpr const char* kRankIcon = "res/Hall/rank/rankIcon2.png";
// Bits of nGiftBagFlag, tested with &, so each value must stay a separate power of two. A flag of
// 5 (1 + 4) means kGiftFirstBought and kGiftSurprise together.
constexpr int kGiftFirstBought = 1;
constexpr int kGiftFirstSecond = 2;
constexpr int kGiftSurprise = 4;
constexpr int kGiftRich = 8;
// Bytes of reward text that getActivityReward parses; a longer text is cut, not refused.
constexpr size_t kMaxRewardText = 4096;

std::unique_ptr<LuaInteractionManager>& Instance() {
    static std::unique_ptr<LuaInteractionManager> instance;
    return instance;
}

HallDataManager& Hall() {
    return *HallDataManager::getInstance();
}

// Accepts a text only if strtoll consumes it whole: "12" passes, "12x", "-" and "" fail. The
// 19-character limit includes a sign, and a 19-digit value above the long long range is caught by
// errno, which must be cleared first because strtoll sets it only on failure.
bool ParseInt(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 19) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

std::string Written(const rapidjson::StringBuffer& buffer) {
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

LuaInteractionManager* LuaInteractionManager::getInstance() {
    // The constructor is private, so make_unique cannot be used. After ReleaseInstance the next
    // call builds a new manager, whose lobby is null until setLobby is called again.
    if (!Instance()) Instance().reset(new LuaInteractionManager());
    return Instance().get();
}

// Pointers handed out by getInstance earlier are dangling after this; fetch the manager anew
// instead of keeping it.
void LuaInteractionManager::ReleaseInstance() {
    Instance().reset();
}

engine::TexturePtr LuaInteractionManager::getMyAvatar() const {
    return Hall().getUserAvatar();
}

// The hall data is changed before the lobby is told to redraw, so a redraw that reads it finds the
// new face. A failed Flush is only logged: the face still changes for the running session.
void LuaInteractionManager::changeAvatarSuccess(const int nFaceId) {
    Hall().getMyAccountInfo().nCustomFaceVer = 0;
    Hall().getMyHallInfo().nFaceID = nFaceId;
    base::SettingsStore& store = base::SettingsStore::Shared();
    store.SetInt("UserAvatarID", nFaceId);
    if (!store.Flush()) base::Log::Warn("script: the face id could not be stored");
    if (m_pLobby != nullptr) m_pLobby->redrawUserHead();
}

void LuaInteractionManager::changeInfoSuccess() {
    if (m_pLobby != nullptr) m_pLobby->requestSelfInfo();
}

void LuaInteractionManager::changeSafeInfoSuccess(const std::string& /*text*/) {}

// Kinds 3 and 4 lead to the shop, 1, 2 and 5 to a quick start; other kinds are ignored.
void LuaInteractionManager::rankOperate(const int nKind) {
    if (m_pLobby == nullptr) return;
    if (nKind == 3 || nKind == 4)
        m_pLobby->openShop();
    else if (nKind == 1 || nKind == 2 || nKind == 5)
        m_pLobby->quickStartGame();
}

// nActivityId matters for two types only: for 3 it is the activity to look up, for 7 it picks the
// bag, 1 for surprise and 2 for rich. Unknown types do nothing.
void LuaInteractionManager::activityOperate(const int nType, const int nActivityId) {
    if (m_pLobby == nullptr) return;
    const int flag = Hall().getMyHallInfo().nGiftBagFlag;
    switch (nType) {
        case 2:
            m_pLobby->quickStartGame();
            break;
        case 3:
            // An id without an activity yields null, and nothing is bought.
            if (const auto activity =
                    GameConstantsData::getInstance()->getActivityItemById(nActivityId))
                m_pLobby->buyWithDiamonds(activity->nGiftId);
            break;
        case 5:
            m_pLobby->openShop();
            break;
        case 6:
            m_pLobby->requestGiftBag();
            break;
        case 7: {
            const bool surprise = nActivityId == 1;
            if (!surprise && nActivityId != 2) break;
            // With flag 4, bag 1 gives 4 & 4, so the tip is shown and no payment starts; with flag
            // 8 it gives 8 & 4 = 0 and the payment goes on.
            if ((flag & (surprise ? kGiftSurprise : kGiftRich)) != 0) {
                m_pLobby->showTip(surprise ? kBoughtSurprise : kBoughtRich, kTipAt);
                break;
            }
            // An item the tip offers for diamonds is bought with them when
            // they cover its price; otherwise the shop opens.
            ILobbyScriptSink* const lobby = m_pLobby;
            GamePayment::getInstance()->init(
                lobby->lobbyNode(),
                [lobby](engine::Node&, const PaymentReply& reply) {
                    if (reply.pItem == nullptr ||
                        reply.pItem->nPayFor != GamePayment::kPayForDiamond)
                        return;
                    // The balance is read when the reply arrives, not when the payment was opened.
                    // An exact balance is enough: at a price of 60, 60 diamonds buy and 59 open
                    // the shop.
                    if (Hall().getMyTreasure().lDiamond >= reply.pItem->nPrice)
                        lobby->buyWithDiamonds(reply.pItem->nID);
                    else
                        lobby->openShop();
                },
                "LobbyBuy", surprise ? kSurpriseBag : kRichBag, 0);
            break;
        }
        default:
            break;
    }
}

// The second bit is tested first because it outranks the other: flags 2 and 3 both give 3, flag 1
// gives 2, and flag 0 or 12 gives 1.
int LuaInteractionManager::isShowFirstGift() const {
    const int flag = Hall().getMyHallInfo().nGiftBagFlag;
    if ((flag & kGiftFirstSecond) != 0) return 3;
    if ((flag & kGiftFirstBought) != 0) return 2;
    return 1;
}

int LuaInteractionManager::getPropCountById(const int nId) const {
    return Hall().getPropCountById(nId);
}

void LuaInteractionManager::useOneProp(const int nId, const int nCount) {
    Hall().useOneProp(nId, nCount);
}

bool LuaInteractionManager::isExistActivity(const int nId) const {
    return Hall().isExistActivity(nId);
}

std::string LuaInteractionManager::getRewardIcon(const int nId) const {
    if (nId == kRankIconKind) return kRankIcon;
    return GameConstantsData::getInstance()->getPropIcon(nId);
}

std::string LuaInteractionManager::getRewardName(const int nId) const {
    return GameConstantsData::getInstance()->getPropName(nId);
}

// The id is written as a string, so 7 becomes "7". The writer escapes quotes and control
// characters in the name, which joining the text by hand would not.
std::string LuaInteractionManager::getRewardPropInfo(const int nId) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    const std::string id = std::to_string(nId), name = getRewardName(nId),
                      icon = GameConstantsData::getInstance()->getPropIcon(nId);
    w.StartObject();
    w.Key("propId");
    w.String(id.c_str());
    w.Key("propName");
    w.String(name.c_str());
    w.Key("propIcon");
    w.String(icon.c_str());
    w.EndObject();
    return Written(buffer);
}

// Kind 1 is gold and kind 2 diamonds. Another kind gives an empty text, which differs from the "0"
// of an empty purse.
std::string LuaInteractionManager::getTreasure(const int nKind) const {
    const TreasureInfo& treasure = Hall().getMyTreasure();
    if (nKind == 1) return std::to_string(treasure.lGold);
    if (nKind == 2) return std::to_string(treasure.lDiamond);
    return {};
}

// With no open activity the result is the bare text "nil", not "[]", so a caller has to test for
// it before parsing JSON.
std::string LuaInteractionManager::getActivityOnInfo() const {
    const auto& open = Hall().getActivityOnInfo();
    if (open.empty()) return "nil";
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    for (const ActivityWindow& window : open) {
        const std::string id = std::to_string(window.nID), end = std::to_string(window.lEnd),
                          start = std::to_string(window.lStart);
        w.StartObject();
        w.Key("activityId");
        w.String(id.c_str());
        w.Key("endTime");
        w.String(end.c_str());
        w.Key("startTime");
        w.String(start.c_str());
        w.EndObject();
    }
    w.EndArray();
    return Written(buffer);
}

// Takes Unix seconds and gives the date in the device's time zone, or an empty text for bad input.
// tm_year counts from 1900 and tm_mon from 0, hence the additions: 70 and 0 print as year 1970,
// month 1.
std::string LuaInteractionManager::getActivityTime(const std::string& secondsText) {
    long long seconds = 0;
    if (!ParseInt(secondsText, seconds)) return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d年%d月%d日", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

std::string LuaInteractionManager::getActivityReward(const std::string& text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    const std::string bounded = text.substr(0, kMaxRewardText);
    size_t start = 0;
    // The last item has no comma, so its end is the text's size and start then passes it. For
    // "1:5,2:8" (size 7) the ends are 3 and 7, and start goes 0, 4, 8. An empty text makes one
    // pass with an empty item and gives "[]".
    while (start <= bounded.size()) {
        const size_t end = std::min(bounded.find(',', start), bounded.size());
        const std::string item = bounded.substr(start, end - start);
        const size_t colon = item.find(':');
        long long id = 0, count = 0;
        // Both parts are printed again from the parsed numbers, so "007:5" comes out as id "7" and
        // count "5".
        if (colon != std::string::npos && ParseInt(item.substr(0, colon), id) &&
            ParseInt(item.substr(colon + 1), count)) {
            const std::string idText = std::to_string(id), countText = std::to_string(count);
            w.StartObject();
            w.Key("propId");
            w.String(idText.c_str());
            w.Key("propNum");
            w.String(countText.c_str());
            w.EndObject();
        }
        start = end + 1;
    }
    w.EndArray();
    return Written(buffer);
}

#pragma once
// The game's configuration tables read from "res/xml/" (props, shops, purchases,
// sign-in rewards, exchange icons, payment limits, activities), the built-in prop
// names and icons, and three run-time times the hall learns from the web service
// for the host's local notifications.
//
// Files are read through the search paths, so a downloaded copy in a folder ahead
// of the packaged one wins. A missing or malformed file is logged with its name
// and leaves its table empty (the payment limits at 0); nothing else changes.
// Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Global/ConfigRecords.h"

class GameConstantsData {
public:
    // The clock difference before the server has told its time.
    static constexpr long kUnknownServerDelta = 200000000;
    // A difference of this many seconds or more is not believed.
    static constexpr long kMaxServerDelta = 200000000;
    static constexpr long kNoTime = -1;
    static constexpr size_t kMaxFileBytes = 1u << 20;

    enum class Table {
        BagProps,
        ShopProps,
        SignRewards,
        ExchangeIcons,
        GameBuy,
        LobbyBuy,
        PayLimits,
        Activities,
    };

    static GameConstantsData* getInstance();

    // Tests make their own; the game uses getInstance().
    GameConstantsData() = default;
    GameConstantsData(const GameConstantsData&) = delete;
    GameConstantsData& operator=(const GameConstantsData&) = delete;
    virtual ~GameConstantsData() = default;

    // Loads every file: bag props, shop props, sign rewards, exchange icons,
    // in-game purchases, lobby purchases, payment limits, activities.
    void initConstatnsData();

    // Each empties its table, then loads its file; true when the file loaded.
    bool getBagPropConstantsData() { return loadTable(Table::BagProps); }
    bool getShopPropConstantsData() { return loadTable(Table::ShopProps); }
    bool getSignConstantsData() { return loadTable(Table::SignRewards); }
    bool getExchangeIconData() { return loadTable(Table::ExchangeIcons); }
    bool getGameBuyConstants() { return loadTable(Table::GameBuy); }
    bool getLobbyBuyConstants() { return loadTable(Table::LobbyBuy); }
    bool getPayConfigConstants() { return loadTable(Table::PayLimits); }
    bool getActivityConstants() { return loadTable(Table::Activities); }

    static const char* tableFile(Table table);  // "res/xml/bagProp.json", ...
    bool loadTable(Table table);
    // Empties the table and fills it from the text; `source` names it in the log.
    bool loadTableFromText(Table table, std::string_view text, const std::string& source);

    // Props: the catalogue entry, else the built-in name or picture, else "".
    std::optional<BagPropInfo> getPropItemInfo(int id) const;
    std::string getPropName(int id) const;
    std::string getPropIcon(int id) const;
    const std::map<int, BagPropInfo>& getPropMap() const { return m_mapBagProp; }

    // Shops: "PropShop", "DiamonShop", "GlodShop", "VipShop"; any other name
    // gives the list of the other groups.
    const std::vector<ShopPropInfo>& getMap(const std::string& name) const;
    std::optional<ShopPropInfo> getDiamondShopInfoById(int id) const;
    // Searches "DiamonShop", then "VipShop", then "PropShop".
    std::optional<ShopPropInfo> getDiamondShopInfoByAction(const std::string& action) const;
    std::optional<ShopPropInfo> getLobbyBuyInfoById(int id) const;
    std::optional<ShopPropInfo> getLobbyBuyInfoByAction(const std::string& action) const;
    std::optional<ShopPropInfo> getGameBuyInfoById(int id) const;
    std::optional<ShopPropInfo> getGameBuyInfoByAction(const std::string& action) const;
    const std::vector<ShopPropInfo>& getLobbyBuyVec() const { return m_vecLobbyBuy; }
    const std::vector<ShopPropInfo>& getGameBuyVec() const { return m_vecGameBuy; }

    const std::vector<SignRewardItemData>& getSignRewardVec() const { return m_vecSignReward; }
    std::string getExchangeIconRes(int id) const;
    const PayLimits& getPayLimits() const { return m_payLimits; }
    std::optional<ActivityItemInfo> getActivityItemById(int id) const;
    const std::map<int, ActivityItemInfo>& getActivityMap() const { return m_mapActivity; }

    // Local time minus server time, in seconds despite the name.
    long getDeltaTimeMillisWithServer() const { return m_lDeltaWithServer; }
    void setDeltaTimeMillisWithServer(long seconds) { m_lDeltaWithServer = seconds; }
    // The server's calendar moment (local time) against `now` (seconds since
    // 1970). Stores now - moment and returns true only when the moment is given
    // (year not 0), is a real date and lies less than kMaxServerDelta seconds
    // away; the host is then told the difference times 1000.
    bool doApplyServerTime(const ServerClockTime& server, int64_t now);
    // The same from the text of a "getServerTime" answer.
    bool doApplyServerTimeAnswer(std::string_view answer, int64_t now);

    std::vector<int> getDayFixedTimeFreeDrawVec() const { return m_vecFixedFreeDraw; }
    // Appends a time; a time already listed is not added twice, and the list
    // holds at most ConfigParser::kMaxFreeDrawTimes times.
    void doInsertDayFixedTimeFreeDrawVec(int time);
    // Appends the "FIXEDFREEDRAW" values of a "GetNotificationClientConfig"
    // answer and hands the whole list to the host.
    bool doApplyNotificationConfigAnswer(std::string_view answer);

    // Absolute times in seconds, kNoTime when none.
    long getMatchPower() const { return m_lMatchPowerTime; }
    void setMatchPower(long time) { m_lMatchPowerTime = time; }
    long getReliefTime() const { return m_lReliefTime; }
    void setReliefTime(long time) { m_lReliefTime = time; }

    // The built-in name and picture of an id ("" when there is none).
    static std::string builtInPropName(int id);
    static std::string builtInPropIcon(int id);

private:
    void clearTable(Table table);

    std::map<int, BagPropInfo> m_mapBagProp;
    std::vector<ShopPropInfo> m_vecPropShop;
    std::vector<ShopPropInfo> m_vecDiamondShop;
    std::vector<ShopPropInfo> m_vecGoldShop;
    std::vector<ShopPropInfo> m_vecVipShop;
    std::vector<ShopPropInfo> m_vecOtherShop;
    std::vector<ShopPropInfo> m_vecLobbyBuy;
    std::vector<ShopPropInfo> m_vecGameBuy;
    std::vector<SignRewardItemData> m_vecSignReward;
    std::map<int, std::string> m_mapExchangeIcon;
    PayLimits m_payLimits;
    std::map<int, ActivityItemInfo> m_mapActivity;

    long m_lDeltaWithServer = kUnknownServerDelta;
    std::vector<int> m_vecFixedFreeDraw;
    long m_lMatchPowerTime = kNoTime;
    long m_lReliefTime = kNoTime;
};

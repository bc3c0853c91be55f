/*
 * Checks how the configuration tables are read, looked up and refused, and how the values learnt
 * at run time are kept. Most tests write small files into a temporary folder ahead of the search
 * paths, load them into their own GameConstantsData and ask its lookups. The server clock and
 * free-draw answers are passed in directly as values or JSON text. The last test loads the files
 * of the source tree instead, and checks the links between them and the codes the program asks
 * for.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ConfigFixture.h"
#include "Global/ConfigParser.h"
#include "Global/GameConstantsData.h"

namespace {

using Table = GameConstantsData::Table;

// Builds one complete item in which only the id, action, switch and price vary. The switch decides
// whether the loader keeps the item; the other fields are fixed at acceptable values so that they
// cannot cause a refusal.
std::string ShopItem(const int id, const std::string& action, const int switchValue,
                     const int price = 10) {
    return "<Item><ID>" + std::to_string(id) + "</ID><Action>" + action +
           "</Action><Type>1</Type><Name>物品" + std::to_string(id) + "</Name><PayFor>2</PayFor>" +
           "<Price>" + std::to_string(price) + "</Price><Switch>" + std::to_string(switchValue) +
           "</Switch><ShowTip>1</ShowTip><Description>说明</Description>" +
           "<GoodsRes>propIcon/a.png</GoodsRes><CornerRes>c.png</CornerRes>" +
           "<GiveCount>3</GiveCount></Item>";
}

// The element name is the key later given to getMap, so a new name here means a new kind of group.
std::string Group(const std::string& name, const std::string& items) {
    return "<" + name + ">" + items + "</" + name + ">";
}

// The data object belongs to the test and is not the shared instance, so each test starts with
// empty tables. m_res is declared first and therefore destroyed last, after the data and the log
// catcher.
class GameConstantsDataTest : public testing::Test {
protected:
    TempResources m_res;
    LogCatcher m_log;
    GameConstantsData m_data;
};

TEST_F(GameConstantsDataTest, ItemsNotSwitchedOnAreAbsentFromEveryLookup) {
    // Only a switch of exactly 1 keeps an item. The values 0, 2 and -1 are all tried, so a check
    // for "not zero" or "positive" would let some through and fail here.
    m_res.Write(
        "res/xml/shopProp.xml",
        "<Shop>" +
            Group("DiamonShop", ShopItem(1, "DiamondShop-On", 1) +
                                    ShopItem(2, "DiamondShop-Off", 0) +
                                    ShopItem(3, "DiamondShop-Two", 2)) +
            Group("VipShop", ShopItem(10, "DiamondShop-VipOff", 0)) +
            Group("PropShop", ShopItem(20, "PropShop-Off", -1) + ShopItem(21, "PropShop-On", 1)) +
            Group("GlodShop", ShopItem(30, "GoldShop-Off", 0)) + "</Shop>");
    // The same text fills both the lobby and the game list, so ids 40 and 41 can be looked up in
    // each.
    const std::string buy =
        "<Buy>" + ShopItem(40, "LobbyBuy-On", 1) + ShopItem(41, "LobbyBuy-Off", 0) + "</Buy>";
    m_res.Write("res/xml/lobbyBuy.xml", buy);
    m_res.Write("res/xml/gameBuy.xml", buy);
    ASSERT_TRUE(m_data.getShopPropConstantsData());
    ASSERT_TRUE(m_data.getLobbyBuyConstants());
    ASSERT_TRUE(m_data.getGameBuyConstants());

    // Of the three diamond items only id 1 stays; id 2 has switch 0 and id 3 has switch 2.
    EXPECT_EQ(m_data.getMap("DiamonShop").size(), 1u);
    EXPECT_TRUE(m_data.getMap("VipShop").empty());
    EXPECT_EQ(m_data.getMap("PropShop").size(), 1u);
    EXPECT_TRUE(m_data.getMap("GlodShop").empty());
    EXPECT_TRUE(m_data.getDiamondShopInfoById(1));
    EXPECT_FALSE(m_data.getDiamondShopInfoById(2));
    EXPECT_FALSE(m_data.getDiamondShopInfoById(3));
    // The action lookup searches several groups, so a dropped item from each of the four is asked
    // for by name.
    for (const char* off : {"DiamondShop-Off", "DiamondShop-Two", "DiamondShop-VipOff",
                            "PropShop-Off", "GoldShop-Off"}) {
        EXPECT_FALSE(m_data.getDiamondShopInfoByAction(off)) << off;
    }
    EXPECT_TRUE(m_data.getLobbyBuyInfoByAction("LobbyBuy-On"));
    EXPECT_FALSE(m_data.getLobbyBuyInfoByAction("LobbyBuy-Off"));
    EXPECT_FALSE(m_data.getLobbyBuyInfoById(41));
    EXPECT_TRUE(m_data.getGameBuyInfoById(40));
    EXPECT_FALSE(m_data.getGameBuyInfoById(41));
    EXPECT_FALSE(m_data.getGameBuyInfoByAction("LobbyBuy-Off"));
}

TEST_F(GameConstantsDataTest, ActionSearchGoesDiamondThenVipThenProp) {
    // The groups stand in the file in nearly the reverse of the search order. If the lookup
    // followed the file, "both" would give id 1 instead of 5.
    m_res.Write("res/xml/shopProp.xml",
                "<Shop>" + Group("PropShop", ShopItem(1, "both", 1) + ShopItem(2, "propOnly", 1)) +
                    Group("VipShop", ShopItem(3, "both", 1) + ShopItem(4, "vipProp", 1)) +
                    Group("DiamonShop", ShopItem(5, "both", 1)) +
                    Group("PropShop", ShopItem(6, "vipProp", 1)) +
                    Group("GlodShop", ShopItem(7, "goldOnly", 1)) +
                    Group("Festival", ShopItem(8, "otherOnly", 1)) + "</Shop>");
    ASSERT_TRUE(m_data.getShopPropConstantsData());

    struct Case {
        const char* action;
        int expectedId;  // 0: not found
    };
    // "both" is in the prop, VIP and diamond groups with ids 1, 3 and 5, and the diamond one wins.
    // "vipProp" is in VIP as 4 and in prop as 6, so 4 is found. The items "goldOnly" and
    // "otherOnly" are loaded, but the action search does not visit their groups.
    const Case cases[] = {
        {"both", 5}, {"vipProp", 4}, {"propOnly", 2}, {"goldOnly", 0}, {"otherOnly", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        const auto item = m_data.getDiamondShopInfoByAction(c.action);
        EXPECT_EQ(item ? item->nID : 0, c.expectedId) << c.action;
    }
    // A group met twice appends to the same list; unknown groups share the fifth.
    EXPECT_EQ(m_data.getMap("PropShop").size(), 3u);
    EXPECT_EQ(m_data.getMap("Festival").size(), 1u);
    // An unknown key reads the shared list, so "anything" returns the item that came in under
    // "Festival".
    EXPECT_EQ(m_data.getMap("anything").size(), 1u);
}

TEST_F(GameConstantsDataTest, PropNamesAndIconsFallBackToBuiltIns) {
    struct Case {
        int id;
        const char* name;
        const char* icon;
    };
    // Nothing has been loaded yet, so these answers come from the built-in names and icons.
    // Several ids have a name but no picture; ids without either, such as 2 and -1, give empty
    // strings.
    const Case emptyCatalogue[] = {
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
        {2, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : emptyCatalogue) {
        EXPECT_EQ(m_data.getPropName(c.id), c.name) << c.id;
        EXPECT_EQ(m_data.getPropIcon(c.id), c.icon) << c.id;
    }

    // Numbers in this file are written as strings of digits. Id 3 is there twice to show that the
    // first entry is kept, the opposite of the exchange pictures further down.
    m_res.Write("res/xml/bagProp.json",
                R"([{"ID":"3","CanUse":"0","CanDiscard":"0","Name":"银两","GoodsRes":"x.png"},
                    {"ID":"3","Name":"later copy dropped"},
                    {"ID":"600","CanUse":"1","CanDiscard":"1","Name":"记牌器"}])");
    ASSERT_TRUE(m_data.getBagPropConstantsData());
    // A catalogue entry takes precedence over the built-in name and icon.
    EXPECT_EQ(m_data.getPropName(3), "银两");
    EXPECT_EQ(m_data.getPropIcon(3), "x.png");
    // Id 4 is not in the file, so loading a catalogue does not switch off the built-in names for
    // the rest.
    EXPECT_EQ(m_data.getPropName(4), "钻石");
    EXPECT_EQ(m_data.getPropIcon(600), "");  // in the catalogue without a picture
    const auto counter = m_data.getPropItemInfo(600);
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->nCanUse, 1);
    // Only catalogue entries are returned here; a built-in name alone does not make an item.
    EXPECT_FALSE(m_data.getPropItemInfo(4));
}

TEST_F(GameConstantsDataTest, ServerClockIsBelievedOnlyWithinBound) {
    // The server's moment is fixed; "now" is that moment plus the difference.
    const ServerClockTime server{2024, 3, 15, 12, 30, 45};
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so March is 2. The server's month counts
    // from 1.
    moment.tm_year = 2024 - 1900;
    moment.tm_mon = 2;
    moment.tm_mday = 15;
    moment.tm_hour = 12;
    moment.tm_min = 30;
    moment.tm_sec = 45;
    // -1 leaves it to mktime to decide whether summer time applies in the local zone. The expected
    // moment is thus worked out for whatever zone the test runs in.
    moment.tm_isdst = -1;
    const int64_t serverTime = std::mktime(&moment);
    // This is 220752000 seconds, beyond the bound of 200000000, which is a little over six years.
    constexpr int64_t kSevenYears = 7LL * 365 * 24 * 3600;

    struct Case {
        const char* name;
        ServerClockTime time;
        int64_t delta;
        bool stored;
    };
    // A positive delta means our own clock is ahead. The bound is exclusive on both sides:
    // 199999999 is stored and 200000000 is not. The cases with a bad date use a delta of 0, so the
    // date alone must cause the refusal. 31 April matters most, because mktime would quietly turn
    // it into 1 May.
    const Case cases[] = {
        {"same clock", server, 0, true},
        {"ours an hour ahead", server, 3600, true},
        {"ours an hour behind", server, -3600, true},
        {"just inside the bound", server, 199999999, true},
        {"just inside the bound, behind", server, -199999999, true},
        {"at the bound", server, 200000000, false},
        {"at the bound, behind", server, -200000000, false},
        {"seven years off", server, kSevenYears, false},
        {"seven years off, behind", server, -kSevenYears, false},
        {"no year sent", {0, 3, 15, 12, 30, 45}, 0, false},
        {"month 13", {2024, 13, 15, 12, 30, 45}, 0, false},
        {"month 0", {2024, 0, 15, 12, 30, 45}, 0, false},
        {"31 April", {2024, 4, 31, 12, 30, 45}, 0, false},
        {"hour 24", {2024, 3, 15, 24, 0, 0}, 0, false},
        {"negative year", {-5, 3, 15, 12, 30, 45}, 0, false},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps a difference stored by one case from hiding a refusal
        // in the next.
        GameConstantsData data;
        EXPECT_EQ(data.doApplyServerTime(c.time, serverTime + c.delta), c.stored) << c.name;
        // After a refusal the value is still kUnknownServerDelta. That number equals the bound
        // itself, so it can never be mistaken for an accepted difference.
        EXPECT_EQ(data.getDeltaTimeMillisWithServer(),
                  c.stored ? c.delta : GameConstantsData::kUnknownServerDelta)
            << c.name;
    }

    // A refused answer keeps the difference learnt before.
    ASSERT_TRUE(m_data.doApplyServerTime(server, serverTime + 60));
    EXPECT_FALSE(m_data.doApplyServerTime(server, serverTime + kSevenYears));
    // The unit is seconds, whatever the method's name says: our clock was passed in 60 seconds
    // ahead.
    EXPECT_EQ(m_data.getDeltaTimeMillisWithServer(), 60);
}

TEST_F(GameConstantsDataTest, ServerTimeAnswerIsReadLeniently) {
    std::tm moment{};
    moment.tm_year = 2023 - 1900;
    // November, counted from 0. Minutes and seconds stay 0 from the initialiser.
    moment.tm_mon = 10;
    moment.tm_mday = 2;
    moment.tm_hour = 8;
    moment.tm_isdst = -1;
    const int64_t serverTime = std::mktime(&moment);

    // Numbers and strings of digits are both accepted. The answer has no seconds, which read as 0,
    // so a clock 5 seconds past the full hour gives a difference of 5.
    EXPECT_TRUE(m_data.doApplyServerTimeAnswer(
        R"({"status":1,"info":{"Y":"2023","m":11,"d":"2","H":8,"i":"0"}})", serverTime + 5));
    EXPECT_EQ(m_data.getDeltaTimeMillisWithServer(), 5);
    // In turn: no text, a top level that is not an object, an info that is not an object, a year
    // of 0 and JSON that breaks off. None of them may disturb the 5 stored before.
    for (const char* bad : {"", "[1]", R"({"info":"x"})", R"({"info":{"Y":0}})", "{\"info\":{"}) {
        EXPECT_FALSE(m_data.doApplyServerTimeAnswer(bad, serverTime)) << bad;
    }
    EXPECT_EQ(m_data.getDeltaTimeMillisWithServer(), 5);
}

TEST_F(GameConstantsDataTest, FixedFreeDrawTimesAppendWithoutRepeats) {
    // Entries with another code, without a code or that are not objects are skipped, and the rest
    // of the list is still used. The values 12 and "20" both count.
    EXPECT_TRUE(m_data.doApplyNotificationConfigAnswer(
        R"({"info":[{"Code":"FIXEDFREEDRAW","Value":12},{"Code":"OTHER","Value":99},
                    {"Code":"FIXEDFREEDRAW","Value":"20"},{"Value":5},"junk"]})"));
    EXPECT_EQ(m_data.getDayFixedTimeFreeDrawVec(), (std::vector<int>{12, 20}));
    // The same answer again, and a new time: nothing doubles, the new one is added.
    EXPECT_TRUE(m_data.doApplyNotificationConfigAnswer(
        R"({"info":[{"Code":"FIXEDFREEDRAW","Value":12},{"Code":"FIXEDFREEDRAW","Value":21}]})"));
    EXPECT_EQ(m_data.getDayFixedTimeFreeDrawVec(), (std::vector<int>{12, 20, 21}));
    // Here info is an object where a list is needed, so the answer as a whole is refused.
    EXPECT_FALSE(m_data.doApplyNotificationConfigAnswer(R"({"info":{}})"));
    // The values 1000 to 1199 are all new, so repeats cannot explain why the list stops growing.
    // The limit holds for direct inserts as well as for answers.
    for (int i = 0; i < 200; ++i) m_data.doInsertDayFixedTimeFreeDrawVec(1000 + i);
    EXPECT_EQ(m_data.getDayFixedTimeFreeDrawVec().size(), ConfigParser::kMaxFreeDrawTimes);
}

TEST_F(GameConstantsDataTest, RunTimeValuesStartUnknown) {
    // 200000000 is the "unknown" mark for the difference, since a valid one is always smaller in
    // size. The two times use -1.
    EXPECT_EQ(m_data.getDeltaTimeMillisWithServer(), 200000000);
    EXPECT_EQ(m_data.getMatchPower(), -1);
    EXPECT_EQ(m_data.getReliefTime(), -1);
    m_data.setMatchPower(1700000123);
    m_data.setReliefTime(1700000456);
    EXPECT_EQ(m_data.getMatchPower(), 1700000123);
    EXPECT_EQ(m_data.getReliefTime(), 1700000456);
}

TEST_F(GameConstantsDataTest, FileReadingRules) {
    // Blanks around numbers, an element without text reads 0, file order kept.
    m_res.Write("res/xml/signProp.xml", R"(<Sign>
        <R><ID> 2 </ID><Index>
            1
        </Index><Gold>500</Gold><Name>金币</Name><count/><GoodsRes>a.png</GoodsRes></R>
        <R><ID>1</ID><Index>2</Index><Gold>800</Gold><Name>钻石</Name><count>2</count></R>
    </Sign>)");
    ASSERT_TRUE(m_data.getSignConstantsData());
    ASSERT_EQ(m_data.getSignRewardVec().size(), 2u);
    // The record with id 2 stays first because it comes first in the file; neither the id nor the
    // index sorts the list.
    EXPECT_EQ(m_data.getSignRewardVec()[0].nID, 2);
    EXPECT_EQ(m_data.getSignRewardVec()[0].nIndex, 1);
    EXPECT_EQ(m_data.getSignRewardVec()[0].nCount, 0);
    // The second record has no picture element at all, which reads as an empty text and is not an
    // error.
    EXPECT_EQ(m_data.getSignRewardVec()[1].strGoodsRes, "");

    // A later exchange item with the same id replaces the picture.
    m_res.Write("res/xml/exchangeProp.xml",
                "<E><I><ID>1</ID><GoodsRes>old.png</GoodsRes></I><I><ID>2</ID><GoodsRes>b.png"
                "</GoodsRes></I><I><ID>1</ID><GoodsRes>new.png</GoodsRes></I></E>");
    ASSERT_TRUE(m_data.getExchangeIconData());
    EXPECT_EQ(m_data.getExchangeIconRes(1), "new.png");
    // An unknown id gives an empty string, the same as an item without a picture.
    EXPECT_EQ(m_data.getExchangeIconRes(3), "");

    // Pay limits: unknown names ignored, missing ones stay 0.
    m_res.Write("res/xml/maxCanPay.xml",
                "<P><MaxSMSCanPay>30</MaxSMSCanPay><Other>7</Other>"
                "<MaxWechatCanPay>500</MaxWechatCanPay></P>");
    ASSERT_TRUE(m_data.getPayConfigConstants());
    EXPECT_EQ(m_data.getPayLimits().nSMS, 30);
    EXPECT_EQ(m_data.getPayLimits().nWechat, 500);
    EXPECT_EQ(m_data.getPayLimits().nSDK, 0);

    // Activities: the first of an id wins.
    m_res.Write("res/xml/Config_activity.json",
                R"([{"ID":"1","Type":"7","Count":"1","GiftId":"502","Name":"惊喜礼包",
                     "GiftProp":"3:1000,295:1"},{"ID":"1","Name":"dropped"}])");
    ASSERT_TRUE(m_data.getActivityConstants());
    const auto activity = m_data.getActivityItemById(1);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->strName, "惊喜礼包");
    EXPECT_EQ(activity->nGiftId, 502);
    // The gift list is kept as written; loading does not split it into ids and counts.
    EXPECT_EQ(activity->strGiftProp, "3:1000,295:1");
    EXPECT_FALSE(m_data.getActivityItemById(2));
}

TEST_F(GameConstantsDataTest, CopyFirstInSearchPathsWins) {
    TempResources packaged;    // now first ...
    TempResources downloaded;  // ... and this one ahead of it
    packaged.Write("res/xml/bagProp.json", R"([{"ID":"7","Name":"packaged"}])");
    downloaded.Write("res/xml/bagProp.json", R"([{"ID":"7","Name":"downloaded"}])");
    ASSERT_TRUE(m_data.getBagPropConstantsData());
    EXPECT_EQ(m_data.getPropName(7), "downloaded");
    // With the front copy gone, the same load finds the next one. The new name also shows that the
    // table is emptied before loading: the first entry of an id wins, so a leftover "downloaded"
    // would otherwise have stayed.
    downloaded.Remove("res/xml/bagProp.json");
    ASSERT_TRUE(m_data.getBagPropConstantsData());
    EXPECT_EQ(m_data.getPropName(7), "packaged");
}

// Each bad file is refused as a whole: the loader says false, the table (filled
// by a good file first) is empty, and an error names the file.
TEST_F(GameConstantsDataTest, MalformedFilesLeaveTheirTableEmpty) {
    // Each good text has to fill exactly what tableEmpty looks at for its table, for example a
    // picture for exchange id 1 or an SMS limit other than 0.
    const std::string goodBag = R"([{"ID":"7","Name":"体力"}])";
    const std::string goodShop = "<S>" + Group("PropShop", ShopItem(1, "PropShop-A", 1)) + "</S>";
    const std::string goodBuy = "<B>" + ShopItem(1, "GameBuy-A", 1) + "</B>";
    const std::string goodSign = "<S><R><ID>1</ID><Index>1</Index><Gold>5</Gold></R></S>";
    const std::string goodExchange = "<E><I><ID>1</ID><GoodsRes>a.png</GoodsRes></I></E>";
    const std::string goodPay = "<P><MaxSMSCanPay>30</MaxSMSCanPay></P>";
    const std::string goodActivity = R"([{"ID":"1","Name":"活动"}])";
    // One byte over the limit, the shortest text that must be refused.
    const std::string longName(ConfigParser::kMaxTextBytes + 1, 'a');

    struct Case {
        const char* name;
        Table table;
        std::string good;
        std::string bad;
    };
    const Case cases[] = {
        {"JSON number for a digit string", Table::BagProps, goodBag, R"([{"ID":7}])"},
        {"JSON top level not an array", Table::BagProps, goodBag, R"({"ID":"7"})"},
        {"JSON element not an object", Table::BagProps, goodBag, R"([{"ID":"7"}, 3])"},
        {"JSON does not parse", Table::BagProps, goodBag, R"([{"ID":"7")"},
        {"JSON text not a string", Table::BagProps, goodBag, R"([{"ID":"7","Name":1}])"},
        {"JSON bad UTF-8", Table::BagProps, goodBag, "[{\"ID\":\"7\",\"Name\":\"\xC3\x28\"}]"},
        {"JSON NUL in a text", Table::BagProps, goodBag, R"([{"ID":"7","Name":"a\u0000b"}])"},
        {"id beyond int", Table::BagProps, goodBag, R"([{"ID":"99999999999"}])"},
        {"negative id", Table::BagProps, goodBag, R"([{"ID":"-7"}])"},
        {"digits and letters", Table::Activities, goodActivity, R"([{"ID":"1","Count":"3x"}])"},
        {"text too long", Table::Activities, goodActivity,
         R"([{"ID":"1","Name":")" + longName + "\"}]"},
        {"empty JSON file", Table::Activities, goodActivity, ""},
        {"XML does not parse", Table::ShopProps, goodShop, "<S><PropShop><Item>"},
        {"XML empty file", Table::ShopProps, goodShop, "   \n"},
        {"XML no root element", Table::ShopProps, goodShop, "<?xml version=\"1.0\"?>"},
        {"negative price", Table::ShopProps, goodShop,
         "<S>" + Group("PropShop", ShopItem(1, "a", 1, -5)) + "</S>"},
        {"switch not a number", Table::GameBuy, goodBuy,
         "<B><I><ID>1</ID><Switch>on</Switch></I></B>"},
        {"XML bad UTF-8", Table::LobbyBuy, goodBuy,
         "<B><I><ID>1</ID><Name>\xFF\xFE</Name><Switch>1</Switch></I></B>"},
        {"gold beyond int", Table::SignRewards, goodSign,
         "<S><R><ID>1</ID><Gold>4294967296</Gold></R></S>"},
        {"exchange id not a number", Table::ExchangeIcons, goodExchange,
         "<E><I><ID>1.5</ID></I></E>"},
        {"pay limit negative", Table::PayLimits, goodPay, "<P><MaxSDKCanPay>-1</MaxSDKCanPay></P>"},
    };
    // Says whether a table looks as if nothing had been loaded. A new table needs its own case:
    // without one the result is false, and the check after a bad load fails.
    const auto tableEmpty = [this](const Table table) {
        switch (table) {
            case Table::BagProps:
                return m_data.getPropMap().empty();
            case Table::ShopProps:
                return m_data.getMap("PropShop").empty();
            case Table::GameBuy:
                return m_data.getGameBuyVec().empty();
            case Table::LobbyBuy:
                return m_data.getLobbyBuyVec().empty();
            case Table::SignRewards:
                return m_data.getSignRewardVec().empty();
            case Table::ExchangeIcons:
                return m_data.getExchangeIconRes(1).empty();
            case Table::PayLimits:
                // The limits are a plain struct and not a list, so an SMS limit back at 0 counts
                // as empty.
                return m_data.getPayLimits().nSMS == 0;
            case Table::Activities:
                return m_data.getActivityMap().empty();
        }
        return false;
    };
    for (const auto& c : cases) {
        const std::string file = GameConstantsData::tableFile(c.table);
        m_res.Write(file, c.good);
        ASSERT_TRUE(m_data.loadTable(c.table)) << c.name;
        // Without this step a table that never filled would pass the emptiness check after the bad
        // load.
        ASSERT_FALSE(tableEmpty(c.table)) << c.name;
        m_res.Write(file, c.bad);
        // Cleared after the good load, so a line found below can only come from the bad one.
        m_log.Clear();
        EXPECT_FALSE(m_data.loadTable(c.table)) << c.name;
        EXPECT_TRUE(tableEmpty(c.table)) << c.name;
        EXPECT_TRUE(m_log.Has(file)) << c.name << "\n" << m_log.All();
    }
}

TEST_F(GameConstantsDataTest, MissingFilesLeaveEveryTableEmpty) {
    m_res.Write("res/xml/bagProp.json", R"([{"ID":"7","Name":"体力"}])");
    ASSERT_TRUE(m_data.getBagPropConstantsData());
    // Replaces all search paths with a folder that does not exist. The destructor of m_res puts
    // the saved paths back.
    base::FileUtils::SetSearchPaths({m_res.Root() + "/nowhere"});
    // Reloads everything, so even the bag table filled a moment ago must end up empty.
    m_data.initConstatnsData();
    EXPECT_TRUE(m_data.getPropMap().empty());
    EXPECT_TRUE(m_data.getMap("DiamonShop").empty());
    EXPECT_TRUE(m_data.getSignRewardVec().empty());
    // With the catalogue empty the built-in name is used, so the program can still name its coins.
    EXPECT_EQ(m_data.getPropName(3), "金币");
    EXPECT_TRUE(m_log.Has("res/xml/Config_activity.json"));
}

TEST(GameConstantsDataFiles, ShippedFilesLoad) {
    TempResources isolation;  // restores the search paths afterwards
    // Only the source tree is searched from here on, so neither the temporary folder nor another
    // path can supply a file.
    base::FileUtils::SetSearchPaths({ZEVAD_SOURCE_DIR});
    LogCatcher log;
    GameConstantsData data;
    for (const Table table :
         {Table::BagProps, Table::ShopProps, Table::SignRewards, Table::ExchangeIcons,
          Table::GameBuy, Table::LobbyBuy, Table::PayLimits, Table::Activities}) {
        EXPECT_TRUE(data.loadTable(table)) << GameConstantsData::tableFile(table);
    }
    // Loading must also pass without a warning, not just return true.
    EXPECT_EQ(log.All(), "");
    for (const char* group : {"DiamonShop", "GlodShop", "PropShop", "VipShop"})
        EXPECT_FALSE(data.getMap(group).empty()) << group;
    EXPECT_EQ(data.getSignRewardVec().size(), 7u);
    EXPECT_EQ(data.getPropName(293), "免赔卡");
    EXPECT_EQ(data.getPropName(3), "金币");
    // Every purchase code the table, the lobby, the shop, the lottery and the gift
    // bags ask for is there; the switched-off items are not.
    for (const char* action :
         {"GameBuy-NorGold", "GameBuy-VipGold", "GameBuy-TimeCard2", "GameBuy-TimeCard4",
          "GameBuy-TimeCard8", "GameBuy-TimeCardBag2", "GameBuy-RecordTool24", "GameBuy-SendGift1"})
        EXPECT_TRUE(data.getGameBuyInfoByAction(action)) << action;
    for (const char* action :
         {"LobbyBuy-NorGold", "LobbyBuy-VipGold", "LobbyBuy-Vip", "LobbyBuy-SurpriseBag",
          "LobbyBuy-RichBag", "LobbyBuy-SendGift2", "LobbyBuy-SendGift3"})
        EXPECT_TRUE(data.getLobbyBuyInfoByAction(action)) << action;
    for (const char* action : {"DiamondShop-Vip1", "DiamondShop-Vip2", "DiamondShop-Vip3",
                               "DiamondShop-Diamond6", "PropShop-TimeCard8"})
        EXPECT_TRUE(data.getDiamondShopInfoByAction(action)) << action;
    // A lookup cannot tell a switched-off item from a missing one; both give nothing.
    EXPECT_FALSE(data.getLobbyBuyInfoByAction("LobbyBuy-HolidayBag"));
    EXPECT_FALSE(data.getGameBuyInfoByAction("GameBuy-StopLoss"));
    EXPECT_FALSE(data.getDiamondShopInfoByAction("DiamondShop-Diamond328"));
    // The shop's cards: no badge is the text "null", a bonus of diamonds is type 2,
    // money buys diamonds (0) or an item (1), diamonds buy the gold and the props.
    for (const char* group : {"DiamonShop", "GlodShop", "PropShop", "VipShop"}) {
        for (const auto& item : data.getMap(group)) {
            // An item without a badge must still say "null", because an empty field fails here.
            EXPECT_FALSE(item.strCornerRes.empty()) << item.strAction;
            EXPECT_FALSE(item.strGoodsRes.empty()) << item.strAction;
        }
    }
    for (const auto& item : data.getMap("DiamonShop"))
        EXPECT_TRUE(item.nType == 2 && item.nPayFor == 0) << item.strAction;
    for (const char* group : {"GlodShop", "PropShop"})
        for (const auto& item : data.getMap(group))
            EXPECT_TRUE(item.nType != 2 && item.nPayFor == 2) << item.strAction;
    for (const auto& item : data.getMap("VipShop")) EXPECT_EQ(item.nPayFor, 1) << item.strAction;
    EXPECT_GT(data.getPayLimits().nSMS, 0);
    const auto bag = data.getActivityItemById(1);
    ASSERT_TRUE(bag);
    // The activity refers to a lobby item by id. This fails if that item is removed or switched
    // off in the other file.
    EXPECT_TRUE(data.getLobbyBuyInfoById(bag->nGiftId));
    // An entry without a name loads without complaint, so the names are checked here.
    for (const auto& [id, prop] : data.getPropMap()) EXPECT_FALSE(prop.strName.empty()) << id;
}

}  // namespace

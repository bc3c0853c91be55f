// The lottery wheel against the test web service: the cost of a draw, the
// payment offered without the gold, and a draw whose wheel, texts, records
// and treasure follow the service's answer and nothing else.

#include <gtest/gtest.h>

#include "Engine/ListView.h"
#include "FeatureFixture.h"
#include "Hall/Lottery/LotteryScene.h"

namespace {

// Builds a successful run_spin answer. Each pair gives a prize's sector, sent as "id", and its
// name; each prize is prop 3 with num 500, and "guide" is 0. A single {9, "金币X500"} with price
// 20000 and 0 tickets gives one entry with id 9. Names go in unescaped, so one with a quote or a
// backslash would break the JSON. An empty list gives an empty "info" array.
std::string Draw(const std::vector<std::pair<int, std::string>>& prizes, const int price,
                 const int tickets) {
    std::string list;
    for (const auto& [sector, name] : prizes) {
        // The comma goes before each entry but the first, so the array never ends in one.
        if (!list.empty()) list += ",";
        list += R"({"id":)" + std::to_string(sector) + R"(,"prop":3,"num":500,"name":")" + name +
                R"("})";
    }
    return R"({"action":"run_spin","result":1,"price":)" + std::to_string(price) + R"(,"ticket":)" +
           std::to_string(tickets) + R"(,"guide":0,"info":[)" + list + "]}";
}

class LotteryTest : public FeatureTest {
protected:
    // Opens the wheel and returns it once two answers have reached the host and the cover is gone.
    // Tests that change the treasure do so after this call, since the treasure answer arriving
    // later could overwrite their values. It uses EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    LotteryScene* OpenLottery() {
        LotteryScene* const lottery = Open<LotteryScene>(kHallWindowLottery);
        EXPECT_NE(lottery, nullptr);
        // The treasure and the winners arrive.
        EXPECT_TRUE(Until([&] { return host->answers >= 2 && !lottery->hasWaitingCover(); }));
        return lottery;
    }
    // Lets the wheel stop and the texts rise.
    void Settle(LotteryScene* lottery) {
        // The extra 0.1 s carries the clock past the end of the turn instead of stopping right on
        // it.
        Step(LotteryScene::kTurnSeconds + 0.1f);
        Until([&] { return !lottery->isTurning(); }, std::chrono::seconds(5));
        Step(3);
    }
    // Counts the wheel's direct children with tag 7300 that are visible. Hidden ones are left out,
    // so a text that exists but has not had its turn does not count.
    int PrizeTextsShown(const LotteryScene* lottery) const {
        int shown = 0;
        for (const auto& child : lottery->children())
            if (child->tag() == 7300 && child->isVisible()) ++shown;
        return shown;
    }
};

// The cost is the draws beyond the tickets, times 20000, and never falls below zero: 5 draws with
// 2 tickets leave 3 to pay, 60000; 5 with 5 cost 0; 100 with 2 leave 98, 1960000.
TEST_F(LotteryTest, CostCountsOnlySpinsTheTicketsDoNotCover) {
    LotteryScene* const lottery = OpenLottery();
    EXPECT_TRUE(service.Last("get_treasure_info").has_value());
    EXPECT_TRUE(service.Last("get_spin_record").has_value());
    EXPECT_EQ(TextOf(lottery, "txtHint"), "每次抽奖花费20000金币");
    EXPECT_EQ(TextOf(lottery, "txtGrandName"), "幸运儿");
    EXPECT_EQ(TextOf(lottery, "txtUndelivered"), "未发放的宝券数量:0");
    struct Case {
        int64_t tickets;
        int count;
        const char* cost;
    };
    for (const Case c :
         {Case{2, 5, "本次抽奖消耗:60000金币"}, Case{5, 5, "本次抽奖消耗:0金币"},
          Case{0, 1, "本次抽奖消耗:20000金币"}, Case{2, 100, "本次抽奖消耗:1960000金币"}}) {
        // The tickets are set before the count is chosen, because chooseCount() is the only call
        // between this change and the texts read below.
        HallDataManager::getInstance()->getMyTreasure().lSpinTicket = c.tickets;
        lottery->chooseCount(c.count);
        EXPECT_EQ(TextOf(lottery, "txtCost"), c.cost) << c.tickets << " tickets, " << c.count;
        EXPECT_EQ(TextOf(lottery, "txtSpinTicket"), "剩余抽奖券数量:" + std::to_string(c.tickets));
    }
    // Choosing a count by its box selects it alone.
    Tap(lottery->wheel()->parent()->findDeep("chkNum10"));
    EXPECT_EQ(lottery->spinCount(), 10);
    // A second tap on the chosen box must not clear it, or no count would be left selected.
    Tap(lottery->wheel()->parent()->findDeep("chkNum10"));
    EXPECT_EQ(lottery->spinCount(), 10);
}

TEST_F(LotteryTest, WheelStopsWhereTheServiceSays) {
    // 2280 is six full turns and 120 degrees, 2100 is five full turns and 300, so sectors 9 and 3
    // stop half a turn apart.
    EXPECT_FLOAT_EQ(LotteryScene::EndAngle(9), 2280);
    EXPECT_FLOAT_EQ(LotteryScene::EndAngle(3), 2100);
    LotteryScene* const lottery = OpenLottery();
    // Read only after opening, when the treasure answer has come in; the sums at the end are taken
    // from this value.
    const int64_t gold = HallDataManager::getInstance()->getMyTreasure().lGold;
    for (const int sector : {9, 3}) {
        service.SetAnswer("run_spin", Draw({{sector, "金币X500"}}, 20000, 0));
        lottery->clickStart();
        ASSERT_TRUE(Until([&] { return lottery->isTurning(); }));
        // No count was chosen, so the screen starts with a single draw.
        EXPECT_EQ(service.Last("run_spin")->field("num"), "1");
        Settle(lottery);
        // The angle is absolute. The second round starts with the wheel at 2280 and must still end
        // at 2100, not at the sum of both turns.
        EXPECT_FLOAT_EQ(lottery->wheel()->rotation(), LotteryScene::EndAngle(sector));
        EXPECT_FALSE(lottery->isTurning());
    }
    // Paid twice, won 500 twice; both prizes head both lists.
    EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lGold, gold - 2 * 19500);
    // Each draw costs 20000 and wins 500, a net loss of 19500, so 39000 after two. The global gold
    // text must agree with the number in the treasure.
    EXPECT_EQ(std::string(g_pszUserGold), std::to_string(gold - 2 * 19500));
    EXPECT_EQ(lottery->myList()->itemCount(), 2u);
    EXPECT_EQ(lottery->winnerList()->itemCount(), 2u);
    EXPECT_EQ(host->actions.back(), "gold");
}

TEST_F(LotteryTest, TenSpinsShowTenTextsApartAndTicketsAreTaken) {
    LotteryScene* const lottery = OpenLottery();
    std::vector<std::pair<int, std::string>> prizes;
    // Ten different sectors and names, so ten prizes come back in one answer, though Draw() gives
    // each the same num of 500.
    for (int i = 1; i <= 10; ++i) prizes.push_back({i, "金币X" + std::to_string(i)});
    HallDataManager::getInstance()->getMyTreasure().lSpinTicket = 10;
    // Price 0 and ticket 10: the draw is paid by tickets alone. The "ticket" field is the number
    // taken, not the number left, as the 0 checked below shows.
    service.SetAnswer("run_spin", Draw(prizes, 0, 10));
    lottery->chooseCount(10);
    lottery->clickStart();
    ASSERT_TRUE(Until([&] { return lottery->isTurning(); }));
    // Checked while the wheel still turns: the tickets go when the answer arrives, not when the
    // wheel stops.
    EXPECT_STREQ(g_pszUserSpinTicket, "0");
    Step(LotteryScene::kTurnSeconds);
    Until([&] { return PrizeTextsShown(lottery) >= 1; }, std::chrono::seconds(5));
    EXPECT_EQ(PrizeTextsShown(lottery), 1);
    // The texts come one after another about 0.2 s apart, so each of these two short steps must
    // bring exactly one more.
    Step(0.21f);
    EXPECT_EQ(PrizeTextsShown(lottery), 2);
    Step(0.2f);
    EXPECT_EQ(PrizeTextsShown(lottery), 3);
    EXPECT_TRUE(lottery->isTurning());  // touches stay blocked until the last text goes
    // By now 2.91 s have passed since the first text was seen, enough for the tenth to appear and
    // go.
    Step(2.5f);
    EXPECT_FALSE(lottery->isTurning());
    EXPECT_EQ(lottery->myList()->itemCount(), 10u);
}

TEST_F(LotteryTest, WithoutTheGoldTheDrawIsOfferedForSale) {
    LotteryScene* const lottery = OpenLottery();
    HallDataManager::getInstance()->getMyTreasure().lSpinTicket = 0;
    // One gold short of a single draw at 20000, and no tickets, so even the smallest count cannot
    // be paid.
    HallDataManager::getInstance()->getMyTreasure().lGold = 19999;
    struct Case {
        int count;
        const char* item;
    };
    // The item offered grows with the missing cost: 20000 for one draw, 60000 and 100000 share an
    // item, 200000 has its own, and 1000000 and 2000000 share the largest.
    for (const Case c : {Case{1, "LobbyBuy-NorGold"}, Case{3, "LobbyBuy-SendGift2"},
                         Case{5, "LobbyBuy-SendGift2"}, Case{10, "LobbyBuy-SendGift3"},
                         Case{50, "LobbyBuy-RichBag"}, Case{100, "LobbyBuy-RichBag"}}) {
        lottery->chooseCount(c.count);
        lottery->clickStart();
        EXPECT_EQ(host->actions.back(), std::string("pay LobbyBuy ") + c.item);
    }
    // The payment is offered in place of the draw: none of the six starts reached the service.
    EXPECT_EQ(CallCount("run_spin"), 0u);
    lottery->clickRecharge();
    EXPECT_EQ(host->actions.back(), "pay LobbyBuy LobbyBuy-VipGold");
    // The recharge button depends on nMemberOrder: at 1 it offers the ordinary gold item instead
    // of LobbyBuy-VipGold.
    HallDataManager::getInstance()->getMyAccountInfo().nMemberOrder = 1;
    lottery->clickRecharge();
    EXPECT_EQ(host->actions.back(), "pay LobbyBuy LobbyBuy-NorGold");
}

TEST_F(LotteryTest, MyRecordsAreAskedOnceAndARefusedDrawChangesNothing) {
    LotteryScene* const lottery = OpenLottery();
    // Tab 1 holds the player's own records, which are fetched when it is first chosen; tab 0 holds
    // the winners, fetched on opening.
    lottery->selectTab(1);
    ASSERT_TRUE(
        Until([&] { return CallCount("get_my_spin_record") == 1 && !lottery->hasWaitingCover(); }));
    EXPECT_TRUE(lottery->myList()->isVisible());
    EXPECT_FALSE(lottery->winnerList()->isVisible());
    lottery->selectTab(0);
    lottery->selectTab(1);
    // Gives a repeated request time to go out; without this step the counts below could be read
    // too early to notice one.
    Step(0.1f);
    EXPECT_EQ(CallCount("get_my_spin_record"), 1u);
    EXPECT_EQ(CallCount("get_spin_record"), 1u);

    // A copy, not a reference, so it keeps the old gold whatever the draw does to the hall's data.
    const TreasureInfo before = HallDataManager::getInstance()->getMyTreasure();
    // In a refusal "info" is a plain message rather than the list of prizes, and the screen shows
    // it as a tip.
    service.SetAnswer("run_spin", R"({"action":"run_spin","result":0,"info":"活动未开始"})");
    lottery->clickStart();
    ASSERT_TRUE(Until([&] { return CallCount("run_spin") == 1 && !lottery->hasWaitingCover(); }));
    EXPECT_EQ(TipOn(lottery), "活动未开始");
    EXPECT_FALSE(lottery->isTurning());
    EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lGold, before.lGold);
    EXPECT_FLOAT_EQ(lottery->wheel()->rotation(), 0);
}

// An answer with "guide" 1 brings up the LotteryGuide node after the draw. Its first button
// removes the node, moves the stored GuideStep from 6 to 7 and starts another draw.
TEST_F(LotteryTest, GuideAfterAVoucherDrawOffersAnotherSpinOrTheExchange) {
    base::SettingsStore::Shared().SetInt("GuideStep", 6);
    LotteryScene* const lottery = OpenLottery();
    // Written out by hand because Draw() fixes "guide" at 0 and the prop at 3; this prize is prop
    // 260, which is added to lCostTicket.
    service.SetAnswer("run_spin",
                      R"({"action":"run_spin","result":1,"price":0,"ticket":1,"guide":1,)"
                      R"("info":[{"id":4,"prop":260,"num":2,"name":"话费券X2"}]})");
    const int64_t vouchers = HallDataManager::getInstance()->getMyTreasure().lCostTicket;
    lottery->clickStart();
    ASSERT_TRUE(Until([&] { return lottery->isTurning(); }));
    Settle(lottery);
    EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lCostTicket, vouchers + 2);
    engine::Node* const guide = lottery->childByName("LotteryGuide");
    ASSERT_NE(guide, nullptr);
    Tap(guide->findDeep("btnGuide1"));
    EXPECT_EQ(lottery->childByName("LotteryGuide"), nullptr);
    EXPECT_EQ(base::SettingsStore::Shared().GetInt("GuideStep", 0), 7);
    // The first call came from clickStart(), the second from the guide's button alone.
    EXPECT_TRUE(Until([&] { return CallCount("run_spin") == 2; }));
    EXPECT_EQ(service.Last("run_spin")->field("num"), "1");
}

}  // namespace

// The exchange shop against the test web service: the offers of each tab
// asked for once, what a card lets the player do, an exchange with and
// without details to type, and the records tab.

#include <gtest/gtest.h>

#include "Engine/Button.h"
#include "Engine/ListView.h"
#include "Engine/PageView.h"
#include "Engine/TextField.h"
#include "FeatureFixture.h"
#include "Hall/Exchange/ExchangeInputScene.h"
#include "Hall/Exchange/ExchangeItemLayer.h"
#include "Hall/Exchange/ExchangeShopScene.h"

namespace {

// The three offers differ in Type, which decides what the player must type: 0 nothing, 1 the phone
// number twice, 2 a phone number and an address. Each costs two of prop 261, so three eggs pay for
// any one of them, but not for a second.
constexpr const char* kOffers =
    R"({"action":"get_exchange_list","result":1,"info":[)"
    R"({"ID":5,"PropID":3,"PropNum":10000,"Description":"一万金币","NeedID":261,"NeedNum":2,"Store":10,"Status":1,"Type":0},)"
    R"({"ID":6,"PropID":0,"PropNum":1,"Description":"充值卡","NeedID":261,"NeedNum":2,"Store":3,"Status":0,"Type":1},)"
    R"({"ID":8,"PropID":0,"PropNum":1,"Description":"耳机","NeedID":261,"NeedNum":2,"Store":3,"Status":0,"Type":2}]})";

// Adds a shop whose first offers and records have already been answered, and a short way to the
// button of a card.
class ExchangeTest : public FeatureTest {
protected:
    // `showType` is handed on as the window's mode and picks the tab the shop opens at. All
    // answers are set before the window opens, because opening sends the first requests.
    ExchangeShopScene* OpenShop(const int showType = 0) {
        HallDataManager::getInstance()->getMyTreasure() = {0, 52000, 5, 3, 0};
        service.SetAnswer("get_exchange_list", kOffers);
        service.SetAnswer("get_change_record",
                          R"({"action":"get_change_record","result":1,"info":[]})");
        // This is the treasure as it stands after offer 5 was exchanged: 10000 more gold, and one
        // egg left of three. Keep it in step with kOffers and with the treasure set above.
        service.SetAnswer("get_treasure_info",
                          R"({"action":"get_treasure_info","result":1,"info":{"Diamond":0,)"
                          R"("Gold":62000,"CostTicket":5,"ColorEgg":1,"SpinTicket":0}})");
        ExchangeShopScene* const shop = Open<ExchangeShopScene>(kHallWindowExchange, showType);
        EXPECT_NE(shop, nullptr);
        // Opening asks for the offers and for the records, hence two answers. Failures are counted
        // apart, so a failed request would let this wait run out instead of passing for an answer.
        EXPECT_TRUE(Until([&] { return host->answers >= 2 && !shop->hasWaitingCover(); }));
        return shop;
    }
    static engine::Button* ExchangeButton(const ExchangeItemLayer* card) {
        return card->root()->findDeep<engine::Button>("btnExchange");
    }
};

TEST_F(ExchangeTest, OfferCardsFollowStockPriceAndTreasure) {
    // A card is given only its offer, so what the player can pay comes from the hall data: five
    // phone tickets and three eggs. It has to be set before the cards are filled.
    HallDataManager::getInstance()->getMyTreasure() = {0, 0, 5, 3, 0};
    struct Case {
        const char* name;
        int needId, needNum, store, status;
        const char* price;
        bool enabled;
        bool badge;
    };
    // The button needs stock and enough treasure: three eggs pay for a price of 3 but not of 4,
    // and a stock of 0 blocks even a price of 1. A need ID the card doesn't know gives no price
    // text and doesn't block the button. The badge follows rules of its own: it stays when the
    // eggs are too few, and is missing for the unknown price though the button is enabled.
    const Case cases[] = {
        {"affordable eggs", 261, 3, 1, 0, "彩蛋3", true, true},
        {"too few eggs", 261, 4, 1, 1, "彩蛋4", false, true},
        {"sold out", 261, 1, 0, 0, "彩蛋1", false, false},
        {"phone tickets", 260, 5, 2, 0, "话费券5", true, true},
        {"unknown price", 999, 1, 0, 0, "", true, false},
    };
    for (const Case& c : cases) {
        auto card = ExchangeItemLayer::create();
        ExchangePropInfo offer;
        offer.nNeedID = c.needId;
        offer.nNeedNum = c.needNum;
        offer.nStore = c.store;
        offer.nStatus = c.status;
        card->setPropData(offer);
        EXPECT_EQ(TextOf(card->root(), "txtPrice"), c.price) << c.name;
        EXPECT_EQ(ExchangeButton(card.get())->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(card->root()->findDeep("exchangeType")->isVisible(), c.badge) << c.name;
    }
}

TEST_F(ExchangeTest, EachTabAsksOnceAndTheShopShowsTheTreasure) {
    ExchangeShopScene* const shop = OpenShop();
    EXPECT_EQ(service.Last("get_exchange_list")->field("propid"), "261");
    // The records are asked for on opening, though their tab isn't shown yet; this is how the shop
    // knows later whether there are any.
    EXPECT_EQ(CallCount("get_change_record"), 1u);
    EXPECT_EQ(shop->cards().size(), 3u);
    EXPECT_EQ(TextOf(shop->root(), "txtEgg"), "3");
    EXPECT_EQ(TextOf(shop->root(), "txtPhone"), "5");
    shop->clickButton2();
    ASSERT_TRUE(
        Until([&] { return CallCount("get_exchange_list") == 2 && !shop->hasWaitingCover(); }));
    EXPECT_EQ(service.Last("get_exchange_list")->field("propid"), "260");
    EXPECT_TRUE(shop->phonePanel()->isVisible());
    EXPECT_FALSE(shop->eggPanel()->isVisible());
    // Both tabs have their offers by now, so going back and forth must leave the count at 2.
    shop->clickButton1();
    shop->clickButton2();
    Step(0.2f);
    EXPECT_EQ(CallCount("get_exchange_list"), 2u);
    // No record yet: the records tab shows its empty panel and asks nothing.
    shop->clickButton3();
    EXPECT_EQ(shop->showType(), ExchangeShopScene::SHOW_NO_RECORDS);
    EXPECT_TRUE(Shown(shop->root(), "exchangePanel4"));
    Step(0.2f);
    EXPECT_EQ(CallCount("get_change_record"), 1u);
}

TEST_F(ExchangeTest, ExchangeLowersStockAndEggsWhenTheServiceAgrees) {
    ExchangeShopScene* const shop = OpenShop();
    ExchangeItemLayer* const gold = shop->getExchangeItemById(5);
    ASSERT_NE(gold, nullptr);
    service.SetAnswer("exchange", R"({"action":"exchange","result":0,"info":"库存不足"})");
    // Offer 5 has Type 0, so the tap sends the request at once, with no dialog in between. The
    // refusal leaves stock and record count as they were.
    Tap(ExchangeButton(gold));
    ASSERT_TRUE(Until([&] { return CallCount("exchange") == 1 && !shop->hasWaitingCover(); }));
    EXPECT_EQ(TipOn(shop), "库存不足");
    EXPECT_EQ(TextOf(gold->root(), "txtNum"), "10");
    EXPECT_EQ(shop->recordCount(), 0);

    service.SetAnswer("exchange",
                      R"({"action":"exchange","result":1,"id":5,"store":9,"info":"兑换成功"})");
    Tap(ExchangeButton(gold));
    ASSERT_TRUE(Until([&] { return CallCount("exchange") == 2 && !shop->hasWaitingCover(); }));
    // Copied, so the checks below don't depend on what the service records later.
    const WebCall call = *service.Last("exchange");
    EXPECT_EQ(call.field("id"), "5");
    // The count shows that the phone field is sent even though it is empty, which its text alone
    // might not tell.
    EXPECT_EQ(call.count("phone"), 1);
    EXPECT_EQ(call.field("phone"), "");
    EXPECT_EQ(call.field("addr"), "");
    EXPECT_EQ(TipOn(shop), "兑换成功");
    EXPECT_EQ(TextOf(gold->root(), "txtNum"), "9");
    // Three eggs less the price of two. The treasure answer set in OpenShop holds the same 1, so a
    // change of price has to be made in both places.
    EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lColorEgg, 1);
    EXPECT_EQ(TextOf(shop->root(), "txtEgg"), "1");
    // One egg left: no offer of two can be paid for now.
    for (const ExchangeItemLayer* card : shop->cards())
        EXPECT_FALSE(ExchangeButton(card)->isEnabled());
    // The service still answers with an empty list of records, so this 1 is the shop's own count
    // of the exchange just made.
    EXPECT_EQ(shop->recordCount(), 1);
    EXPECT_EQ(CallCount("get_vip_info"), 0u);
}

TEST_F(ExchangeTest, DetailsAreTrimmedAndChecked) {
    ExchangeShopScene* const shop = OpenShop();
    // Type 1: the phone number twice.
    shop->onClickExchange(*shop->getExchangeItemById(6), shop->getExchangeItemById(6)->offer());
    // The dialog is found as the shop's last child, so nothing may be added to the shop between
    // the click and this line.
    auto* dialog = dynamic_cast<ExchangeInputScene*>(shop->children().back().get());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog->root(), "Text_3"), "手机号码:");
    // For Type 1 the address field takes the phone number a second time, hence the limit of 11
    // characters.
    EXPECT_EQ(dialog->addressInput()->maxLength(), 11u);
    dialog->confirm();
    EXPECT_EQ(TipOn(dialog), "请输入手机号码!");
    // The blanks around the number are cut before the comparison. The first try fails on the last
    // digit alone, and the second passes with the blanks still in the field.
    dialog->mobileInput()->setText("  13800000000 ");
    dialog->addressInput()->setText("13800000001");
    dialog->confirm();
    EXPECT_EQ(TipOn(dialog), "输入手机号码不一致!");
    // A failed check keeps the dialog open, so the player can correct the entry; only a passed one
    // hides it and sends the request.
    EXPECT_FALSE(dialog->isHiding());
    dialog->addressInput()->setText("13800000000");
    dialog->confirm();
    EXPECT_TRUE(dialog->isHiding());
    ASSERT_TRUE(Until([&] { return CallCount("exchange") == 1; }));
    EXPECT_EQ(service.Last("exchange")->field("phone"), "13800000000");
    EXPECT_EQ(service.Last("exchange")->field("addr"), "13800000000");
    // The first exchange is seen to its end, so that the second starts without a cover and the
    // next call counted is its own.
    ASSERT_TRUE(Until([&] { return !shop->hasWaitingCover(); }));

    // Any other type: a phone number and an address, which may hold "&" and "=".
    shop->onClickExchange(*shop->getExchangeItemById(8), shop->getExchangeItemById(8)->offer());
    dialog = dynamic_cast<ExchangeInputScene*>(shop->children().back().get());
    ASSERT_NE(dialog, nullptr);
    dialog->mobileInput()->setText("13900000000");
    dialog->addressInput()->setText("  杭州 1号&id=1 ");
    dialog->confirm();
    ASSERT_TRUE(Until([&] { return CallCount("exchange") == 2; }));
    const WebCall call = *service.Last("exchange");
    EXPECT_EQ(call.field("addr"), "杭州 1号&id=1");
    // Unless the address is escaped, its "&id=1" would be read as a second id field. One id shows
    // that it travelled as part of the text; only the blanks at its ends were cut.
    EXPECT_EQ(call.count("id"), 1);
}

TEST_F(ExchangeTest, RecordsTabListsPastExchangesAndAVipOfferRefreshesTheVip) {
    service.SetAnswer("exchange",
                      R"({"action":"exchange","result":1,"id":7,"store":1,"info":"兑换成功"})");
    ExchangeShopScene* const shop = OpenShop();
    // Offer 7 is not in kOffers, so it is built by hand in the field order of the struct, and the
    // first card stands in for the one clicked. Its last value, the Type, is 0, so no dialog
    // opens.
    shop->onClickExchange(*shop->cards()[0], ExchangePropInfo{7, 0, 1, "会员", 261, 1, 2, 0, 0});
    ASSERT_TRUE(Until([&] { return CallCount("get_vip_info") == 1; }));
    ASSERT_TRUE(Until([&] { return !shop->hasWaitingCover(); }));
    EXPECT_EQ(shop->recordCount(), 1);

    service.SetAnswer(
        "get_change_record",
        R"({"action":"get_change_record","result":1,"info":[)"
        R"({"good":"一万金币","num":"1","Need":"彩蛋2","time":"2026-05-01","status":"已发放"},)"
        R"({"good":"耳机","num":"1","Need":"彩蛋20","time":"2026-05-02","status":"审核中"}]})");
    // The shop has counted one record by now, so the tab asks the service instead of showing the
    // empty panel. The call on opening was the first, this is the second.
    shop->clickButton3();
    ASSERT_TRUE(
        Until([&] { return CallCount("get_change_record") == 2 && !shop->hasWaitingCover(); }));
    EXPECT_EQ(shop->showType(), ExchangeShopScene::SHOW_RECORDS);
    ASSERT_EQ(shop->recordList()->itemCount(), 2u);
    // The answer replaces the shop's own count: two records, not the earlier one plus two.
    EXPECT_EQ(shop->recordCount(), 2);
    const auto& row = shop->recordList()->item(1)->children();
    ASSERT_EQ(row.size(), 5u);
    // The status is the last of the five cells in a row, and its text picks the colour: 审核中 gets
    // the review colour, 已发放 the delivered one.
    EXPECT_EQ(row[4]->color(), ExchangeShopScene::kReviewColor);
    EXPECT_EQ(shop->recordList()->item(0)->children()[4]->color(),
              ExchangeShopScene::kDeliveredColor);
    EXPECT_TRUE(Shown(shop->root(), "exchangePanel2"));
}

TEST_F(ExchangeTest, OpeningAtThePhoneTabAsksForPhoneOffers) {
    ExchangeShopScene* const shop = OpenShop(ExchangeShopScene::SHOW_PHONE);
    EXPECT_EQ(shop->showType(), ExchangeShopScene::SHOW_PHONE);
    // The egg offers are not fetched first: the only request for offers is the one for the tab
    // shown. The second answer OpenShop waits for is that of the records.
    EXPECT_EQ(CallCount("get_exchange_list"), 1u);
    EXPECT_EQ(service.Last("get_exchange_list")->field("propid"), "260");
}

}  // namespace

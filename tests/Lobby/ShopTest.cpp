// The shop: its pages and page dots, the item cards and their touches, and
// every group bought: gold and props with diamonds ("diamondbuy"), diamonds
// and VIP with money through the host's payment, the gold shop's money item
// through its own list; success, cancel and failure, with the treasure the
// service answers shown afterwards. And the VIP dialog.

#include "Engine/Button.h"
#include "Engine/PageView.h"
#include "Engine/Sprite.h"
#include "Global/CoinFallingLayer.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/HostEntryPoints.h"
#include "Hall/Lobby/WaitingCover.h"
#include "Hall/Shop/BuyVipScene.h"
#include "Hall/Shop/ShopItemLayer.h"
#include "Hall/Shop/ShopScene.h"
#include "LobbyFixture.h"

namespace {

// Builds one item of the shop table as XML. The parts are joined without escaping, so an action
// must not contain markup characters. Type, switch, give count and badge are fixed; a test varies
// the id, action, way of paying, price and tip flag. The id also forms the name, so Item(3, ...)
// is called 货3.
std::string Item(const int id, const std::string& action, const int payFor, const int price,
                 const int showTip = 1) {
    return "<Item><ID>" + std::to_string(id) + "</ID><Action>" + action +
           "</Action><Type>1</Type><Name>货" + std::to_string(id) + "</Name><PayFor>" +
           std::to_string(payFor) + "</PayFor><Price>" + std::to_string(price) +
           "</Price><Switch>1</Switch><ShowTip>" + std::to_string(showTip) +
           "</ShowTip><Description>d</Description><GoodsRes>propIcon/sprGoodsIcon02.png"
           "</GoodsRes><CornerRes>null</CornerRes><GiveCount>0</GiveCount></Item>";
}

// Opens the shop over a started lobby and finds cards, dialogs and tips in it. A typical test
// loads a table if it needs its own, opens the shop, shows a tab, taps a card and checks the
// dialog, the request to the service or the payment recorded by the host. Where a dialog hangs
// depends on the purchase: those paid in diamonds open on layer(), those paid with money on
// lobby().
class ShopTest : public LobbyTest {
protected:
    ShopScene* openShop() {
        startLobby();
        ShopScene* const shop = lobby()->openShop(false);
        pass(1);  // slid in
        // Drops the requests made by starting the lobby and opening the shop, so that later counts
        // begin at zero.
        service.ClearCalls();
        return shop;
    }
    // The card in a slot of a page of a page view.
    static ShopItemLayer* card(ShopScene& shop, const int view, const size_t page,
                               const size_t slot) {
        // A missing view, page or slot gives null instead of an access out of range; the page
        // number is checked before the page is fetched.
        engine::PageView* const pages = shop.pageView(view);
        if (pages == nullptr || page >= pages->pageCount()) return nullptr;
        const auto& cards = pages->page(page)->children();
        return slot < cards.size() ? dynamic_cast<ShopItemLayer*>(cards[slot].get()) : nullptr;
    }
    // Searches the pages in order and scrolls to the one with the hit, so that the card can be
    // touched afterwards. An unknown action gives null. The view must exist and its children must
    // be item cards, because the loop uses the results of both lookups unchecked.
    ShopItemLayer* cardOf(ShopScene& shop, const int view, const std::string& action) {
        engine::PageView* const pages = shop.pageView(view);
        for (size_t p = 0; p < pages->pageCount(); ++p)
            for (size_t s = 0; s < pages->page(p)->children().size(); ++s)
                if (card(shop, view, p, s)->item().strAction == action) {
                    pages->scrollToPage(p);
                    return card(shop, view, p, s);
                }
        return nullptr;
    }
    // Taps a card away from its buy button.
    void tapCard(const ShopItemLayer& item) {
        const engine::Rect box = item.worldBox();
        // Measured from the upper left corner, with y growing upwards: a box from x 100 with its
        // top at y 600 is tapped at (160, 540). The card's tab must be showing for the tap to
        // reach it.
        director().tap({box.minX() + 60, box.maxY() - 60});
    }
    // The parent has to be named because diamond purchases and money purchases put their dialog on
    // different nodes; asking the wrong one gives null.
    ConfirmBuyScene* confirm(engine::Node* parent) const {
        return dynamic_cast<ConfirmBuyScene*>(parent->childByTag(kWindowConfirmBuy));
    }
    // Reads the message on the shop itself, where diamond purchases report. Results of host
    // payments appear on the lobby and are read with lobbyTip().
    std::string shopTip(const ShopScene& shop) const {
        const AlertLayer* const alert = alertOn(&shop);
        return alert != nullptr ? alert->text() : std::string();
    }
    std::string shopText(const ShopScene& shop, const char* name) const {
        auto* const t = shop.root()->findDeep<engine::Text>(name);
        return t != nullptr ? t->text() : std::string();
    }
    // Has to run before the shop is built, since the cards are made from the table at that point.
    // The group elements are written DiamonShop and GlodShop in these tests; keep those spellings.
    void loadShop(const std::string& groups) {
        ASSERT_TRUE(GameConstantsData::getInstance()->loadTableFromText(
            GameConstantsData::Table::ShopProps, "<ShopProp>" + groups + "</ShopProp>", "test"));
    }
};

struct PageCase {
    int items;
    size_t pages;
    size_t lastPageCards;
    // The dots are 40 apart around a fixed centre, so the first of n starts at 620 - 20 * (n - 1):
    // 600 for two pages and 580 for three. A single page has no dots.
    std::vector<float> dotLeft;  // x of each dot's left end
};

// Pages fill up six at a time: 7 items give 6 + 1 and 13 give 6 + 6 + 1, while 6 still fit on one
// page and an empty group has no page.
TEST_F(ShopTest, SixCardsAPageAndDotsCentredBelowThem) {
    const PageCase cases[] = {
        {0, 0, 0, {}},
        {6, 1, 6, {}},
        {7, 2, 1, {600, 640}},
        {13, 3, 1, {580, 620, 660}},
    };
    startLobby();
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.items);
        std::string items;
        for (int i = 0; i < c.items; ++i)
            items += Item(400 + i, "DiamondShop-X" + std::to_string(i), 0, 6);
        loadShop("<DiamonShop>" + items + "</DiamonShop>");
        // Built by hand for each row from the table just loaded. Going through openShop would
        // start the lobby again each time.
        auto shop = ShopScene::create();
        shop->initShop(lobby(), layer());
        engine::PageView* const view = shop->pageView(ShopScene::PAGE_DIAMOND);
        ASSERT_EQ(view->pageCount(), c.pages);
        // The page count is unsigned, so c.pages - 1 would wrap round to a huge index for the row
        // without items.
        if (c.pages > 0) {
            EXPECT_EQ(view->page(c.pages - 1)->children().size(), c.lastPageCards);
            // The last page's first card sits in the first slot.
            const engine::Node* const first = view->page(c.pages - 1)->children().front().get();
            EXPECT_EQ(first->position(), engine::Vec2(60, 380));
        }
        const std::vector<engine::Sprite*> dots = shop->pageDots();
        // Stops the test when the counts differ, because the loop below indexes both lists by the
        // number of dots.
        ASSERT_EQ(dots.size(), c.dotLeft.size());
        for (size_t i = 0; i < dots.size(); ++i) {
            EXPECT_FLOAT_EQ(dots[i]->boundingBox().minX(), c.dotLeft[i]);
            EXPECT_FLOAT_EQ(dots[i]->position().y, ShopScene::kDotY);
            EXPECT_EQ(dots[i]->pictureName(), i == 0 ? ShopScene::kDotCurrent : ShopScene::kDot);
        }
        // Takes this row's shop off the scene before the next one is built with a new table.
        shop->removeFromParent();
    }
}

TEST_F(ShopTest, TurningThePageMovesTheCurrentDot) {
    std::string items;
    // Seven items are the fewest that make a second page, and with it a row of dots.
    for (int i = 0; i < 7; ++i) items += Item(400 + i, "DiamondShop-X" + std::to_string(i), 0, 6);
    loadShop("<DiamonShop>" + items + "</DiamonShop>");
    ShopScene* const shop = openShop();
    // A drag of 300 to the left that begins over the cards: it has to turn the page and must not
    // count as a tap on a card.
    director().touchBegan({900, 300});
    director().touchMoved({600, 300});
    director().touchEnded({600, 300});
    EXPECT_EQ(shop->pageView(ShopScene::PAGE_DIAMOND)->currentPage(), 1u);
    const auto dots = shop->pageDots();
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0]->pictureName(), ShopScene::kDot);
    EXPECT_EQ(dots[1]->pictureName(), ShopScene::kDotCurrent);
    // The swipe bought nothing.
    EXPECT_EQ(confirm(layer()), nullptr);
    // Checked as well as the dialog, because a cheap money item can go straight to the host
    // without a question.
    EXPECT_TRUE(host->payments.empty());
}

TEST_F(ShopTest, ItemCardShowsWhatItSells) {
    ShopScene* const shop = openShop();
    // In this group the number in the action is the price in money, not the amount: Diamond30
    // costs 30 and brings 300 diamonds.
    ShopItemLayer* const diamonds = cardOf(*shop, ShopScene::PAGE_DIAMOND, "DiamondShop-Diamond30");
    ASSERT_NE(diamonds, nullptr);
    auto text = [](const ShopItemLayer& c, const char* name) {
        return c.root()->findDeep<engine::Text>(name)->text();
    };
    EXPECT_EQ(text(*diamonds, "txtGoodName"), "300钻石");
    EXPECT_EQ(text(*diamonds, "txtMoney"), "￥30");  // paid with money
    // A price in money has no diamond icon beside it, and its text stands at a position of its
    // own.
    EXPECT_FLOAT_EQ(diamonds->root()->findDeep("txtMoney")->position().x,
                    ShopItemLayer::kMoneyTextX);
    EXPECT_FALSE(diamonds->root()->findDeep("diamondIcon")->isVisible());
    EXPECT_EQ(text(*diamonds, "txtGiveCoin"), "15钻石");  // type 2 gives diamonds
    EXPECT_TRUE(diamonds->root()->findDeep("topIcon")->isVisible());

    ShopItemLayer* const gold = cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold50");
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(text(*gold, "txtMoney"), "50");  // paid in diamonds
    EXPECT_TRUE(gold->root()->findDeep("diamondIcon")->isVisible());
    EXPECT_EQ(text(*gold, "txtGiveCoin"), "50000金币");
    // The counterpart to the card above: without a gift both the gift icon and its text must be
    // hidden, not merely left empty.
    ShopItemLayer* const plain = cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold10");
    EXPECT_FALSE(plain->root()->findDeep("giftIcon")->isVisible());
    EXPECT_FALSE(plain->root()->findDeep("txtGiveCoin")->isVisible());
    EXPECT_FALSE(plain->root()->findDeep("topIcon")->isVisible());  // "null": no badge
}

TEST_F(ShopTest, ACardBuysOnATapNotOnADrag) {
    // The limit is 20 on each axis by itself. (19, -19) is still a tap although it is nearly 27
    // away in a straight line, while exactly 20 along one axis is already a drag, in either
    // direction.
    const std::pair<engine::Vec2, bool> cases[] = {
        {{0, 0}, true},   {{19, 0}, true},  {{0, 19}, true},   {{19, -19}, true},
        {{20, 0}, false}, {{0, 20}, false}, {{-25, 3}, false}, {{3, -20}, false},
    };
    ShopScene* const shop = openShop();
    // The gold cards can be touched only while their tab is showing.
    shop->clickCoin();
    for (const auto& [move, buys] : cases) {
        SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.y));
        // Looked up anew for each move, because a sideways drag may have shifted the page view and
        // cardOf scrolls it back to the card.
        ShopItemLayer* const gold = cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold10");
        const engine::Vec2 at{gold->worldBox().minX() + 80, gold->worldBox().maxY() - 80};
        director().touchBegan(at);
        director().touchMoved(at + move);
        director().touchEnded(at + move);
        EXPECT_EQ(confirm(layer()) != nullptr, buys);
        // A dialog left open would be found again in the next row and make a drag look like a
        // purchase.
        layer()->removeChildByTag(kWindowConfirmBuy);
        step();
    }
    // Its buy button buys at once.
    ShopItemLayer* const gold = cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold10");
    tap(*gold->root()->findDeep("btnGood"));
    EXPECT_NE(confirm(layer()), nullptr);
}

TEST_F(ShopTest, GoldBoughtWithDiamondsShowsTheServicesTreasure) {
    service.SetAnswer("diamondbuy",
                      R"({"action":"diamondbuy","result":1,"info":{"prop":3,"num":100000,)"
                      R"("price":10}})");
    ShopScene* const shop = openShop();
    // Set once the shop is open, so that the lobby starts with its usual treasure and the new
    // figures can come only from the request after the purchase. They match the deal: 30 - 10 = 20
    // diamonds and 52000 + 100000 = 152000 gold.
    service.SetAnswer("get_treasure_info",
                      R"({"action":"get_treasure_info","result":1,"info":{"Diamond":20,)"
                      R"("Gold":152000,"CostTicket":0,"ColorEgg":0,"SpinTicket":2}})");
    shop->clickCoin();
    tapCard(*cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold10"));
    ConfirmBuyScene* const dialog = confirm(layer());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->payTag(), ConfirmBuyScene::TAG_DIAMOND);
    EXPECT_EQ(dialog->info1()->text(), "是否花费 10钻石 购买 10万金币");
    pass(0.6f);
    tap(*dialog->payButton());
    // The cover lies on the shop, not on the lobby. It is up as soon as the button is tapped and
    // must be gone once the answer has been handled.
    EXPECT_TRUE(WaitingCover::isShown(shop));
    ASSERT_TRUE(pumpCalls("diamondbuy", 1));
    EXPECT_EQ(service.Last("diamondbuy")->field("id"), "3");
    EXPECT_EQ(service.Last("diamondbuy")->field("password"), g_pszUserPassword);
    EXPECT_FALSE(WaitingCover::isShown(shop));
    EXPECT_EQ(shopTip(*shop), "购买成功,获得金币X100000!");
    EXPECT_NE(shop->childByName("CoinFallingLayer"), nullptr);
    // The hall asks for the treasure and the props, and shows what the service says.
    ASSERT_TRUE(pumpCalls("get_treasure_info", 1));
    ASSERT_TRUE(pumpCalls("user_prop_count", 1));
    // The shop and the hall behind it each have their own money texts, so both are checked against
    // the one treasure answer.
    EXPECT_EQ(shopText(*shop, "txtDiamond"), "20");
    EXPECT_EQ(shopText(*shop, "txtCoin"), "152000");
    EXPECT_EQ(text("txtMoney"), "152000");
    // The coin shower ends by itself.
    pass(3);
    EXPECT_EQ(shop->childByName("CoinFallingLayer"), nullptr);
}

TEST_F(ShopTest, DiamondPurchaseCancelledOrRefused) {
    ShopScene* const shop = openShop();
    shop->clickProp();
    // Cancelled: nothing is asked.
    tapCard(*cardOf(*shop, ShopScene::PAGE_PROP, "PropShop-TimeCard2"));
    ASSERT_NE(confirm(layer()), nullptr);
    pass(0.6f);
    tap(*confirm(layer())->closeButton());
    // Leaves time for a request that must not come, so that the empty list below means something.
    settle();
    EXPECT_TRUE(service.Calls("diamondbuy").empty());
    EXPECT_FALSE(WaitingCover::isShown(shop));

    // Refused: the service's words, and the diamonds stay.
    service.SetAnswer("diamondbuy", R"({"action":"diamondbuy","result":0,"info":"库存不足"})");
    // Lets the dialog just closed disappear. The next one is found by the same tag, and the old
    // one could be returned in its place.
    pass(1);
    tapCard(*cardOf(*shop, ShopScene::PAGE_PROP, "PropShop-TimeCard2"));
    pass(0.6f);
    tap(*confirm(layer())->payButton());
    ASSERT_TRUE(pumpCalls("diamondbuy", 1));
    EXPECT_EQ(service.Last("diamondbuy")->field("id"), "295");
    EXPECT_EQ(shopTip(*shop), "库存不足");
    EXPECT_FALSE(WaitingCover::isShown(shop));
    // The lobby's starting amount: a refusal must not take the price off in advance.
    EXPECT_EQ(HallDataManager::getInstance()->getMyTreasure().lDiamond, 30);

    // Failed in transfer: the network message on the shop.
    service.FailWith("diamondbuy", 503);
    pass(1);
    tapCard(*cardOf(*shop, ShopScene::PAGE_PROP, "PropShop-TimeCard2"));
    pass(0.6f);
    tap(*confirm(layer())->payButton());
    // Waits for the text itself, because the words of the refusal before may still be on the shop
    // when the new answer arrives.
    ASSERT_TRUE(pump([&] { return shopTip(*shop) == LobbyScene::kNetworkFailed; }));
    EXPECT_FALSE(WaitingCover::isShown(shop));
}

TEST_F(ShopTest, TooFewDiamondsSendsThePlayerToTheDiamondTab) {
    // The card costs 10 diamonds: 9 are too few, and exactly 10 are enough.
    const std::pair<int64_t, int> cases[] = {{9, ConfirmBuyScene::TAG_NO_DIAMOND},
                                             {10, ConfirmBuyScene::TAG_DIAMOND}};
    ShopScene* const shop = openShop();
    for (const auto& [diamonds, tag] : cases) {
        SCOPED_TRACE(diamonds);
        HallDataManager::getInstance()->getMyTreasure().lDiamond = diamonds;
        // Needed in each row, since the first one ends on the diamond tab, where the gold card
        // could not be tapped.
        shop->clickCoin();
        tapCard(*cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold10"));
        ConfirmBuyScene* const dialog = confirm(layer());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->payTag(), tag);
        if (tag == ConfirmBuyScene::TAG_NO_DIAMOND) {
            EXPECT_EQ(dialog->info1()->text(), "您的钻石不足，请前往钻石商城购买！");
            pass(0.6f);
            // In this variant the pay button buys nothing; it takes the player to the tab where
            // diamonds are sold.
            tap(*dialog->payButton());
            EXPECT_EQ(shop->tab(), ShopScene::Tab::Diamond);
            EXPECT_EQ(shop->currentPage(), ShopScene::PAGE_DIAMOND);
        }
        layer()->removeChildByTag(kWindowConfirmBuy);
    }
}

TEST_F(ShopTest, DiamondsBoughtWithMoneyThroughTheHost) {
    // Both channels are on, so the price decides between them: 6 is within the SMS limit of 30 and
    // 68 is above it. The flags are set before the shop opens.
    g_nAppConfig = kAppConfigSmsPay | kAppConfigSdkPay;
    ShopScene* const shop = openShop();
    // 60 diamonds for 6: no question, the host's SMS payment.
    tapCard(*cardOf(*shop, ShopScene::PAGE_DIAMOND, "DiamondShop-Diamond6"));
    // The payment is recorded during the tap itself, so there is no pumping here.
    ASSERT_EQ(host->payments.size(), 1u);
    EXPECT_TRUE(host->payments[0].sms);
    EXPECT_EQ(host->payments[0].userId, 10001);
    EXPECT_EQ(host->payments[0].price, 6);
    EXPECT_EQ(host->payments[0].payFor, 0);
    EXPECT_EQ(host->payments[0].itemId, 0);  // diamonds: no item id

    // The host reports the payment; the hall asks for the treasure it bought.
    service.SetAnswer("get_treasure_info",
                      R"({"action":"get_treasure_info","result":1,"info":{"Diamond":90,)"
                      R"("Gold":52000,"SpinTicket":2}})");
    // Reports success for the 60 diamonds. The shop still takes its total from the service's
    // treasure answer, set just above to 90, which is the starting 30 plus 60.
    HostEntryPoints::OnPayResult(1, 0, 0, std::string(R"({"4":60})"));
    step(1, 0);
    EXPECT_EQ(lobbyTip(), LobbyScene::kPaySucceeded);
    ASSERT_TRUE(pumpCalls("get_treasure_info", 1));
    EXPECT_EQ(shopText(*shop, "txtDiamond"), "90");

    // 680 for 68: over the SMS limit of 30, the platform's payment after the question.
    tapCard(*cardOf(*shop, ShopScene::PAGE_DIAMOND, "DiamondShop-Diamond68"));
    // Asked of the lobby, because this purchase is paid with money.
    ConfirmBuyScene* const dialog = confirm(lobby());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->payTag(), ConfirmBuyScene::TAG_SDK);
    EXPECT_EQ(dialog->info1()->text(), "是否支付 68元,购买 680钻石?");
    pass(0.6f);
    tap(*dialog->payButton());
    ASSERT_EQ(host->payments.size(), 2u);
    EXPECT_FALSE(host->payments[1].sms);
    EXPECT_EQ(host->payments[1].account, "xiaoming");
    EXPECT_EQ(host->payments[1].price, 68);

    // Cancelled at the host: no treasure is asked, the player is told.
    service.ClearCalls();
    // The first argument tells the outcome: 1 was the success above, 2 is the cancelled payment
    // here. The calls were cleared beforehand, so a treasure request seen after settle() could
    // come only from this result.
    HostEntryPoints::OnPayResult(2, 0, 2, std::string());
    step(1, 0);
    EXPECT_EQ(lobbyTip(), LobbyScene::kPayNotDone);
    settle();
    EXPECT_TRUE(service.Calls("get_treasure_info").empty());
}

TEST_F(ShopTest, NoPaymentChannelSaysSo) {
    g_nAppConfig = 0;
    ShopScene* const shop = openShop();
    tapCard(*cardOf(*shop, ShopScene::PAGE_DIAMOND, "DiamondShop-Diamond6"));
    ConfirmBuyScene* const dialog = confirm(lobby());
    ASSERT_NE(dialog, nullptr);
    // Even the price of 6, which the SMS channel would take, ends in this dialog when neither
    // channel flag is set.
    EXPECT_EQ(dialog->payTag(), ConfirmBuyScene::TAG_CANT_PAY);
    EXPECT_EQ(dialog->info1()->text(), "找不到相应的支付通道，暂时无法完成支付哦！");
    EXPECT_TRUE(host->payments.empty());
}

TEST_F(ShopTest, GoldShopMoneyItemPaysThroughItsOwnList) {
    g_nAppConfig = kAppConfigSmsPay;
    // An item in the gold group that is paid with money, with 1 as its way of paying. Unlike the
    // diamond packs, which send 0 for both, the payment must carry that 1 and the item's id 3.
    loadShop("<GlodShop>" + Item(3, "GoldShop-Gold6", 1, 6, 0) + "</GlodShop>");
    ShopScene* const shop = openShop();
    shop->clickCoin();
    tapCard(*cardOf(*shop, ShopScene::PAGE_GOLD, "GoldShop-Gold6"));
    ASSERT_EQ(host->payments.size(), 1u);
    EXPECT_EQ(host->payments[0].price, 6);
    EXPECT_EQ(host->payments[0].payFor, 1);
    EXPECT_EQ(host->payments[0].itemId, 3);
}

TEST_F(ShopTest, VipTabButtonsBuyTheirCardsAndAPaidVipClosesTheDialog) {
    g_nAppConfig = kAppConfigSmsPay | kAppConfigSdkPay;
    ShopScene* const shop = openShop();
    shop->clickVIP();
    EXPECT_TRUE(shop->root()->findDeep("vipPanel")->isVisible());
    EXPECT_FALSE(shop->pageView(ShopScene::PAGE_DIAMOND)->isVisible());
    // The VIP tab shows a panel in place of the paged cards, so there is nothing for the dots to
    // count.
    EXPECT_TRUE(shop->pageDots().empty());
    auto nameOf = [&](const int i) {
        return shop->root()->findDeep<engine::Text>("txtVipName" + std::to_string(i))->text();
    };
    EXPECT_EQ(nameOf(1), "VIP年卡");  // button 1 buys "DiamondShop-Vip3"
    EXPECT_EQ(nameOf(3), "VIP周卡");
    // The buttons run from the dearest card to the cheapest, against the numbering of the actions:
    // button 1 is the year card for 298.
    const std::pair<int, int> cases[] = {{1, 298}, {2, 30}, {3, 10}};
    for (const auto& [button, price] : cases) {
        SCOPED_TRACE(button);
        tap(*shop->root()->findDeep("btnVIP" + std::to_string(button)));
        ConfirmBuyScene* const dialog = confirm(lobby());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->item()->nPrice, price);
        // The limit of 30 is inclusive, so the card for exactly 30 still goes by SMS and the one
        // for 298 by the platform's payment. The VIP cards show a dialog even for SMS, where the
        // diamond pack for 6 goes straight to the host.
        EXPECT_EQ(dialog->payTag(),
                  price <= 30 ? ConfirmBuyScene::TAG_SMS : ConfirmBuyScene::TAG_SDK);
        lobby()->removeChildByTag(kWindowConfirmBuy);
    }
    tap(*shop->root()->findDeep("btnSpecial"));
    auto* const vip = dynamic_cast<BuyVipScene*>(layer()->childByTag(BuyVipScene::kTag));
    ASSERT_NE(vip, nullptr);
    // A paid VIP: the hall asks for the VIP state and the dialog goes.
    service.SetAnswer("get_vip_info", R"({"action":"get_vip_info","result":1,)"
                                      R"("info":{"MemberOrder":1,"MemberOverDate":"2027-01-01"}})");
    // Cleared just before the result is reported, so that the single request waited for below is
    // the one it caused.
    service.ClearCalls();
    HostEntryPoints::OnPayResult(1, 101, 0, std::string(R"({"101":1})"));
    ASSERT_TRUE(pumpCalls("get_vip_info", 1));
    // Closing takes two stages: the dialog is marked as hiding at once but stays a child of the
    // layer until its time has run out, which is why its removal is checked a second later.
    EXPECT_TRUE(vip->isHiding());
    EXPECT_TRUE(HallDataManager::getInstance()->getVipState());
    pass(1);
    EXPECT_EQ(layer()->childByTag(BuyVipScene::kTag), nullptr);
}

TEST_F(ShopTest, VipDialogJoinsOrRenews) {
    startLobby();
    // One of the two bottom panels shows, depending on the VIP state. That state is set before the
    // dialog is created, and the dialog is taken away at the end of the row so the next one starts
    // afresh.
    for (const bool vip : {false, true}) {
        SCOPED_TRACE(vip);
        HallDataManager::getInstance()->getMyAccountInfo().nMemberOrder = vip ? 1 : 0;
        // The end time is shown to the minute: the 59 seconds are cut off, not rounded up.
        HallDataManager::getInstance()->getMyAccountInfo().strMemberOverDate =
            "2027-03-01 08:00:59";
        auto dialog = BuyVipScene::create(lobby());
        layer()->addChild(dialog, 0, BuyVipScene::kTag);
        pass(0.6f);
        EXPECT_EQ(dialog->root()->findDeep("bottom1")->isVisible(), !vip);
        EXPECT_EQ(dialog->root()->findDeep("bottom2")->isVisible(), vip);
        if (vip) {
            EXPECT_EQ(dialog->root()->findDeep<engine::Text>("txtLastTime")->text(),
                      "2027-03-01 08:00");
        }
        tap(*dialog->root()->findDeep(vip ? "btnRenew" : "btnJoin"));
        ConfirmBuyScene* const pay = confirm(lobby());
        ASSERT_NE(pay, nullptr);
        // Joining and renewing lead to the same item; just the panel and the button differ.
        EXPECT_EQ(pay->item()->strAction, "LobbyBuy-Vip");
        lobby()->removeChildByTag(kWindowConfirmBuy);
        dialog->removeFromParent();
    }
}

TEST_F(ShopTest, BackKeyClosesTheShopUnlessAConfirmationAndTheVipDialogAreBothOpen) {
    ShopScene* const shop = openShop();
    // Both dialogs are put behind the shop with z -1, and the shop is raised to 50. If a dialog
    // were in front, it could take the key first and the shop's own rule would not be tested.
    layer()->addChild(ConfirmBuyScene::create(), -1, kWindowConfirmBuy);
    layer()->addChild(BuyVipScene::create(lobby()), -1, BuyVipScene::kTag);
    shop->setZ(50);  // the shop in front hears the key first
    director().keyReleased(engine::Key::Back);
    EXPECT_FALSE(shop->isHiding());
    // Leaves the confirmation open on its own, which is not enough to hold the shop: the second
    // press closes it.
    layer()->removeChildByTag(BuyVipScene::kTag);
    director().keyReleased(engine::Key::Back);
    EXPECT_TRUE(shop->isHiding());
    pass(1);
    // The lobby gives up its shop once the hiding is over, not at the key press.
    EXPECT_EQ(lobby()->shop(), nullptr);
}

}  // namespace

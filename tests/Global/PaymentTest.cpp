/*
 * Follows a purchase from the choice of channel to the reply. GamePayment looks an item up by
 * group and name and, from g_nAppConfig and the price limits, either calls the host, opens a
 * ConfirmBuyScene on the screen or does nothing. A tap in the dialog leads to a host call or to a
 * reply to the listener, while results from the host come back by a separate path. The tests read
 * the outcome from m_host->calls, m_screen->heard and the dialog's tag. Config, limits and the
 * diamond source are global state.
 */
#include <gtest/gtest.h>

#include "BridgeFixture.h"
#include "Engine/Button.h"
#include "Engine/Text.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/SceneTags.h"
#include "Hall/HallDataManager.h"

namespace {

// Runs a lobby screen with a known user and a diamond count that a test can change at will through
// m_diamonds.
class PaymentTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        SetHallText(g_pszUserID, "42");
        SetHallText(g_pszUserAccount, "player");
        m_screen = RunScreen(kTagLobbyScene);
        // The lambda holds this, so the count is read at the moment of asking, and TearDown has to
        // remove the source before the fixture is gone.
        ConfirmBuyScene::setDiamondSource([this] { return m_diamonds; });
    }
    void TearDown() override {
        ConfirmBuyScene::setDiamondSource(nullptr);
        BridgeTest::TearDown();
    }
    // Makes m_screen the listener; the final 9 comes back as the last number of the host calls.
    void Buy(const std::string& group, const std::string& item) {
        GamePayment::getInstance()->init(m_screen, &PaymentScreen::onReply, group, item, 9);
    }
    ConfirmBuyScene* Dialog() const {
        return dynamic_cast<ConfirmBuyScene*>(m_screen->childByTag(GamePayment::kConfirmTag));
    }

    // Not owned: a test that runs another screen must hold shared() first if it still wants to
    // read this one.
    PaymentScreen* m_screen = nullptr;
    long long m_diamonds = 0;
};

TEST_F(PaymentTest, ChoosesTheChannel) {
    struct Case {
        const char* name;
        int config;
        int smsLimit;
        int sdkLimit;
        const char* group;
        const char* item;
        const char* hostCall;  // "" when none
        int dialogTag;         // -1 when no dialog
    };
    // The Dear lobby item costs 50. Over an SMS limit of 30 it falls through to the SDK, if the
    // config allows that; an SDK limit of 0 means none, while one of 40 leaves no channel and the
    // cannot-pay dialog opens. An item not found in the given group does nothing at all. GameBuy
    // does not fall back to the SDK.
    const Case cases[] = {
        {"SMS within its limit", 0x08, 30, 0, "LobbyBuy", "LobbyBuy-Cheap", "sms 42 6 1 501 9", -1},
        {"over the SMS limit, no SDK limit", 0x48 | 0x90, 30, 0, "LobbyBuy", "LobbyBuy-Dear",
         "sdk 42 player 50 1 502 9", -1},
        {"over the SMS limit, no SDK", 0x40, 30, 0, "LobbyBuy", "LobbyBuy-Dear", "",
         ConfirmBuyScene::TAG_CANT_PAY},
        {"over both limits", 0xD8, 30, 40, "LobbyBuy", "LobbyBuy-Dear", "",
         ConfirmBuyScene::TAG_CANT_PAY},
        {"not in the diamond shop", 0xD8, 0, 0, "DiamondShop", "LobbyBuy-Dear", "", -1},
        {"SMS limit 0 is no limit", 0x08, 0, 0, "LobbyBuy", "LobbyBuy-Dear", "sms 42 50 1 502 9",
         -1},
        {"in-game: SMS only", 0x90, 0, 0, "GameBuy", "GameBuy-Dear", "",
         ConfirmBuyScene::TAG_CANT_PAY},
        {"paid for nothing: item 0", 0x08, 0, 0, "LobbyBuy", "LobbyBuy-Free", "sms 42 6 0 0 9", -1},
        {"diamond shop item", 0x10, 0, 0, "DiamondShop", "DiamondShop-Diamond6",
         "sdk 42 player 6 0 0 9", -1},
        {"unknown item", 0xD8, 0, 0, "LobbyBuy", "LobbyBuy-None", "", -1},
        {"unknown group", 0xD8, 0, 0, "Elsewhere", "LobbyBuy-Cheap", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPurchases(c.smsLimit, c.sdkLimit);
        g_nAppConfig = c.config;
        m_host->calls.clear();
        // Removes the dialog of the case before, which Dialog() would otherwise find by its tag.
        m_screen->removeAllChildren();
        Buy(c.group, c.item);
        if (*c.hostCall) {
            EXPECT_EQ(m_host->calls, std::vector<std::string>{c.hostCall});
        } else {
            EXPECT_TRUE(m_host->calls.empty());
        }
        ConfirmBuyScene* const dialog = Dialog();
        if (c.dialogTag < 0) {
            EXPECT_EQ(dialog, nullptr);
        } else {
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->payTag(), c.dialogTag);
            EXPECT_EQ(dialog->z(), 0);  // information only, no callback
        }
    }
}

TEST_F(PaymentTest, ConfirmationAnswersReachTheListener) {
    g_nAppConfig = 0x08;
    Buy("LobbyBuy", "LobbyBuy-Tip");
    ConfirmBuyScene* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->z(), GamePayment::kConfirmZOrder);
    EXPECT_EQ(dialog->payTag(), ConfirmBuyScene::TAG_SMS);
    EXPECT_EQ(dialog->info1()->text(), "是否支付 6元,购买 N503?");
    step(0.6f);  // slid in
    tapOn(*dialog->payButton());
    EXPECT_EQ(m_host->calls, std::vector<std::string>{"sms 42 6 1 503 9"});
    step(0.6f, 2);
    EXPECT_EQ(Dialog(), nullptr);  // slid out and gone

    Buy("LobbyBuy", "LobbyBuy-Tip");
    step(0.6f);
    tapOn(*Dialog()->closeButton());
    // heard has not been cleared in this test, so the single entry also shows that paying by SMS
    // told the listener nothing.
    EXPECT_EQ(m_screen->heard, std::vector<std::string>{"reply CPayClose"});

    // A lobby purchase paid in diamonds comes back as the item itself.
    m_screen->heard.clear();
    m_diamonds = 100;
    Buy("LobbyBuy", "LobbyBuy-Gems");
    step(0.6f);
    EXPECT_EQ(Dialog()->payTag(), ConfirmBuyScene::TAG_DIAMOND);
    tapOn(*Dialog()->payButton());
    EXPECT_EQ(m_screen->heard, std::vector<std::string>{"reply CPayDiamonditem LobbyBuy-Gems"});
}

TEST_F(PaymentTest, HostResultsGoToTheRunningLobbyOrTable) {
    GamePayment& payment = *GamePayment::getInstance();
    payment.onPaymentResultEvent(1, 2, 0, "ok");
    payment.onSDKQuitAccountEvent(3);
    EXPECT_EQ(m_screen->heard, (std::vector<std::string>{"result 1 2 0 ok", "quit 3"}));

    // A listener on another screen hears it while the table runs.
    g_nAppConfig = 0x08;
    Buy("LobbyBuy", "LobbyBuy-Tip");
    // Keeps the lobby screen alive after the table replaces it, since m_screen is read again
    // below.
    auto keep = m_screen->shared();
    PaymentScreen* const table = RunScreen(kTagGameTableScene);
    // A null message is passed on as empty text, and it goes to the listener in place of the
    // table.
    payment.onPaymentResultEvent(1, 2, 3, nullptr);
    EXPECT_EQ(m_screen->heard.back(), "result 1 2 3 ");
    EXPECT_TRUE(table->heard.empty());

    RunScreen(kTagWelcomeScene);
    // The welcome screen is neither lobby nor table, so the event is dropped even though the
    // listener is still alive; the last entry stays the one from before.
    payment.onPaymentResultEvent(1, 2, 0, "dropped");
    EXPECT_EQ(m_screen->heard.back(), "result 1 2 3 ");
}

// The confirmation dialog's choice of text and pay button, by item and means.
TEST_F(PaymentTest, ConfirmationDialogChoosesItsButton) {
    struct Case {
        const char* name;
        const char* action;
        int payFor;
        int price;
        long long diamonds;
        int config;
        bool withTip;
        int tag;
        const char* info1;
    };
    // nPayFor is 1 for money and 2 for diamonds. At a price of 20, 19 diamonds fall short and 20
    // are enough. The count of 1LL << 40 would become 0 if it were cut to 32 bits, and the dialog
    // would then report a shortage.
    const Case cases[] = {
        {"no tip", "LobbyBuy-X", 1, 6, 0, 0xD8, false, 1002,
         "找不到相应的支付通道，暂时无法完成支付哦！"},
        {"no tip, in game", "GameBuy-X", 1, 6, 0, 0xD8, false, 1002,
         "您的道具不足，游戏结束后，请到商城购买！"},
        {"prop shop, diamonds short", "PropShop-X", 2, 20, 19, 0, true, 1000,
         "您的钻石不足，请前往钻石商城购买！"},
        {"prop shop, diamonds exact", "PropShop-X", 2, 20, 20, 0, true, 1001,
         "是否花费 20钻石 购买 Thing"},
        {"in game, diamonds short", "GameBuy-X", 2, 20, 0, 0, true, 1000,
         "您的钻石不足，游戏结束后请到商城购买！"},
        {"lobby, diamonds short", "LobbyBuy-X", 2, 20, 0, 0, true, 1000,
         "您的钻石不足，请到商城购买！"},
        {"lobby, diamonds enough", "LobbyBuy-X", 2, 20, 1LL << 40, 0, true, 1001,
         "是否花费 20钻石,购买 Thing?"},
        {"money, SMS", "LobbyBuy-X", 1, 6, 0, 0x48, true, 1003, "是否支付 6元,购买 Thing?"},
        {"money over the SMS limit, SDK", "LobbyBuy-X", 1, 60, 0, 0xD8, true, 1004,
         "是否支付 60元,购买 Thing?"},
        {"money, no channel", "LobbyBuy-X", 1, 6, 0, 0, true, 1002,
         "找不到相应的支付通道，暂时无法完成支付哦！"},
        {"in game money, no SMS", "GameBuy-X", 1, 6, 0, 0x90, true, 1002,
         "您的道具不足，游戏结束后，请到商城购买！"},
    };
    // With this limit a price of 6 can go by SMS, while 60 moves on to the SDK.
    GamePayment::getInstance()->_nMaxSMSCanPay = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_diamonds = c.diamonds;
        g_nAppConfig = c.config;
        ShopPropInfo item;
        item.nID = 7;
        item.strAction = c.action;
        item.nPayFor = c.payFor;
        item.nPrice = c.price;
        item.strName = "Thing";
        item.strDescription = "Desc";
        auto dialog = ConfirmBuyScene::create();
        dialog->setShopBuyData(&item, c.withTip);
        EXPECT_EQ(dialog->payTag(), c.tag);
        EXPECT_EQ(dialog->info1()->text(), c.info1);
        if (c.tag == 1002 || (c.tag == 1000 && std::string(c.action).rfind("PropShop", 0) == 0)) {
            EXPECT_EQ(dialog->info1()->position().y, ConfirmBuyScene::kRaisedInfoY);
        }
    }
}

TEST_F(PaymentTest, ConfirmationButtonsAnswerOnce) {
    std::vector<std::string> answers;
    auto dialog = ConfirmBuyScene::create();
    m_screen->addChild(dialog);
    // Records the tag with the kind of answer. pItem is looked at before strEvent, and a null
    // answer is allowed for.
    dialog->setCallback([&answers](ConfirmBuyScene& d, const PayAnswer* a) {
        answers.push_back(std::to_string(d.payTag()) + ":" +
                          (a == nullptr ? "none"
                           : a->pItem   ? "item"
                                        : a->strEvent));
    });
    ShopPropInfo item;
    item.strAction = "PropShop-X";
    item.nPayFor = 2;
    item.nPrice = 5;
    m_diamonds = 5;
    dialog->setShopBuyData(&item, true);
    step(0.6f);
    tapOn(*dialog->payButton());
    tapOn(*dialog->payButton());  // hiding: no second answer
    EXPECT_EQ(answers, std::vector<std::string>{"1001:item"});

    // The information dialog's button only closes it.
    answers.clear();
    auto info = ConfirmBuyScene::create();
    m_screen->addChild(info);
    info->setCallback([&answers](ConfirmBuyScene&, const PayAnswer*) { answers.push_back("x"); });
    info->setShowInfo("T", "only one line", "");
    EXPECT_EQ(info->info1()->fontSize(), ConfirmBuyScene::kInfoFontSize);
    EXPECT_EQ(info->info1()->position().y, ConfirmBuyScene::kInfoOnlyY);
    step(0.6f);
    tapOn(*info->payButton());
    // A callback is set and still not called: here the pay button serves only to close.
    EXPECT_TRUE(answers.empty());
    step(0.6f, 2);
    EXPECT_EQ(info->parent(), nullptr);
}

}  // namespace

namespace {

TEST_F(PaymentTest, DiamondsComeFromTheHallTreasure) {
    ConfirmBuyScene::setDiamondSource(nullptr);
    TreasureInfo& treasure = HallDataManager::getInstance()->getMyTreasure();
    // The treasure belongs to a singleton, so a copy is put back at the end; the check is an
    // EXPECT, which lets that line run even on failure.
    const TreasureInfo saved = treasure;
    // Cut to 32 bits this would read 705032704.
    treasure.lDiamond = 5'000'000'000LL;  // beyond 32 bits
    EXPECT_EQ(ConfirmBuyScene::treasureDiamonds(), 5'000'000'000LL);
    treasure = saved;
}

}  // namespace

// The feature screens in the real lobby: its buttons open them through the
// openers installed at start-up, their requests go through the lobby's
// senders, and the lobby hands their answers back.

#include <gtest/gtest.h>

#include "Global/QuestionScene.h"
#include "Hall/Arena/ArenaEnterTipsScene.h"
#include "Hall/Exchange/ExchangeShopScene.h"
#include "Hall/HallWindow/HallWindow.h"
#include "Hall/HallWindow/LobbyHallHost.h"
#include "Hall/Lottery/LotteryScene.h"
#include "Hall/Mail/MailScene.h"
#include "Hall/Sign/SignInLayer.h"
#include "Hall/Sign/SignRewardItem.h"
#include "Lobby/LobbyFixture.h"

namespace {

class InLobbyTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LobbyHallHost::installOpeners();
        // Signed today: the sign-in screen does not open by itself over the hall.
        service.SetAnswer(
            "get_sign_info",
            R"({"action":"get_sign_info","result":1,"info":{"signin":3,"signed":true}})");
    }
    // Lets the screen slide in and its first answers arrive.
    void open() {
        pass(0.7f);
        settle();
    }
};

TEST_F(InLobbyTest, HallButtonsOpenTheFeatureScreens) {
    struct Case {
        const char* button;
        int tag;
        const char* kind;
        bool inSubMenu;
    };
    const Case cases[] = {
        {"btnMail", kWindowMail, "MailScene", false},
        {"btnTask", kWindowTask, "TaskScene", false},
        {"btnLottery", kWindowLottery, "LotteryScene", false},
        {"btnExchange", kWindowExchange, "ExchangeShopScene", false},
        {"btnSetting", kWindowSettings, "GameSettingsLayer", false},
        {"btnHead", kWindowUserInfo, "UserInfoLayer", false},
        {"btnHelp", kWindowHelp, "HelpLayer", true},
        {"btnNotice", kWindowNotice, "NoticeScene", true},
    };
    startLobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (c.inSubMenu) tapWidget("btnMenu");
        tapWidget(c.button);
        engine::Node* const window = lobby()->findWindow(c.tag);
        ASSERT_NE(window, nullptr);
        EXPECT_STREQ(window->kind(), c.kind);
        open();
        window->removeFromParent();
    }
    // The mailbox's list came through the lobby's sender and back.
    const WebCall mail = *service.Last("get_user_email");
    EXPECT_EQ(mail.field("userid"), "10001");
}

TEST_F(InLobbyTest, MailAndLotteryWorkThroughTheLobby) {
    startLobby();
    tapWidget("btnMail");
    auto* const mail = dynamic_cast<MailScene*>(lobby()->findWindow(kWindowMail));
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(pump([&] { return mail->isReady() && !mail->items().empty(); }));
    mail->removeFromParent();

    tapWidget("btnLottery");
    auto* const lottery = dynamic_cast<LotteryScene*>(lobby()->findWindow(kWindowLottery));
    ASSERT_NE(lottery, nullptr);
    open();
    ASSERT_TRUE(pump([&] { return !lottery->hasWaitingCover(); }));
    lottery->clickStart();
    ASSERT_TRUE(pumpCalls("run_spin", 1));
    ASSERT_TRUE(pump([&] { return lottery->isTurning(); }));
    pass(LotteryScene::kTurnSeconds + 1);
    EXPECT_FLOAT_EQ(lottery->wheel()->rotation(), LotteryScene::EndAngle(1));
    // The lottery's exchange button opens the exchange shop at its phone-fee tab.
    tap(*lottery->findDeep("btnExchange"));
    auto* const shop = dynamic_cast<ExchangeShopScene*>(lobby()->findWindow(kWindowExchange));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->showType(), ExchangeShopScene::SHOW_PHONE);
    open();
    ASSERT_TRUE(pumpCalls("get_exchange_list", 1));
    EXPECT_EQ(service.Last("get_exchange_list")->field("propid"), "260");
}

TEST_F(InLobbyTest, SignInOpensByItselfAndTheLobbyMarkFollowsTheService) {
    service.SetAnswer("get_sign_info", TestWebAnswers::Default("get_sign_info", {}));
    startLobby();
    // The service says two days signed, not today: the screen opens by itself.
    ASSERT_TRUE(pump([&] { return lobby()->findWindow(kWindowSignIn) != nullptr; }));
    auto* const sign = dynamic_cast<SignInLayer*>(lobby()->findWindow(kWindowSignIn));
    ASSERT_NE(sign, nullptr);
    open();
    ASSERT_EQ(sign->items().size(), 7u);
    EXPECT_EQ(sign->items()[2]->mark(), SignRewardItem::Mark::Receive);
    EXPECT_TRUE(widget("newSign")->isVisible());
    tap(*sign->items()[2]->root()->findDeep("bgItem"));
    auto* const question = dynamic_cast<QuestionScene*>(sign->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    question->answer(question->cancelAnswer());  // sign in without joining the VIP
    ASSERT_TRUE(pumpCalls("sign_in", 1));
    EXPECT_EQ(sign->items()[2]->mark(), SignRewardItem::Mark::Received);
    EXPECT_FALSE(widget("newSign")->isVisible());
}

TEST_F(InLobbyTest, RunningMatchTipPassesTheChoiceToTheLobby) {
    startLobby();
    lobby()->sendGetRunningMatchRequest();
    ASSERT_TRUE(pumpCalls("get_running_match", 1));
    auto* const tip = dynamic_cast<ArenaEnterTipsScene*>(lobby()->findWindow(kWindowArenaTips));
    ASSERT_NE(tip, nullptr);
    open();
    // The lobby counts the time down and the tip redraws it.
    const std::string before = tip->root()->findDeep<engine::Text>("txtSurplusTime")->text();
    pass(1.1f);
    EXPECT_NE(tip->root()->findDeep<engine::Text>("txtSurplusTime")->text(), before);
    tap(*tip->root()->findDeep("btnGiveUp"));
    ASSERT_TRUE(pumpCalls("finish_match", 1));
    EXPECT_EQ(service.Last("finish_match")->field("matchid"), "7");
}

}  // namespace

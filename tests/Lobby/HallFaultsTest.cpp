// Faults of the plain hall that are mended: a click sound only for clicks,
// no table music coming back in the hall, the sign-in mark following the
// service, the shop's cover timing out, answers after the hall is gone.

#include "Engine/Button.h"
#include "Engine/PageView.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/QuestionScene.h"
#include "Hall/Lobby/WaitingCover.h"
#include "Hall/Shop/ShopItemLayer.h"
#include "Hall/Shop/ShopScene.h"
#include "LobbyFixture.h"

namespace {

TEST_F(LobbyTest, OnlyClicksMakeTheClickSound) {
    startLobby();
    // A payment the game starts by itself (the table does, when it seats a
    // player short of gold) is no click.
    int before = clicks();
    GamePayment::getInstance()->init(
        lobby(), [](engine::Node&, const PaymentReply&) {}, "LobbyBuy", "LobbyBuy-NorGold", 0);
    EXPECT_EQ(clicks(), before);
    lobby()->removeChildByTag(kWindowConfirmBuy);
    // One click, one sound: the recharge button starts a payment too.
    before = clicks();
    tapWidget("btnRecharge");
    EXPECT_EQ(clicks(), before + 1);
    lobby()->removeChildByTag(kWindowConfirmBuy);
    // The no-gold question's button, then its payment: still one.
    lobby()->doShowNoGoldTips(LobbyScene::NOGOLD_BUY);
    g_nCurrentRoomType = 1;
    auto* const question = dynamic_cast<QuestionScene*>(lobby()->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    before = clicks();
    tap(*question->okButton());
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_NE(lobby()->childByTag(kWindowConfirmBuy), nullptr);
}

TEST_F(LobbyTest, TableMusicNeverComesBackInTheHall) {
    startLobby();
    // The hall plays its own track once.
    const std::string hallTrack =
        base::FileUtils::FullPath(SoundMgr::trackPath(AudioSwitchGameEmotionNormal));
    const std::string tenseTrack =
        base::FileUtils::FullPath(SoundMgr::trackPath(AudioSwitchGameEmotionTense));
    EXPECT_EQ(audio->music, hallTrack);
    EXPECT_FALSE(audio->musicLoop);
    director().pushScene(GameTableScene::scene(0, 0, 0, lobby()));
    ASSERT_EQ(runningTag(), kTagGameTableScene);
    ISoundMgr* const sound = SoundMgr::getInstance();
    EXPECT_EQ(sound->GetSceneMode(), AudioSwitchSceneModeTable);
    sound->doPlayBackgroundMusic(AudioSwitchGameEmotionTense);
    ASSERT_TRUE(audio->musicActive);
    sound->SetMuteMode(true);  // the player mutes at the table
    EXPECT_TRUE(audio->musicPaused);
    director().popScene();
    ASSERT_EQ(runningTag(), kTagLobbyScene);
    EXPECT_EQ(sound->GetSceneMode(), AudioSwitchSceneModeHall);
    sound->SetMuteMode(false);  // ... and unmutes in the hall
    EXPECT_NE(audio->music, tenseTrack);
    EXPECT_FALSE(audio->musicActive && !audio->musicPaused);
}

TEST_F(LobbyTest, SignInMarkFollowsTheServiceOnly) {
    registerWindows({kWindowSignIn});
    startLobby();
    // Today is not signed: the mark shows and the sign-in screen opens by itself.
    EXPECT_TRUE(widget("newSign")->isVisible());
    RecordingWindow* const signIn = openedWindow(kWindowSignIn);
    ASSERT_NE(signIn, nullptr);
    EXPECT_TRUE(signIn->heard("get_sign_info ok"));

    service.SetAnswer("sign_in", R"({"action":"sign_in","result":0,"info":"签到失败"})");
    lobby()->sendUserSignInMsg();
    ASSERT_TRUE(pumpCalls("sign_in", 1));
    EXPECT_TRUE(signIn->heard("sign_in refused"));
    EXPECT_TRUE(widget("newSign")->isVisible());
    EXPECT_FALSE(HallDataManager::getInstance()->getSignInfo().bSignedToday);
    EXPECT_EQ(text("txtMoney"), "52000");

    service.SetAnswer("sign_in", R"({"action":"sign_in","result":1,"info":{"SignIn":3,)"
                                 R"("Gold":500,"PropID":0,"PropCount":0}})");
    lobby()->sendUserSignInMsg();
    ASSERT_TRUE(pumpCalls("sign_in", 2));
    EXPECT_TRUE(signIn->heard("sign_in ok"));
    EXPECT_FALSE(widget("newSign")->isVisible());
    EXPECT_EQ(text("txtMoney"), "52500");
}

TEST_F(LobbyTest, ShopDiamondCoverTimesOutWithAMessage) {
    startLobby();
    ShopScene* const shop = lobby()->openShop(false);
    pass(1);
    service.Hold("diamondbuy");
    shop->clickCoin();
    ShopItemLayer* gold = nullptr;
    for (const auto& c : shop->pageView(ShopScene::PAGE_GOLD)->page(0)->children())
        if (auto* item = dynamic_cast<ShopItemLayer*>(c.get());
            item->item().strAction == "GoldShop-Gold10")
            gold = item;
    ASSERT_NE(gold, nullptr);
    tap(*gold->root()->findDeep("btnGood"));
    auto* const dialog = dynamic_cast<ConfirmBuyScene*>(layer()->childByTag(kWindowConfirmBuy));
    ASSERT_NE(dialog, nullptr);
    pass(0.6f);
    tap(*dialog->payButton());
    ASSERT_TRUE(WaitingCover::isShown(shop));
    pass(WaitingCover::kTimeoutSeconds + 1);
    EXPECT_FALSE(WaitingCover::isShown(shop));
    const AlertLayer* const tip = alertOn(shop);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->text(), LobbyScene::kNetworkFailed);
    service.Release();
    settle();
}

TEST_F(LobbyTest, AnswersArrivingAfterTheHallIsGoneAreDropped) {
    service.Hold("get_treasure_info");
    director().runWithScene(LobbyScene::scene(0));
    step(1, 0);
    ASSERT_TRUE(pump([&] { return !service.Calls("get_treasure_info").empty(); }));
    // Back to the login scene: the hall goes.
    lobby()->doGoBackToLoginScene();
    step(2, 0);
    ASSERT_EQ(lobby(), nullptr);
    service.Release();
    settle();
    EXPECT_EQ(director().runningScene()->name(), "login");
}

}  // namespace

// Purchases from the hall through the desktop host's in-window confirmation,
// lobby purchases paid in diamonds from the payment tip, and the arena's
// answers and countdown.

#include "Base/SettingsStore.h"
#include "Engine/Button.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/Desktop/DesktopHost.h"
#include "Global/LuaInteractionManager.h"
#include "Global/QuestionScene.h"
#include "Hall/Shop/ShopScene.h"
#include "LobbyFixture.h"

namespace {

class HallPaymentTest : public LobbyTest {
protected:
    QuestionScene* hostQuestion() {
        return dynamic_cast<QuestionScene*>(
            director().runningScene()->childByTag(DesktopHost::kTagHostDialog));
    }
    // The recharge button, through the confirmation, to the host's question.
    void rechargeToTheHost() {
        tapWidget("btnRecharge");
        auto* const confirm =
            dynamic_cast<ConfirmBuyScene*>(lobby()->childByTag(kWindowConfirmBuy));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->payTag(), ConfirmBuyScene::TAG_SMS);
        pass(0.6f);
        tap(*confirm->payButton());
        ASSERT_NE(hostQuestion(), nullptr);
    }
};

TEST_F(HallPaymentTest, DesktopHostAsksInTheWindowAndTheHallShowsTheResult) {
    HostApplication::install(
        std::make_shared<DesktopHost>(base::SettingsStore::Shared(), DesktopHost::thisBuild()));
    g_nAppConfig = kAppConfigSmsPay;
    startLobby();
    service.SetAnswer("get_treasure_info",
                      R"({"action":"get_treasure_info","result":1,"info":{"Diamond":30,)"
                      R"("Gold":112000,"SpinTicket":2}})");
    service.ClearCalls();
    rechargeToTheHost();
    tap(*hostQuestion()->okButton());
    step(2, 0);  // the host's result comes at the next frame
    EXPECT_EQ(lobbyTip(), LobbyScene::kPaySucceeded);
    ASSERT_TRUE(pumpCalls("get_treasure_info", 1));
    EXPECT_EQ(text("txtMoney"), "112000");

    // Cancelled in the window: nothing is asked, the player is told.
    pass(LobbyScene::kTipSeconds + 0.1f);
    service.ClearCalls();
    rechargeToTheHost();
    tap(*hostQuestion()->cancelButton());
    step(2, 0);
    EXPECT_EQ(lobbyTip(), LobbyScene::kPayNotDone);
    settle();
    EXPECT_TRUE(service.Calls("get_treasure_info").empty());
}

TEST_F(HallPaymentTest, LobbyPurchasePaidInDiamondsBuysOrOpensTheShop) {
    startLobby();
    // 20 diamonds for "LobbyBuy-QuickGold": the player has 30.
    service.ClearCalls();
    lobby()->doBuyPropByMoneyEvent("LobbyBuy", "LobbyBuy-QuickGold", 0);
    ShopPropInfo item =
        *GameConstantsData::getInstance()->getLobbyBuyInfoByAction("LobbyBuy-QuickGold");
    PaymentReply reply{GamePayment::kEventDiamond, &item};
    lobby()->onPaymentTipLayerEvent(lobby(), &reply);
    EXPECT_TRUE(lobby()->hasWaitingCover());
    ASSERT_TRUE(pumpCalls("diamondbuy", 1));
    EXPECT_EQ(service.Last("diamondbuy")->field("id"), "504");
    EXPECT_FALSE(lobby()->hasWaitingCover());

    // Too few diamonds: the shop opens instead.
    HallDataManager::getInstance()->getMyTreasure().lDiamond = 5;
    service.ClearCalls();
    lobby()->onPaymentTipLayerEvent(lobby(), &reply);
    settle();
    EXPECT_TRUE(service.Calls("diamondbuy").empty());
    ASSERT_NE(lobby()->shop(), nullptr);
    EXPECT_EQ(lobby()->shop()->tab(), ShopScene::Tab::Diamond);
    // Events without an item change nothing.
    PaymentReply close{GamePayment::kEventClose, nullptr};
    lobby()->onPaymentTipLayerEvent(lobby(), &close);
    EXPECT_FALSE(lobby()->hasWaitingCover());
}

TEST_F(HallPaymentTest, ArenaJoinRunningMatchAndCountdown) {
    registerWindows({kWindowArenaTips, kWindowArenaRoundEnd});
    startLobby();
    // A running match: its tip opens and hears the countdown.
    lobby()->sendGetRunningMatchRequest();
    EXPECT_TRUE(lobby()->hasWaitingCover());
    ASSERT_TRUE(pumpCalls("get_running_match", 1));
    EXPECT_FALSE(lobby()->hasWaitingCover());
    RecordingWindow* const tips = openedWindow(kWindowArenaTips);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->args.nMatchID, 7);
    EXPECT_EQ(tips->name(), "ArenaEnterTipsScene");
    ArenaState& arena = HallDataManager::getInstance()->getArenaState();
    EXPECT_EQ(arena.nLeftTime, 3600);
    pass(3);
    EXPECT_EQ(arena.nLeftTime, 3597);
    EXPECT_EQ(tips->arenaTicks, 3);

    // Giving up finishes the match and opens the round end, whose second
    // button joins again.
    lobby()->onArenaTipsChoice(1);
    ASSERT_TRUE(pumpCalls("finish_match", 1));
    EXPECT_EQ(service.Last("finish_match")->field("matchid"), "7");
    EXPECT_EQ(lobby()->findWindow(kWindowArenaTips), nullptr);
    ASSERT_NE(openedWindow(kWindowArenaRoundEnd), nullptr);
    EXPECT_EQ(HallDataManager::getInstance()->getArenaResult().nMaxScore, 45);
    lobby()->onArenaRoundEndChoice(2);
    ASSERT_TRUE(pumpCalls("join_match", 1));
    EXPECT_EQ(service.Last("join_match")->field("matchid"), "7");
    // The arena room (server type 4) is entered with its state.
    ASSERT_EQ(runningTag(), kTagGameTableScene);
    EXPECT_EQ(g_nCurrentServerType, 4);
    EXPECT_EQ(arena.nStamina, 3);
    EXPECT_EQ(arena.nLeftTime, 86400);
    director().popScene();
    ASSERT_EQ(runningTag(), kTagLobbyScene);

    // Refusals: an error code is a tip, a dialog answer a question.
    service.SetAnswer("join_match",
                      R"({"action":"join_match","result":0,"errorcode":1,"info":"体力不足"})");
    lobby()->sendJoinMatchRequest(7);
    ASSERT_TRUE(pumpCalls("join_match", 2));
    EXPECT_EQ(lobbyTip(), "体力不足");
    EXPECT_EQ(runningTag(), kTagLobbyScene);
    service.SetAnswer("join_match",
                      R"({"action":"join_match","result":0,"dialog":1,"info":"比赛未开始"})");
    lobby()->sendJoinMatchRequest(7);
    ASSERT_TRUE(pumpCalls("join_match", 3));
    auto* const question = dynamic_cast<QuestionScene*>(lobby()->childByTag(kTagQuestionDialog));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findDeep<engine::Text>("txtInfo1")->text(), "比赛未开始");
    // Continuing a match enters its arena room like a room server's answer.
    lobby()->onArenaTipsChoice(2);
    ASSERT_TRUE(pumpCalls("continue_match", 1));
    EXPECT_EQ(runningTag(), kTagGameTableScene);
}

}  // namespace

namespace {

TEST_F(LobbyTest, TheScriptsReachTheHall) {
    startLobby();
    LuaInteractionManager& scripts = *LuaInteractionManager::getInstance();
    ASSERT_EQ(scripts.lobby(), lobby());
    scripts.rankOperate(3);  // the shop
    EXPECT_NE(lobby()->shop(), nullptr);
    lobby()->shop()->removeFromParent();
    service.ClearCalls();
    scripts.activityOperate(6, 1);  // the gift bag, behind the waiting cover
    EXPECT_TRUE(lobby()->hasWaitingCover());
    ASSERT_TRUE(pumpCalls("get_gift_bag", 1));
    EXPECT_FALSE(lobby()->hasWaitingCover());
    HallDataManager::getInstance()->getMyHallInfo().nGiftBagFlag = 4;  // the surprise bag bought
    scripts.activityOperate(7, 1);
    EXPECT_EQ(lobbyTip(), LuaInteractionManager::kBoughtSurprise);
    scripts.rankOperate(1);  // quick start
    ASSERT_TRUE(pumpCalls("quick_start_game", 1));
    // The hall gone, the scripts no longer reach it.
    director().reset();
    EXPECT_EQ(scripts.lobby(), nullptr);
}

}  // namespace

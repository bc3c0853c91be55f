// The panels beside the table, driven by touches as a player would: the card
// counter and the missions opened, used and closed, the lucky chest's tip and
// its opening; and the two building blocks every screen uses, the sliding
// dialog base and the coin shower.

#include <algorithm>
#include <cstring>

#include "Engine/ColorLayer.h"
#include "Engine/Label.h"
#include "Engine/MenuItem.h"
#include "Engine/Scene.h"
#include "Engine/Sprite.h"
#include "FakeTableScene.h"
#include "Game/Panels/GameMissionLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Global/AlertLayer.h"
#include "Global/CoinFallingLayer.h"
#include "Global/EffectLayer.h"
#include "TableTestFixture.h"

namespace {

class SidePanelTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        g_nCurrentServerType = kServerTypeGold;
        g_bIsOfflineMode = true;  // texts as they are, no GBK
        auto scene = engine::Scene::create();
        m_layer = GameTableLayer::create(&m_scene);
        scene->addChild(m_layer);
        director().runWithScene(scene);
        step();
        m_layer->setTableUserChairID(0, 7, 1);
    }
    GameTableLayer* table() const override { return m_layer.get(); }
    engine::Node* find(const char* name) const { return m_layer->findDeep(name); }
    std::string alert() const {
        auto* a = dynamic_cast<AlertLayer*>(m_layer->childByTag(kTagAlertLayer));
        return a != nullptr ? a->text() : "";
    }
    void restorePlay() {
        CMD_S_StatusPlay rec{};
        rec.cbHandCard[0] = 0x03;
        rec.cbHandCardCount[0] = 17;
        rec.cbHandCardCount[1] = 1;
        rec.cbHandCardCount[2] = 17;
        rec.wLandUser = 0;
        rec.wTurnWiner = 0;
        rec.wCurrentUser = 2;
        rec.cbTimeOut = 30;
        rec.lCellScore = 1;
        ASSERT_TRUE(m_layer->onSubGameStatus(GAME_STATUS_PLAY, &rec, sizeof rec));
        step();
    }
    static tagGameTaskInfo Task(const uint16_t kind, const uint16_t target, const uint16_t progress,
                                const uint32_t id) {
        tagGameTaskInfo t{};
        t.wTaskKind = kind;
        t.wTargetCount = target;
        t.wProgress = progress;
        t.dwTaskID = id;
        std::snprintf(t.szTaskName, sizeof t.szTaskName, "任务%u", id);
        std::snprintf(t.szTaskAward, sizeof t.szTaskAward, "%s", "100金币");
        return t;
    }
    void sendTasks(const std::vector<tagGameTaskInfo>& tasks) {
        m_layer->onSubGameTaskInfo(tasks.data(),
                                   static_cast<uint16_t>(tasks.size() * sizeof(tagGameTaskInfo)));
    }

    FakeScene m_scene;
    std::shared_ptr<GameTableLayer> m_layer;
};

TEST_F(SidePanelTest, TheCardCounterOpensForAHandAndCloses) {
    GameRecordLayer* counter = m_layer->recordLayer();
    ASSERT_NE(counter, nullptr);
    m_layer->onSubUpdateRecordCount(2);
    restorePlay();
    engine::Node* button = find("menuGameRecord");
    // The first press uses a counter; the room's answer opens the counts.
    tapNode(*button);
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"counter"});
    EXPECT_FALSE(counter->isRecordLayerOpened());
    m_layer->onSubUserUsePropResult(CMD_GF_UsePropResult{0, PROP_CARD_COUNTER, 1});
    EXPECT_TRUE(counter->isRecordLayerOpened());
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameRecordToolCount")->text(), "1");
    // Closed and opened again in the same hand without another counter.
    tapNode(*button);
    EXPECT_FALSE(counter->isRecordLayerOpened());
    tapNode(*button);
    EXPECT_TRUE(counter->isRecordLayerOpened());
    EXPECT_EQ(m_scene.calls.size(), 1u);
    // A played-cards message while it is unlocked keeps the counts shown.
    CMD_S_OutCardsInfo played{};
    played.cbOutCardCount[12] = 3;  // three 2s are out
    tapNode(*button);
    m_layer->onSubOutCardInfo(played);
    EXPECT_TRUE(counter->isRecordLayerOpened());
    EXPECT_EQ(counter->shownCounts()[12], 1);
    // The hand ends: closed, and the next hand needs a new counter.
    m_layer->onSubGameEnd(CMD_S_GameEnd{});
    EXPECT_FALSE(counter->isRecordLayerOpened());
    restorePlay();
    tapNode(*button);
    EXPECT_EQ(m_scene.calls.back(), "counter");
    EXPECT_EQ(m_scene.calls.size(), 2u);
}

TEST_F(SidePanelTest, MissionsAreClaimedByTouchAndCloseOnATouchOutside) {
    GameMissionLayer* missions = m_layer->missionLayer();
    ASSERT_NE(missions, nullptr);
    sendTasks({Task(0, 3, 3, 11), Task(1, 5, 1, 12)});
    engine::Node* button = find("menuGameMission");
    EXPECT_GT(button->runningActionCount(), 0u) << "a finished task: the button pulses";
    tapNode(*button);
    ASSERT_TRUE(missions->isPanelOpen());
    EXPECT_EQ(button->runningActionCount(), 0u) << "opening stops the pulse";
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfGameMissionAward0")->fontSize(), 20);
    // The finished task's button darkens while pressed and claims on release.
    auto* claim = m_layer->findDeep<engine::MenuItem>("sprGameMissionMenu0");
    director().touchBegan(centre(*claim));
    EXPECT_TRUE(claim->isPressed());
    EXPECT_EQ(claim->pressedTint(), (engine::Color3{126, 126, 126}));
    director().touchEnded(centre(*claim));
    step();
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"prize 0 11"});
    // The unfinished one cannot be claimed.
    tapNode(*find("sprGameMissionMenu1"));
    EXPECT_EQ(m_scene.calls.size(), 1u);
    // The service refuses: its text over the table.
    m_layer->onSubGetTaskPrizeFailed("任务奖励已领取");
    EXPECT_EQ(alert(), "任务奖励已领取");
    step(100);
    EXPECT_EQ(alert(), "") << "gone after 3 s";
    // A touch anywhere outside the panel closes it; the button opens and closes it.
    tap({640, 150});
    EXPECT_FALSE(missions->isPanelOpen());
    tapNode(*button);
    EXPECT_TRUE(missions->isPanelOpen());
    tapNode(*button);
    EXPECT_FALSE(missions->isPanelOpen());
    // A progress or prize for a task that is not stored changes nothing.
    m_layer->onSubUpdateGameTask(CMD_GR_UpdateGameTask{1, 4, 99});
    EXPECT_EQ(missions->tasks()[1].wProgress, 1);
}

TEST_F(SidePanelTest, TheLuckyChestTellsTheHandsLeftAndOpens) {
    GameMissionLayer* missions = m_layer->missionLayer();
    ASSERT_NE(missions, nullptr);
    engine::Node* chest = find("menuChest");
    EXPECT_FALSE(chest->isVisible()) << "no chest task yet";
    sendTasks({Task(0, 3, 0, 11), Task(2, 5, 2, 13)});
    ASSERT_TRUE(chest->isVisible());
    engine::Node* tip = find("chestTip");
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(m_layer->findDeep<engine::Label>("ttfChestTip")->text(), "再玩 3 局即可开启幸运宝箱");
    const float restX = 1015;
    EXPECT_GT(tip->position().x, restX) << "it slides in from the side";
    step(12);
    EXPECT_FLOAT_EQ(tip->position().x, restX);
    step(70);
    EXPECT_FALSE(tip->isVisible()) << "hidden after 2 s";
    // Pressing the chest shows the tip again.
    tapNode(*chest);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(m_scene.calls.empty());
    // Due: it pulses and a press asks for it.
    m_layer->onSubUpdateGameTask(CMD_GR_UpdateGameTask{2, 5, 13});
    EXPECT_EQ(chest->tag(), 2);
    EXPECT_GT(chest->runningActionCount(), 0u);
    step(80);
    tapNode(*chest);
    EXPECT_EQ(m_scene.calls, std::vector<std::string>{"prize 2 13"});
    EXPECT_EQ(chest->runningActionCount(), 0u);
    // The prize: the chest shakes and opens in its shine, then the gift under its title.
    room::tagTaskPrize prize{};
    prize.task = Task(2, 6, 0, 14);
    prize.cbItemCount = 1;
    prize.items[0] = {260, 5};
    m_layer->onSubGetTaskPrizeSuccess(prize);
    engine::Node* opening = find("chestOpening");
    ASSERT_NE(opening, nullptr);
    const auto pictureOf = [&](const char* name) {
        auto* s = opening->findDeep<engine::Sprite>(name);
        return s != nullptr ? s->pictureName() : "";
    };
    EXPECT_EQ(pictureOf("chestClosed"), "Game/Chest/sprChestClose.png");
    EXPECT_EQ(pictureOf("chestFlash"), "Game/Chest/sprChestFlash.png");
    EXPECT_EQ(pictureOf("chestShine"), "Game/Chest/sprChestShine.png");
    EXPECT_EQ(pictureOf("chestStar"), "Game/Chest/sprChestStar.png");
    EXPECT_EQ(pictureOf("chestGiftTitle"), "Game/Chest/sprChestGiftTitleBg.png");
    EXPECT_FALSE(opening->findDeep("chestOpened")->isVisible());
    step(20);
    EXPECT_TRUE(opening->findDeep("chestOpened")->isVisible());
    EXPECT_FALSE(opening->findDeep("chestClosed")->isVisible());
    step(15);
    EXPECT_TRUE(opening->findDeep("chestGiftBoard")->isVisible());
    EXPECT_EQ(pictureOf("chestGift"), "propIcon/sprGoodsIcon18.png");
    EXPECT_EQ(opening->findDeep<engine::Label>("chestPrize")->text(), "恭喜获得 : 5话费券");
    step(80);
    EXPECT_EQ(find("chestOpening"), nullptr) << "the opening goes by itself";
    EXPECT_EQ(chest->tag(), 1) << "the next chest, six hands away";
}

// A dialog on the sliding base with one button and a record of its hooks.
class Dialog : public EffectLayer {
public:
    int shown = 0, closed = 0;

protected:
    void onShowFinished() override { ++shown; }
    void close() override {
        ++closed;
        doHideCurrentLayerAction();
    }
};

TEST_F(SidePanelTest, TheSlidingDialogBaseSwallowsSlidesAndClosesOnBack) {
    int below = 0;
    auto underneath = engine::Layer::create();
    underneath->addTouchListener(engine::TouchListener::make([&](const engine::Touch&) {
        ++below;
        return true;
    }));
    director().runningScene()->addChild(underneath, 200);
    auto dialog = std::make_shared<Dialog>();
    dialog->setDim(100);
    auto face = engine::Sprite::create("Game/sprPanelBg.png");
    face->setPosition(640, 400);
    dialog->content()->addChild(face);
    director().runningScene()->addChild(dialog, 300);
    dialog->doShowCurrentLayerAction();
    EXPECT_FLOAT_EQ(dialog->content()->position().y, 800) << "it starts 800 above";
    step(8);
    EXPECT_GT(dialog->content()->position().y, 0);
    step(10);
    EXPECT_FLOAT_EQ(dialog->content()->position().y, 0);
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_EQ(dialog->dim()->opacity(), 100);
    tap({100, 100});
    EXPECT_EQ(below, 0) << "every touch is the dialog's";
    // An error: the dimming cover goes, the text shows for 3 s.
    auto cover = engine::ColorLayer::create({0, 0, 0}, 100);
    dialog->addChild(cover, 10, kTagModalCover);
    dialog->showErrorInfo("兑换失败", {640, 400});
    EXPECT_EQ(dialog->childByTag(kTagModalCover), nullptr);
    auto* tipShown = dynamic_cast<AlertLayer*>(dialog->childByTag(kTagAlertLayer));
    ASSERT_NE(tipShown, nullptr);
    EXPECT_EQ(tipShown->text(), "兑换失败");
    step(95);
    EXPECT_EQ(dialog->childByTag(kTagAlertLayer), nullptr);
    // The back key closes it: it slides up and removes itself.
    std::weak_ptr<Dialog> alive = dialog;
    Dialog* raw = dialog.get();
    dialog.reset();
    director().keyReleased(engine::Key::Back);
    EXPECT_EQ(raw->closed, 1);
    step(8);
    ASSERT_FALSE(alive.expired());
    EXPECT_GT(raw->content()->position().y, 0);
    step(10);
    EXPECT_TRUE(alive.expired()) << "gone after its slide";
    tap({100, 100});
    EXPECT_EQ(below, 1);
}

TEST_F(SidePanelTest, TheCoinShowerFallsBouncesAndEndsOnce) {
    srand48(9);
    auto target = engine::Node::create();
    director().runningScene()->addChild(target);
    int done = 0;
    auto shower = CoinFallingLayer::create(target.get(), [&] { ++done; });
    director().runningScene()->addChild(shower, 500);
    const int first = shower->coinsFalling();
    EXPECT_GE(first, 8);
    EXPECT_LE(first, 15);
    step(15);  // 0.5 s: every batch is in
    EXPECT_GE(shower->coinsFalling(), 11 * 8);
    EXPECT_LE(shower->coinsFalling(), 11 * 15);
    for (const auto& coin : shower->children()) {
        EXPECT_GE(coin->position().x, 0);
        EXPECT_LT(coin->position().x, 1280);
    }
    int touched = 0;
    m_layer->addTouchListener(engine::TouchListener::make([&](const engine::Touch&) {
        ++touched;
        return true;
    }));
    tap({640, 300});
    EXPECT_EQ(touched, 0) << "the shower takes every touch";
    std::weak_ptr<engine::Node> alive = shower;
    shower.reset();
    step(90);  // fall 0.8 s, up 0.8 s, down 0.85 s, from the last batch at 0.4 s
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(alive.expired()) << "the layer removes itself";
    // A shower whose target is gone ends without its callback.
    auto gone = engine::Node::create();
    director().runningScene()->addChild(gone);
    auto orphan = CoinFallingLayer::create(gone.get(), [&] { ++done; });
    director().runningScene()->addChild(orphan, 500);
    gone->removeFromParent();
    gone.reset();
    step(100);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(orphan->parent(), nullptr);
}

}  // namespace

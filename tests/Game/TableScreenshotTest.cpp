// The table drawn by the SDL window under the offscreen driver, one picture
// per phase of a hand played by touch (calling, play with the bottom cards
// shown, a wild-card hand, the end), checked by pixels where the layout fixes
// places: the hand rule's cards, the seats' heads, the decision buttons, the
// bottom cards. The pictures stay in the build folder for looking at.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "Engine/Scene.h"
#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sdl/SdlWindow.h"
#include "Engine/TextMetrics.h"
#include "Game/Panels/GameMissionLayer.h"
#include "Game/Panels/GameRecordLayer.h"
#include "Hall/HallDataManager.h"
#include "Hall/SingleScene.h"
#include "Support/PngImage.h"
#include "TableTestFixture.h"

namespace {

using testsupport::Distance;
using testsupport::Png;
using testsupport::Rgb;

// Adds a real window and drawing to the base fixture, so that pictures can be taken and measured.
// The window, the text metrics and the sink depend on each other, which fixes the order in SetUp
// and TearDown.
class TableScreenshotTest : public TableTest {
protected:
    void SetUp() override {
        // SDL reads these variables when it starts its drivers, so they are set before the window
        // opens. With them the test needs neither a display nor a sound device.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TableTest::SetUp();
        std::string error;
        m_window = engine::SdlWindow::open({}, &error);
        ASSERT_NE(m_window, nullptr) << error;
        // Texts are measured with the window's own fonts, so layouts match what is drawn.
        engine::TextMetrics::install(std::make_shared<engine::SdlTextMetrics>(*m_window));
        m_sink = std::make_unique<engine::SdlDrawSink>(*m_window);
        // The director gets a raw pointer and does not own the sink; TearDown has to take it back
        // before the sink is destroyed.
        director().setDrawSink(m_sink.get());
    }
    // Takes things down from the user to the used: first the scene, then the director's pointer to
    // the sink and the installed metrics, then the sink, and last the window that sink and metrics
    // refer to. Freeing the window earlier would leave them with a dead reference.
    void TearDown() override {
        director().reset();
        director().setDrawSink(nullptr);
        engine::TextMetrics::install(nullptr);
        m_sink.reset();
        m_window.reset();
        TableTest::TearDown();
    }
    std::string shoot(const std::string& name) {
        const std::string path = std::string(ZEVAD_BINARY_DIR) + "/table_" + name + ".png";
        // A picture from an earlier run must not pass for the new one if the drawing fails.
        std::remove(path.c_str());
        // The request is served by the next drawn frame, so each picture also moves the game on by
        // one frame.
        m_sink->requestScreenshot(path);
        step();
        EXPECT_TRUE(m_sink->lastScreenshotOk()) << path;
        return path;
    }
    // Compares the same point of the picture and of the bare background; a colour distance above
    // 60 counts as something drawn there. Heights run from the bottom edge: the hand is probed at
    // 60, the bottom cards near the top at 758.
    static bool differs(const Png& a, const Png& felt, const int x, const int y) {
        return Distance(a.at(x, y), felt.at(x, y)) > 60;
    }
    // The cards of the hand cover the strips the hand rule gives them.
    void expectHand(const Png& shot, const Png& felt, const int count) {
        // Takes the expected places from the same rule the hand uses, so a failure means the
        // drawing departs from the rule.
        const int spacing = HandCardLayer::spacingFor(count, false);
        const int first = HandCardLayer::firstXFor(count, false);
        for (int i = 0; i < count; ++i) {
            const int left = first + i * spacing;
            // Probes the middle of the part of a card that the next one leaves free. With a
            // spacing of 60 that is 30 from its left edge; when the cards do not overlap, the
            // width of 197 is the limit.
            EXPECT_TRUE(differs(shot, felt, left + std::min(spacing, 197) / 2, 60)) << "card " << i;
        }
        // Four pixels outside each end must still be felt, so a hand drawn too wide or shifted is
        // noticed. The right end is the left edge of the last card plus its width of 197.
        EXPECT_FALSE(differs(shot, felt, first - 4, 60)) << "left of the hand";
        EXPECT_FALSE(differs(shot, felt, first + (count - 1) * spacing + 197 + 4, 60))
            << "right of the hand";
    }
    void start(const int room, const long seed) {
        // Seeded before the room is entered, so that numbers drawn from the drand48 family repeat
        // from run to run.
        srand48(seed);
        director().runWithScene(SingleScene::scene());
        step(2);
        // Goes in through the list of rooms by a touch, as a player would, after two frames that
        // let the scene appear.
        tapNode(*director().runningScene()->findDeep("btnSingleRoom" + std::to_string(room)));
        // A fatal failure here ends start() but not the test that called it.
        ASSERT_TRUE(stepUntil(
            [&] { return table() != nullptr && table()->getGamePhase() != PHASE_IDLE; }, 20));
    }

    // Declared before the sink, so that it is also destroyed after it if TearDown does not get
    // that far.
    std::unique_ptr<engine::SdlWindow> m_window;
    std::unique_ptr<engine::SdlDrawSink> m_sink;
};

TEST_F(TableScreenshotTest, EachPhaseOfAHand) {
    // The plain background serves as the reference for every comparison in this test.
    const Png felt(std::string(ZEVAD_BINARY_DIR) + "/res-gen/Game/sprGameBg.png");
    ASSERT_TRUE(felt.ok());
    start(1, 8);
    // Calling: the decision panel with its two buttons where the layout puts them.
    ASSERT_TRUE(stepUntil([&] { return visible("CallLordPanel") || visible("RobLordPanel"); }, 60));
    step(3);
    {
        const Png shot(shoot("calling"));
        ASSERT_TRUE(shot.ok());
        // 17 cards before the lord has taken the three bottom cards.
        expectHand(shot, felt, 17);
        for (const int x : {520, 760})
            EXPECT_TRUE(differs(shot, felt, x, 350)) << "button at " << x;
        for (const auto& [x, y] : {std::pair{80, 610}, {1200, 610}, {80, 420}})
            EXPECT_TRUE(differs(shot, felt, x, y)) << "head at " << x << "," << y;
        // The control for the probes above: if this point differed from the felt as well, the
        // other differences would prove nothing.
        EXPECT_FALSE(differs(shot, felt, 640, 200 + 330)) << "the middle of the felt";
    }
    // Play: the bottom cards face up.
    HandStats stats;
    // Kept across both loops, as playTurn picks its way of playing from this number.
    int turnNo = 0;
    // t counts calls of act() and not real frames. One call may take many frames, so the game can
    // run longer than 120 virtual seconds. Seed 8 is even, which chooses button 1 in the calling
    // panel.
    for (float t = 0; t < 120 && table()->getGamePhase() < PHASE_PLAYING; t += kFrame)
        act(stats, turnNo, 8);
    // 1.3 s for the cards to settle before they are measured.
    step(40);
    {
        const Png shot(shoot("play"));
        ASSERT_TRUE(shot.ok());
        // The count is read from the table, as it depends on who became lord: 17 cards, or 20 with
        // the bottom cards.
        expectHand(shot, felt, table()->getOwnHandCount());
        // Face up the small cards are light, face down they are blue.
        for (const int i : {0, 1, 2}) {
            // The three cards are 48 apart, so the probes fall at x 594, 642 and 690.
            const Rgb p = shot.at(555 + 39 + 48 * i, 758);
            // 450 of at most 765 means an average of 150 per channel, which light paper exceeds.
            EXPECT_GT(p.r + p.g + p.b, 450) << "bottom card " << i;
        }
    }
    // The end: the panel in the middle.
    for (float t = 0; t < 900 && table()->childByTag(GameTableLayer::kTagResultLayer) == nullptr;
         t += kFrame)
        act(stats, turnNo, 8);
    // The loop above also ends when its budget runs out, so the panel is checked before the
    // picture is taken.
    ASSERT_NE(table()->childByTag(GameTableLayer::kTagResultLayer), nullptr);
    step(30);
    {
        const Png shot(shoot("end"));
        ASSERT_TRUE(shot.ok());
        EXPECT_TRUE(differs(shot, felt, 640, 400)) << "the panel";
        EXPECT_TRUE(differs(shot, felt, 380 + 260, 70 + 120)) << "the again button";
    }
}

TEST_F(TableScreenshotTest, AWildCardHand) {
    // Room 0 deals with a wild card, room 1 above is played without looking for one. Seed 5 is
    // odd, so act() presses button 0 in the calling panel.
    start(0, 5);
    HandStats stats;
    int turnNo = 0;
    for (float t = 0; t < 200 && table()->getGamePhase() < PHASE_PLAYING; t += kFrame)
        act(stats, turnNo, 5);
    // Zero means no wild card; the probes below would be meaningless then.
    ASSERT_NE(table()->getWildCard(), 0);
    step(60);
    const Png shot(shoot("wild"));
    ASSERT_TRUE(shot.ok());
    // The banner of the wild rank and the wild card beside the bottom cards.
    ASSERT_NE(table()->root()->childByName("aSprLaiZiTipBg"), nullptr);
    // x is 701, to the right of the three bottom cards, whose probes end at 690.
    const Rgb wild = shot.at(555 + 175 - 29, 758);
    EXPECT_GT(wild.r + wild.g + wild.b, 450) << "the wild card face up";
}

}  // namespace

namespace {

TEST_F(TableScreenshotTest, SidePanelsOfAGoldRoom) {
    // Set before the layer is created, so the record and mission panels of a gold room are there
    // to be used below.
    g_nCurrentServerType = kServerTypeGold;
    g_bIsOfflineMode = true;  // texts as they are
    auto scene = engine::Scene::create();
    // The layer stands alone, without a table scene or a socket. The fixture's table() finds
    // nothing here, so the test calls the layer itself.
    auto layer = GameTableLayer::create(nullptr);
    scene->addChild(layer);
    director().runWithScene(scene);
    step();
    // Chair 1 is the player's own; the counts and the hand of the record below must match it.
    layer->setTableUserChairID(0, 7, 1);
    // Restores a hand in progress with one record, which spares playing up to this point. Fields
    // not set stay zero.
    CMD_S_StatusPlay rec{};
    const uint8_t hand[17] = {0x4F, 0x02, 0x12, 0x01, 0x2D, 0x0D, 0x1C, 0x0B, 0x3A,
                              0x09, 0x29, 0x18, 0x07, 0x36, 0x25, 0x14, 0x03};
    std::copy(hand, hand + 17, rec.cbHandCard);
    rec.cbHandCardCount[0] = 12;
    // Has to equal the 17 cards copied above, as this is the own chair.
    rec.cbHandCardCount[1] = 17;
    rec.cbHandCardCount[2] = 9;
    rec.cbTimeOut = 30;
    rec.wLandUser = 0;
    // It is another player's turn, so no decision panel covers the places to be photographed.
    rec.wCurrentUser = 2;
    rec.dwTotalMultiple = 4;
    rec.lCellScore = 10;
    ASSERT_TRUE(layer->onSubGameStatus(GAME_STATUS_PLAY, &rec, sizeof rec));
    // Three counter tools, and then a successful use, which opens the counter that the first
    // picture shows.
    layer->onSubUpdateRecordCount(3);
    layer->recordLayer()->onUseGameRecordToolSuccess();
    tagGameTaskInfo tasks[3] = {};
    // The tasks cover different states: the first is complete with 3 of 3, the second stands at 2
    // of 5, and the third has no name or award text.
    tasks[0].wTargetCount = 3;
    tasks[0].wProgress = 3;
    std::snprintf(tasks[0].szTaskName, sizeof tasks[0].szTaskName, "%s", "赢三局");
    std::snprintf(tasks[0].szTaskAward, sizeof tasks[0].szTaskAward, "%s", "500金币");
    tasks[1].wTaskKind = 1;
    tasks[1].wTargetCount = 5;
    tasks[1].wProgress = 2;
    std::snprintf(tasks[1].szTaskName, sizeof tasks[1].szTaskName, "%s", "打出炸弹");
    std::snprintf(tasks[1].szTaskAward, sizeof tasks[1].szTaskAward, "%s", "200金币");
    tasks[2].wTaskKind = 2;
    tasks[2].wTargetCount = 5;
    tasks[2].wProgress = 2;
    layer->onSubGameTaskInfo(tasks, sizeof tasks);
    step(10);
    const Png counter(shoot("counter"));
    ASSERT_TRUE(counter.ok());
    // The counter is closed before the missions open, so the pictures show one panel each.
    layer->recordLayer()->doShowGameRecordDetail(false, 2);
    layer->missionLayer()->onMenuGameMission();
    step(3);
    const Png missions(shoot("missions"));
    ASSERT_TRUE(missions.ok());
    // The same call that opened the missions closes them again, which clears the way for the chat.
    layer->missionLayer()->onMenuGameMission();
    layer->doGameChatEvent(true);
    step(3);
    const Png chat(shoot("chat"));
    ASSERT_TRUE(chat.ok());
    // The panels stand where their layouts put them: the counter's strip in the middle.
    const Png felt(std::string(ZEVAD_BINARY_DIR) + "/res-gen/Game/sprGameBg.png");
    EXPECT_TRUE(differs(counter, felt, 640, 470));
    EXPECT_FALSE(differs(missions, felt, 640, 660)) << "the counter closed";
}

}  // namespace

namespace {

TEST_F(TableScreenshotTest, AWonResultAndAnArenaTable) {
    g_nCurrentServerType = kServerTypeArena;
    // Filled in before the layer is built, so the stamina board finds two hearts to show.
    HallDataManager::getInstance()->getArenaState().nStamina = 2;
    HallDataManager::getInstance()->getArenaState().nScore = 20;
    auto scene = engine::Scene::create();
    auto layer = GameTableLayer::create(nullptr);
    scene->addChild(layer);
    director().runWithScene(scene);
    step();
    layer->setTableUserChairID(0, 7, 1);
    // Reaches the layer directly, without a record passing through a scene.
    layer->onSubAddMatchScore(CMD_S_AddMatchScore{3});
    step(20);
    const Png arena(shoot("arena"));
    ASSERT_TRUE(arena.ok());
    // The stamina board at the top right shows two hearts on its dark plate.
    const Rgb heart = arena.at(1280 - 100 + 50 - 50, 800 - 22);
    EXPECT_GT(heart.r, 150);
    // A won hand's result screen.
    g_nCurrentServerType = kServerTypeGold;
    auto result = GameResultScene::createLayer(layer.get());
    tagGameResult rec{};
    rec.cbResultFlag[1] = GAME_RESULT_WIN;
    // The scores balance: 360 won against 180 lost by each of the other two. The raw score of 400
    // differs on purpose of the two fields, so they can be told apart on the picture.
    rec.lGameScore[1] = 360;
    rec.lRawScore[1] = 400;
    rec.lGameScore[0] = -180;
    rec.lGameScore[2] = -180;
    std::snprintf(rec.szNickName[1], sizeof rec.szNickName[1], "%s", "我");
    // The data go in before the layer is added and its action starts, so the first drawn frame
    // already has them.
    result->setGameEndData(1, 1, rec);
    layer->addChild(result, 100, GameTableLayer::kTagResultLayer);
    result->doShowGameResultLayerAction();
    step(30);
    const Png won(shoot("won"));
    ASSERT_TRUE(won.ok());
    // The opening action has to be over after 30 frames, one second.
    EXPECT_TRUE(result->isReady());
}

}  // namespace

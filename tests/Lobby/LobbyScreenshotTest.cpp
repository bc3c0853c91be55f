// The hall drawn by the SDL window (the offscreen driver unless
// ZEVAD_SHOT_DRIVER names another, such as x11 under Xvfb): the room groups,
// a group's rooms, the arena, the shop at each tab and the VIP dialog, filled
// from the test web service's answers. The pictures stay in the build folder
// for looking at; a few pixels are checked where the layout fixes a place.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sdl/SdlWindow.h"
#include "Engine/TextMetrics.h"
#include "Hall/Shop/ShopScene.h"
#include "LobbyFixture.h"
#include "Support/PngImage.h"

namespace {

using testsupport::Distance;
using testsupport::Png;

class LobbyScreenshotTest : public LobbyTest {
protected:
    void SetUp() override {
        const char* const driver = std::getenv("ZEVAD_SHOT_DRIVER");
        setenv("SDL_VIDEODRIVER", driver != nullptr ? driver : "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        LobbyTest::SetUp();
        std::string error;
        m_window = engine::SdlWindow::open({}, &error);
        ASSERT_NE(m_window, nullptr) << error;
        engine::TextMetrics::install(std::make_shared<engine::SdlTextMetrics>(*m_window));
        m_sink = std::make_unique<engine::SdlDrawSink>(*m_window);
        director().setDrawSink(m_sink.get());
    }
    void TearDown() override {
        director().reset();
        director().setDrawSink(nullptr);
        engine::TextMetrics::install(nullptr);
        m_sink.reset();
        m_window.reset();
        LobbyTest::TearDown();
    }
    std::string shoot(const std::string& name) {
        const char* const driver = std::getenv("ZEVAD_SHOT_DRIVER");
        const std::string path = std::string(ZEVAD_BINARY_DIR) + "/lobby_" + name +
                                 (driver != nullptr ? std::string("_") + driver : "") + ".png";
        std::remove(path.c_str());
        m_sink->requestScreenshot(path);
        step(1, 0);
        EXPECT_TRUE(m_sink->lastScreenshotOk()) << path;
        return path;
    }
    // Lets the panels and dialogs finish sliding in.
    void settleMotion() { pass(1.5f); }

    std::unique_ptr<engine::SdlWindow> m_window;
    std::unique_ptr<engine::SdlDrawSink> m_sink;
};

TEST_F(LobbyScreenshotTest, HallPanelsShopTabsAndVipDialog) {
    HallDataManager::getInstance()->getRollMyBroadcast() = {"欢迎来到游戏大厅，祝您牌运亨通！"};
    startLobby();
    ASSERT_NE(lobby(), nullptr);
    settleMotion();
    const Png background(std::string(ZEVAD_BINARY_DIR) + "/res-gen/res/Hall/Hall/sprHallBg.png");
    ASSERT_TRUE(background.ok());
    {
        const Png shot(shoot("groups"));
        ASSERT_TRUE(shot.ok());
        // The three group cards and the quick start plate stand where the layout puts them.
        for (const auto& [x, y] : {std::pair{300, 390}, {640, 390}, {980, 390}, {640, 105}})
            EXPECT_GT(Distance(shot.at(x, y), background.at(x, y)), 60) << x << "," << y;
    }
    tapWidget("btnRoom1");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ROOMS1; }));
    settleMotion();
    {
        const Png shot(shoot("rooms"));
        ASSERT_TRUE(shot.ok());
        // Two rooms listed: the first two places show cards, the last two are empty.
        EXPECT_GT(Distance(shot.at(175, 250), background.at(175, 250)), 60);
        EXPECT_GT(Distance(shot.at(485, 250), background.at(485, 250)), 60);
        EXPECT_LT(Distance(shot.at(1105, 250), background.at(1105, 250)), 40);
    }
    tapWidget("btnBack");
    step();
    tapWidget("btnRoom3");
    ASSERT_TRUE(pump([&] { return g_nCurrentRoomStatus == LobbyScene::STATUS_ARENA; }));
    settleMotion();
    shoot("arena");

    ShopScene* const shop = lobby()->openShop(false);
    settleMotion();
    shoot("shop_diamond");
    shop->clickCoin();
    step();
    shoot("shop_gold");
    shop->clickProp();
    step();
    {
        const Png shot(shoot("shop_prop"));
        ASSERT_TRUE(shot.ok());
        // Five props: one page, and the sixth slot is empty.
        const Png bare(std::string(ZEVAD_BINARY_DIR) + "/res-gen/res/Hall/shop/sprShopBg.png");
        EXPECT_GT(Distance(shot.at(230, 520), bare.at(230, 520)), 60);
        EXPECT_LT(Distance(shot.at(1050, 220), bare.at(1050, 220)), 40);
    }
    shop->clickVIP();
    step();
    shoot("shop_vip");
    shop->clickSpecial();
    settleMotion();
    shoot("vip_dialog");
}

}  // namespace

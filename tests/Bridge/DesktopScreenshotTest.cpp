// The purchase confirmation and the desktop host's payment question in a
// real (offscreen) SDL window, with the generated pictures: screenshots for
// looking at, and the dialog's place checked by its pixels.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Button.h"
#include "Engine/ColorLayer.h"
#include "Engine/Director.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Scene.h"
#include "Engine/Sdl/SdlDrawSink.h"
#include "Engine/Sdl/SdlTextMetrics.h"
#include "Engine/Sdl/SdlWindow.h"
#include "Engine/TextMetrics.h"
#include "Engine/TextureCache.h"
#include "Global/AppGlobals.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/Desktop/DesktopHost.h"
#include "Global/GameConstantsData.h"
#include "Global/GamePayment.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Support/PngImage.h"

namespace {

TEST(DesktopScreenshotTest, ConfirmationAndPaymentQuestion) {
    // Set before the window opens, because SDL chooses its video driver when its video subsystem
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string dir = std::string(ZEVAD_BINARY_DIR) + "/screens";
    std::filesystem::create_directories(dir);
    base::FileUtils::SetSearchPaths(
        {std::string(ZEVAD_BINARY_DIR) + "/res-gen", std::string(ZEVAD_SOURCE_DIR) + "/res"});
    engine::TextureCache::shared().clear();
    SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
        std::make_unique<engine::RecordingAudioBackend>(
            std::make_shared<engine::RecordingAudioBackend::Record>()),
        [](const std::string&) { return std::string(); }));
    std::string error;
    auto window = engine::SdlWindow::open(engine::SdlWindow::Options{}, &error);
    ASSERT_NE(window, nullptr) << error;
    engine::TextMetrics::install(std::make_shared<engine::SdlTextMetrics>(*window));
    engine::SdlDrawSink sink(*window);
    engine::Director& director = engine::Director::instance();
    director.reset();
    director.setDrawSink(&sink);
    base::SettingsStore store(dir + "/settings.txt");
    HostApplication::install(std::make_shared<DesktopHost>(store, DesktopHost::thisBuild()));
    g_nAppConfig = 0x48;

    auto scene = engine::Scene::create();
    scene->setTag(kTagLobbyScene);
    auto lobby = engine::ColorLayer::create({40, 90, 150}, 255);
    scene->addChild(lobby, 0, kTagLobbyScene);
    director.runWithScene(scene);
    director.frame(0);

    std::ifstream file(std::string(ZEVAD_SOURCE_DIR) + "/res/xml/lobbyBuy.xml");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    GameConstantsData& constants = *GameConstantsData::getInstance();
    ASSERT_TRUE(constants.loadTableFromText(GameConstantsData::Table::LobbyBuy, text, "lobbyBuy"));
    // Drops an instance that an earlier test may have left, so init works on a new one.
    GamePayment::destroyInstance();
    // init puts the confirmation on the lobby layer under kConfirmTag, where the lookup below
    // finds it. The reply callback does nothing, as this test stops at the host's question and
    // never answers it.
    GamePayment::getInstance()->init(
        lobby.get(), [](engine::Node&, const PaymentReply&) {}, "LobbyBuy", "LobbyBuy-NorGold", 0);
    auto* const dialog =
        dynamic_cast<ConfirmBuyScene*>(lobby->childByTag(GamePayment::kConfirmTag));
    ASSERT_NE(dialog, nullptr);
    // Forty steps of 1/60 s advance the clock by about 0.67 s without any real waiting.
    for (int i = 0; i < 40; ++i) director.frame(1.0f / 60);  // slid in
    const std::string confirm = dir + "/confirm_buy.png";
    // The request only names the file; the picture is taken by the next frame, so lastScreenshotOk
    // has a meaning only after that frame has run.
    sink.requestScreenshot(confirm);
    director.frame(1.0f / 60);
    ASSERT_TRUE(sink.lastScreenshotOk());
    EXPECT_EQ(dialog->payTag(), ConfirmBuyScene::TAG_SMS);
    // The dialog's cream panel fills the middle; the lobby shows dimmed at the edge.
    const testsupport::Png shot(confirm);
    ASSERT_TRUE(shot.ok());
    // 799 - y flips a row in a picture 800 pixels high: 330 becomes 469, and the 20 of the edge
    // sample becomes 779.
    const testsupport::Rgb panel = shot.at(300, 799 - 330);
    // The bare lobby has red 40 and green 90, so both values above 200 mean that the panel covers
    // this point.
    EXPECT_GT(panel.r, 200);
    EXPECT_GT(panel.g, 200);
    const testsupport::Rgb edge = shot.at(20, 799 - 20);
    // The lobby's colour is {40, 90, 150}. Undimmed it would give red 40 and fail this check,
    // while blue above red shows that its tint still comes through.
    EXPECT_LT(edge.r, 40);
    EXPECT_GT(edge.b, edge.r);

    // Paying asks the desktop host, which shows its own question.
    director.tap(dialog->payButton()->worldBox().center());
    for (int i = 0; i < 40; ++i) director.frame(1.0f / 60);
    // The host's question is a child of the scene, unlike the confirmation, which is a child of
    // the lobby layer.
    ASSERT_NE(scene->childByTag(DesktopHost::kTagHostDialog), nullptr);
    const std::string question = dir + "/desktop_pay_question.png";
    sink.requestScreenshot(question);
    director.frame(1.0f / 60);
    EXPECT_TRUE(sink.lastScreenshotOk());

    // These singletons outlive the test, so each one is emptied or reset for the next. The
    // director holds a plain pointer to the local sink and must let go of it before the function
    // returns; the window closes only after the director, the host and the text metrics have been
    // dealt with.
    director.reset();
    director.setDrawSink(nullptr);
    HostApplication::install(nullptr);
    GamePayment::destroyInstance();
    // Loading an empty text replaces the lobbyBuy table read above; the result is not checked
    // because only the clearing matters here.
    constants.loadTableFromText(GameConstantsData::Table::LobbyBuy, "", "reset");
    engine::TextMetrics::install(nullptr);
    window.reset();
    base::FileUtils::SetSearchPaths({});
    ResetAppGlobals();
}

}  // namespace

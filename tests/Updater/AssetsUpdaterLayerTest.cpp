/*
 * Drives the update screen on a manually stepped engine, with 1.0.0 installed and 1.1.0 offered by
 * the fixture's local server. One test enters through WelcomeScene and follows the prompt, the
 * confirm tap and the progress bar until the login scene runs. The other taps cancel, once with
 * the download started and once before it. AssetsUpdater is a shared instance that outlives the
 * scenes, so the fixture destroys it both before and after a test.
 */
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Engine/Label.h"
#include "Engine/LoadingBar.h"
#include "Engine/Menu.h"
#include "Engine/MenuItem.h"
#include "Global/AssetsUpdater.h"
#include "Global/AssetsUpdaterLayer.h"
#include "Global/BundleConstants.h"
#include "Global/SceneTags.h"
#include "Hall/WelcomeScene.h"
#include "UpdaterFixture.h"

namespace {

class UpdaterScreen : public UpdaterTest {
protected:
    void SetUp() override {
        // The base call comes first: it fills m_publicHex and sets the search paths to which the
        // next line adds.
        UpdaterTest::SetUp();
        base::FileUtils::AddSearchPath(std::string(ZEVAD_SOURCE_DIR) + "/res");
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        base::SettingsStore::SetSharedPath((m_dir / "settings.txt").string());
        base::SettingsStore::Shared().SetString(kSettingAssetsPublicKey, m_publicHex);
        AssetsUpdater::destoryInstance();
        AssetsUpdater::resetRetryCount();
        Package({"1.0.0", {{"Game/a.txt", "old a"}}, {}});
        // a.txt changes and b.bin is new, so both have to be fetched, 5 and 300000 bytes.
        Offer({"1.1.0", {{"Game/a.txt", "new a"}, {"Game/b.bin", std::string(300000, 'b')}}, {}});
    }
    void TearDown() override {
        AssetsUpdater::destoryInstance();
        base::SettingsStore::Shared().Clear();
        UpdaterTest::TearDown();
    }
    // Null when no scene runs, the scene is empty or its first child is of another type, which
    // lets wait() poll this across scene changes.
    AssetsUpdaterLayer* layer() {
        engine::Node* const scene = director().runningScene();
        if (scene == nullptr || scene->children().empty()) return nullptr;
        return dynamic_cast<AssetsUpdaterLayer*>(scene->children().front().get());
    }
    int runningTag() {
        // The step comes before the read, so that a scene change requested by the last tap can
        // take effect first.
        step(0);
        return director().runningScene() ? director().runningScene()->tag() : -1;
    }
    void tapItem(engine::Menu* menu) {
        // The first child must be a MenuItem, as the result of the cast is used directly.
        auto* const item = dynamic_cast<engine::MenuItem*>(menu->children().front().get());
        director().tap(item->worldBox().center());
    }
};

}  // namespace

TEST_F(UpdaterScreen, TheWelcomeScreenLeadsToTheUpdaterWhenANewVersionIsOut) {
    director().runWithScene(WelcomeScene::scene());
    step(0);
    auto* welcome =
        dynamic_cast<WelcomeScene*>(director().runningScene()->childByTag(kTagWelcomeScene));
    ASSERT_TRUE(welcome->doCheckAssetsUpdate());
    ASSERT_TRUE(wait([&] { return layer() != nullptr; }));
    AssetsUpdaterLayer* const screen = layer();
    ASSERT_NE(screen->prompt(), nullptr);
    EXPECT_EQ(screen->prompt()->text(), "发现新资源，您是否立即更新?");
    EXPECT_EQ(screen->prompt()->position(), engine::Vec2(640, 600));
    EXPECT_EQ(screen->bar()->position(), engine::Vec2(640, 200));
    EXPECT_FLOAT_EQ(screen->bar()->percent(), 0);

    tapItem(screen->confirmMenu());
    EXPECT_EQ(screen->prompt(), nullptr);
    EXPECT_EQ(screen->confirmMenu(), nullptr);
    ASSERT_NE(screen->cancelMenu(), nullptr);
    float seen = 0;
    ASSERT_TRUE(wait([&] {
        // After the scene change screen may point to a destroyed layer, so the bar is read only
        // while layer() still returns that same pointer.
        if (layer() == screen) seen = std::max(seen, screen->bar()->percent());
        return runningTag() == kTagLoginScene;
    }));
    EXPECT_GT(seen, 0);
    EXPECT_EQ(installed("Game/a.txt"), "new a");
}

TEST_F(UpdaterScreen, CancelGoesToLoginWhileTheDownloadGoesOn) {
    director().runWithScene(AssetsUpdaterLayer::createScene());
    step(0);
    // The screen was opened without the welcome scene, so the manifest is loaded here; without it
    // the confirm tap would have nothing to update from.
    AssetsUpdater::getInstance()->doLoadAssetsManifest();
    tapItem(layer()->confirmMenu());
    tapItem(layer()->cancelMenu());
    EXPECT_EQ(runningTag(), kTagLoginScene);
    ASSERT_TRUE(wait([&] { return installed("Game/a.txt") == "new a"; }));

    // Declined before it began: straight to login, nothing fetched.
    AssetsUpdater::destoryInstance();
    director().runWithScene(AssetsUpdaterLayer::createScene());
    step(0);
    const size_t before = m_server.requests().size();
    tapItem(layer()->cancelMenu());
    EXPECT_EQ(runningTag(), kTagLoginScene);
    EXPECT_EQ(m_server.requests().size(), before);
}

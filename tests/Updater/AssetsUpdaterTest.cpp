/*
 * Checks AssetsUpdater without a screen, through the engine events it sends. Listeners added in
 * SetUp() collect event names in seen and percentages in progress, while the tests pump frames
 * with wait() until an expected name or server request count shows up. Covered are the refusal to
 * start without a manifest or key, a full update with a second check after it, and the retries
 * when a file keeps failing. SetUp() only prepares m_old and m_new; a test packages and offers
 * them itself.
 */
#include <any>

#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Global/AssetsUpdater.h"
#include "Global/BundleConstants.h"
#include "UpdaterFixture.h"

namespace {

class Updater : public UpdaterTest {
protected:
    void SetUp() override {
        UpdaterTest::SetUp();
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        base::SettingsStore::SetSharedPath((m_dir / "settings.txt").string());
        base::SettingsStore::Shared().SetString(kSettingAssetsPublicKey, m_publicHex);
        // Both are process-wide state: an instance or a failure count left by an earlier test
        // would change what this one sees.
        AssetsUpdater::destoryInstance();
        AssetsUpdater::resetRetryCount();
        m_old = {"1.0.0", {{"Game/a.txt", "old a"}}, {}};
        m_new = {"1.1.0", {{"Game/a.txt", "new a"}, {"Game/b.bin", std::string(50000, 'b')}}, {}};
        for (const char* name : {AssetsUpdater::EVENT_ASSETS_NEW_VERSION,
                                 AssetsUpdater::EVENT_UPTODATED, AssetsUpdater::EVENT_FINISHED}) {
            // name is captured by value because the loop variable is gone by the time an event
            // arrives.
            director().events().addCustomListener(
                name, [this, name](const engine::CustomEvent&) { seen.push_back(name); });
        }
        director().events().addCustomListener(AssetsUpdater::EVENT_PROGRESS,
                                              [this](const engine::CustomEvent& e) {
                                                  // The payload must hold exactly a float: any_cast
                                                  // throws on another type, a double included.
                                                  progress.push_back(std::any_cast<float>(e.data));
                                              });
    }
    void TearDown() override {
        AssetsUpdater::destoryInstance();
        base::SettingsStore::Shared().Clear();
        UpdaterTest::TearDown();
    }
    bool seenEvent(const std::string& name) const {
        for (const auto& s : seen)
            if (s == name) return true;
        return false;
    }
    // The manager is null until a manifest has been loaded with a key present, so this may be
    // called only after that.
    bool idle() { return !AssetsUpdater::getInstance()->manager()->isBusy(); }

    Release m_old, m_new;
    std::vector<std::string> seen;
    std::vector<float> progress;
};

}  // namespace

// First no project.manifest is packaged, then one is there but the key is empty. In both cases no
// listener is added and no manager is created.
TEST_F(Updater, WithoutALocalManifestOrAKeyNothingIsAsked) {
    AssetsUpdater* const updater = AssetsUpdater::getInstance();
    updater->doCheckNewAssetsVersion();
    EXPECT_FALSE(updater->isLoaded());
    EXPECT_FALSE(updater->hasListener());
    EXPECT_EQ(updater->manager(), nullptr);

    Package(m_old);
    base::SettingsStore::Shared().SetString(kSettingAssetsPublicKey, "");
    updater->doCheckNewAssetsVersion();
    EXPECT_FALSE(updater->hasListener());
    EXPECT_EQ(updater->manager(), nullptr);
    updater->doUpdateAssets();  // not loaded: nothing happens
    EXPECT_TRUE(seen.empty());
}

TEST_F(Updater, ANewVersionIsAnnouncedAndItsUpdateReportsOnlyOrdinaryProgress) {
    Package(m_old);
    Offer(m_new);
    AssetsUpdater* const updater = AssetsUpdater::getInstance();
    updater->doCheckNewAssetsVersion();
    ASSERT_TRUE(updater->isLoaded());
    EXPECT_TRUE(updater->hasListener());
    ASSERT_TRUE(wait([&] { return seenEvent(AssetsUpdater::EVENT_ASSETS_NEW_VERSION); }));

    updater->doUpdateAssets();
    ASSERT_TRUE(wait([&] { return seenEvent(AssetsUpdater::EVENT_FINISHED); }));
    // The manifest's own download moved no bar: every figure comes from a file.
    ASSERT_FALSE(progress.empty());
    EXPECT_GT(progress.front(), 0);
    EXPECT_FLOAT_EQ(progress.back(), 100);
    EXPECT_EQ(installed("Game/a.txt"), "new a");

    // Checked again: up to date, no announcement.
    seen.clear();
    // A fresh instance reads the release that is now installed, so the check compares 1.1.0 with
    // 1.1.0.
    AssetsUpdater::destoryInstance();
    AssetsUpdater::getInstance()->doUpdateAssets();  // not loaded yet: nothing
    AssetsUpdater::getInstance()->doCheckNewAssetsVersion();
    AssetsUpdater::getInstance()->doUpdateAssets();
    ASSERT_TRUE(wait([&] { return seenEvent(AssetsUpdater::EVENT_UPTODATED); }));
    EXPECT_FALSE(seenEvent(AssetsUpdater::EVENT_ASSETS_NEW_VERSION));
}

TEST_F(Updater, FourFailuresInARowRetryTheFifthStopsAndResetsTheCount) {
    Package(m_old);
    Offer(m_new);
    // Replaced after Offer() has signed the manifest, whose size and SHA-256 still describe 50000
    // bytes of 'b', so each download of this file fails its check.
    m_server.put("files/1.1.0/Game/b.bin", "not what the manifest says");
    AssetsUpdater* const updater = AssetsUpdater::getInstance();
    updater->doLoadAssetsManifest();
    ASSERT_TRUE(updater->isLoaded());
    updater->doUpdateAssets();
    // One try and four retries, each fetching the failed file again.
    ASSERT_TRUE(wait([&] { return m_server.count("files/1.1.0/Game/b.bin") == 5 && idle(); }));
    // The server counts a request before the client has judged the answer, so a count of 5 comes
    // earlier than the fifth failure. The steps also give an unwanted sixth try time to show up in
    // the count below.
    for (int i = 0; i < 40; ++i) step(0.01f);  // let the fifth failure arrive
    EXPECT_EQ(AssetsUpdater::retryCount(), 0);
    EXPECT_EQ(m_server.count("files/1.1.0/Game/b.bin"), 5);
    EXPECT_EQ(m_server.count("files/1.1.0/Game/a.txt"), 1);  // kept staged between tries
    EXPECT_FALSE(seenEvent(AssetsUpdater::EVENT_FINISHED));
    // a.txt arrived intact, yet the installed copy stays old: a release with a failed file is not
    // installed in part.
    EXPECT_EQ(installed("Game/a.txt"), "old a");

    // The next failure starts the count again and retries.
    updater->doUpdateAssets();
    // Five requests belong to the first round and the sixth is this new try, so a seventh can only
    // be a retry, which a count still at its limit would not allow.
    ASSERT_TRUE(wait([&] { return m_server.count("files/1.1.0/Game/b.bin") >= 7; }));
}

/*
 * Runs the launch of the game as a whole and checks what it leaves behind: the order of the steps,
 * the values handed to the Lua script, the search paths, the view and the first scene. The tests
 * call the full applicationDidFinishLaunching or only InitializeApp, after writing the settings,
 * globals and files that the launch reads. Packaged scripts go under m_dir and downloaded ones
 * under its writable/res folder, so a test decides which main script is found. Scene changes are
 * applied by the next frame, which is why a zero-length step comes before a look at the running
 * scene.
 */
#include <openssl/evp.h>

#include <string>
#include <vector>

#include "Engine/AssetsManifest.h"
#include "Engine/GLView.h"
#include "Engine/LuaStack.h"
#include "Engine/Xxtea.h"
#include "Global/BundleConstants.h"
#include "Global/GameConstantsData.h"
#include "Global/SceneTags.h"
#include "Hall/AppInitialize.h"
#include "Hall/Lobby/LobbyScene.h"
#include "StartupFixture.h"

using namespace engine;

namespace {

class StartUp : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // A view left by an earlier test would outlive it, so it is dropped here and the launch
        // under test has to make its own.
        GLView::destroy();
        AppInitialize::setStepObserver([this](const std::string& s) { steps.push_back(s); });
    }
    void TearDown() override {
        // The observer holds this fixture's address, so it must be gone before the fixture is
        // destroyed.
        AppInitialize::setStepObserver({});
        GLView::destroy();
        StartupTest::TearDown();
    }
    // Evaluates a Lua expression by storing its tostring() in the global "out" and reading that
    // back, so every result is compared as text: the number 2 comes back as "2".
    std::string script(const std::string& expression) {
        LuaStack* const stack = ScriptEngine::stack();
        // An ASSERT cannot be used in a function that returns a value. After a failed chunk the
        // code goes on, and "out" may still hold the result of the previous call.
        EXPECT_TRUE(stack->executeString("out = tostring(" + expression + ")"));
        return stack->globalString("out");
    }
    // The trailing slash matters, because the tests compare this with search paths as plain
    // strings and also put file names straight behind it.
    std::string storage() const { return (m_dir / "writable" / "res").string() + "/"; }
    std::vector<std::string> steps;
};

}  // namespace

TEST_F(StartUp, RunsItsStepsInOrder) {
    // Set before the launch, since the launch passes it to the script; it is read back below as
    // hall.appConfig.
    g_nAppConfig = 2;
    EXPECT_TRUE(AppInitialize::applicationDidFinishLaunching());
    const std::vector<std::string> expected = {
        "script engine", "script bindings", "script key",         "main script",
        "clear notes",   "script globals",  "bundle constants",   "purge file caches",
        "search paths",  "game constants",  "remembered account", "view",
        "first scene",   "started"};
    // The whole list is compared, so a step that is added, dropped or moved in the launch has to
    // be changed here as well.
    EXPECT_EQ(steps, expected);

    // The script was handed the launch values.
    EXPECT_EQ(script("hall.homePage"), service.Root());
    EXPECT_EQ(script("hall.servicePhone"), g_szServicePhone);
    EXPECT_EQ(script("hall.appConfig"), "2");
    EXPECT_EQ(script("type(JUtility.md5)"), "function");
    EXPECT_EQ(_BUNDLE_ENVIRONMENT_NUMBER, 30);
    EXPECT_STREQ(_UPDATE_ASSETS_MANIFEST, "project.manifest");

    // Downloads first, the packaged res/ and src/ last.
    const auto paths = base::FileUtils::SearchPaths();
    // Guards the front(), back() and size() - 2 accesses below, which need enough entries to be
    // valid and distinct.
    ASSERT_GE(paths.size(), 3u);
    EXPECT_EQ(paths.front(), storage());
    EXPECT_EQ(paths[paths.size() - 2], m_dir.string() + "/res/");
    EXPECT_EQ(paths.back(), m_dir.string() + "/src/");

    GLView* const view = GLView::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name(), "Korvane");
    EXPECT_EQ(view->designResolution(), Size(1280, 800));
    EXPECT_EQ(view->policy(), ResolutionPolicy::ExactFit);
    EXPECT_DOUBLE_EQ(view->animationInterval(), 1.0 / 60);
    EXPECT_FALSE(view->displayStats());
    EXPECT_EQ(runningTag(), kTagWelcomeScene);
}

TEST_F(StartUp, TheHallLeadsBackToTheLoginScreen) {
    ASSERT_TRUE(AppInitialize::applicationDidFinishLaunching());
    director().replaceScene(LobbyScene::scene(0));
    step(0);
    auto* const lobby =
        dynamic_cast<LobbyScene*>(director().runningScene()->childByTag(kTagLobbyScene));
    ASSERT_NE(lobby, nullptr);
    // This call only asks for the change of scene; the step after it carries the change out.
    lobby->doGoBackToLoginScene();
    step(0);
    EXPECT_EQ(runningTag(), kTagLoginScene);
}

TEST_F(StartUp, TheRememberedAccountIsReadWhole) {
    const std::string account(32, 'a');
    base::SettingsStore::Shared().SetString("UserAccount", account);
    base::SettingsStore::Shared().SetString("UserPassword", std::string(32, 'f'));
    AppInitialize::InitializeApp();
    // Exactly 32 characters must survive, with none lost to the terminating zero.
    EXPECT_EQ(std::string(g_pszUserAccount), account);
    EXPECT_EQ(std::string(g_pszUserPassword), std::string(32, 'f'));

    // An empty stored value leaves the global as it was; a longer one is cut.
    base::SettingsStore::Shared().SetString("UserAccount", "");
    base::SettingsStore::Shared().SetString("UserPassword", std::string(40, 'e'));
    AppInitialize::InitializeApp();
    // The account still holds the value of the first InitializeApp call, while the password has
    // been overwritten by the first 32 of its 40 characters.
    EXPECT_EQ(std::string(g_pszUserAccount), account);
    EXPECT_EQ(std::string(g_pszUserPassword), std::string(32, 'e'));
}

TEST_F(StartUp, DownloadedScriptsAndFilesAreUsedOnlyWhenTheirSignatureHolds) {
    std::string pem, hex, error;
    // The private half (pem) signs the manifest below; the public half (hex) goes into the
    // settings, where the launch looks for the key to check it with.
    ASSERT_TRUE(AssetsManifest::generateKeyPair(pem, hex));
    base::SettingsStore::Shared().SetString(kSettingAssetsPublicKey, hex);
    // The launch hands its values to these three functions, so a replacement main script has to
    // define them. hall_downloaded is the mark that shows this script ran.
    const std::string script =
        "function setHomePage(u) hall_downloaded = u end "
        "function setServicePhone() end function setAppConfig() end";
    writeFile("writable/res/src/main.lua", script);
    AssetsManifest manifest;
    manifest.version = "1.1";
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(script.data(), script.size(), digest, &length, EVP_sha256(), nullptr);
    std::string sha;
    for (unsigned int i = 0; i < length; ++i) {
        // Two hex digits and the terminating zero: the byte 0x0a becomes "0a", and the 32 bytes of
        // the digest become 64 characters.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        sha += two;
    }
    manifest.assets["src/main.lua"] = {sha, script.size(), false};
    // Signing comes after the version and the asset entry are filled in, as a later change to the
    // manifest no longer fits the signature.
    ASSERT_TRUE(manifest.sign(pem, error));
    writeFile("writable/res/project.manifest", manifest.fileText());

    EXPECT_TRUE(AppInitialize::downloadsTrusted());
    EXPECT_EQ(AppInitialize::mainScriptPath(), storage() + "src/main.lua");
    AppInitialize::applicationDidFinishLaunching();
    EXPECT_EQ(ScriptEngine::stack()->globalString("hall_downloaded"), service.Root());
    EXPECT_EQ(base::FileUtils::SearchPaths().front(), storage());

    // A changed file: the packaged script runs instead.
    writeFile("writable/res/src/main.lua", script + " -- changed");
    // The added text is only a Lua comment, so the script would still run. It is refused because
    // its size and digest no longer match the manifest entry.
    EXPECT_EQ(AppInitialize::mainScriptPath(), "src/main.lua");
    // A manifest that fails its signature: the whole folder stays off the path.
    manifest.version = "9.9";
    // The version was changed without signing again, so the file now carries the signature of the
    // 1.1 content.
    writeFile("writable/res/project.manifest", manifest.fileText());
    EXPECT_FALSE(AppInitialize::downloadsTrusted());
    // The launch above put the download folder at the front of the paths. They are set back first,
    // so that the check below sees what InitializeApp adds and not what was left over.
    base::FileUtils::SetSearchPaths({m_dir.string(), std::string(ZEVAD_SOURCE_DIR) + "/res"});
    AppInitialize::InitializeApp();
    EXPECT_NE(base::FileUtils::SearchPaths().front(), storage());
    EXPECT_EQ(AppInitialize::mainScriptPath(), "src/main.lua");
}

TEST_F(StartUp, TheScriptKeyIsASetting) {
    const std::string text =
        "function setHomePage(u) keyed = u end "
        "function setServicePhone() end function setAppConfig() end";
    const std::vector<uint8_t> cipher = xxtea::encrypt(text, "another key");
    // The "XXTEA" mark stands in front of the cipher bytes and is not encrypted itself.
    writeFile("src/main.lua", "XXTEA" + std::string(cipher.begin(), cipher.end()));
    AppInitialize::applicationDidFinishLaunching();
    EXPECT_EQ(ScriptEngine::stack()->globalString("keyed"), "");  // the default key fails

    base::SettingsStore::Shared().SetString(kSettingScriptKey, "another key");
    AppInitialize::applicationDidFinishLaunching();
    EXPECT_EQ(ScriptEngine::stack()->globalString("keyed"), service.Root());
}

TEST_F(StartUp, AMainScriptThatFailsDoesNotStopTheGame) {
    // error() raises at load time, before any of the functions that the launch calls is defined.
    writeFile("src/main.lua", "error('broken on purpose')");
    EXPECT_TRUE(AppInitialize::applicationDidFinishLaunching());
    EXPECT_TRUE(logged("broken on purpose"));
    EXPECT_EQ(runningTag(), kTagWelcomeScene);
}

TEST_F(StartUp, BackgroundAndForegroundPauseTheGameAndTellTheHost) {
    AppInitialize::applicationDidFinishLaunching();
    step(0);
    // Both times are given in seconds and must be set before the game goes to the background,
    // because that is when the host is told. It receives milliseconds: 1700000100 becomes
    // 1700000100000, which needs 64 bits, hence the LL below.
    GameConstantsData::getInstance()->setMatchPower(1700000100);
    GameConstantsData::getInstance()->setReliefTime(1700000200);
    AppInitialize::applicationDidEnterBackground();
    EXPECT_TRUE(director().inBackground());
    EXPECT_TRUE(host->called("doEnterBackground"));
    EXPECT_EQ(host->matchPower, 1700000100LL * 1000);
    EXPECT_EQ(host->reliefTime, 1700000200LL * 1000);
    const uint64_t frames = director().frameCount();
    const double before = director().elapsed();
    step(1.0f);
    EXPECT_EQ(director().elapsed(), before);  // no animation while away
    (void)frames;
    AppInitialize::applicationWillEnterForeground();
    EXPECT_FALSE(director().inBackground());
    EXPECT_TRUE(host->called("doEnterForeground"));
    // Time has to move again after the return; comparing with the value from before the pause also
    // shows that the clock was not set back.
    step(0.5f);
    EXPECT_GT(director().elapsed(), before);
}

/*
 * Drives start-up through applicationDidFinishLaunching, which runs the scripts, then
 * InitializeData, then InitializeApp. InitializeData has to come before InitializeApp, because it
 * fills in the folder and manifest names used for the search paths. Decisions about downloaded
 * resources share one reader, ReadDownloadedManifest: mainScriptPath uses it to choose a script
 * and downloadsTrusted to decide on the search path. The background and foreground handlers pass
 * the change on to the sound manager, the director and the host.
 */
#include "Hall/AppInitialize.h"

#include <cstring>
#include <filesystem>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/AssetsManager.h"
#include "Engine/AssetsManifest.h"
#include "Engine/Director.h"
#include "Engine/GLView.h"
#include "Engine/LuaStack.h"
#include "Engine/ScriptEngine.h"
#include "Global/AppGlobals.h"
#include "Global/BundleConstants.h"
#include "Global/GameConstantsData.h"
#include "Global/LuaBindings.h"
#include "Global/Notification.h"
#include "Global/OrloData.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/LobbyHallHost.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/LoginScene.h"
#include "Hall/WelcomeScene.h"

namespace {

constexpr const char* kBundleIdentifier = "com.kx.zirir.doudizhu";
constexpr int kEnvironmentNumber = 30;

AppInitialize::StepObserver& Observer() {
    static AppInitialize::StepObserver observer;
    return observer;
}

// Joined without a separator, so the folder name has to end in a slash, as "res/" does; the file
// names added to the result rely on that.
std::string StoragePath() {
    return base::FileUtils::WritablePath() + _UPDATE_ASSETS_DIRECTORY;
}

std::string PublicKey() {
    return base::SettingsStore::Shared().GetString(kSettingAssetsPublicKey,
                                                   kDefaultAssetsPublicKey);
}

// The downloaded manifest, read and checked; false when there is none or it
// fails.
bool ReadDownloadedManifest(engine::AssetsManifest& manifest, bool& present) {
    const std::string path = StoragePath() + _UPDATE_ASSETS_MANIFEST;
    std::string text, error;
    // present separates a missing manifest, which isn't logged, from one that fails its checks;
    // downloadsTrusted treats the two differently.
    present = std::filesystem::exists(path);
    if (!present) return false;
    // The order matters: the text is read, then parsed, then verified, and the first failure stops
    // the chain. If reading fails, error is still empty, hence the fallback text in the log.
    if (!base::FileUtils::ReadText(path, text, engine::AssetsManifest::kMaxBytes) ||
        !manifest.parse(text, error) || !manifest.verify(PublicKey(), error)) {
        base::Log::Error("start: the downloaded resources are not used: %s",
                         error.empty() ? "unreadable manifest" : error.c_str());
        return false;
    }
    return true;
}

}  // namespace

void AppInitialize::setStepObserver(StepObserver observer) {
    Observer() = std::move(observer);
}

void AppInitialize::step(const char* const name) {
    base::Log::Debug("start: %s", name);
    if (Observer()) Observer()(name);
}

// With a manifest the answer is whether it can be read, parsed and verified. Without one it is
// true for a missing or empty folder, so files lying there with no manifest keep the folder off
// the search path.
bool AppInitialize::downloadsTrusted() {
    engine::AssetsManifest manifest;
    bool present = false;
    const bool ok = ReadDownloadedManifest(manifest, present);
    if (!present) {
        // Nothing came with a manifest: only an empty folder is harmless.
        std::error_code ec;
        const std::string folder = StoragePath();
        return !std::filesystem::exists(folder, ec) || std::filesystem::is_empty(folder, ec);
    }
    return ok;
}

std::string AppInitialize::mainScriptPath() {
    engine::AssetsManifest manifest;
    bool present = false;
    if (ReadDownloadedManifest(manifest, present)) {
        const auto found = manifest.assets.find(kMainScript);
        const std::string downloaded = StoragePath() + kMainScript;
        // The file is hashed only when the manifest lists it; an unlisted script or a differing
        // hash falls through to the packaged path.
        if (found != manifest.assets.end() &&
            engine::AssetsManager::sha256File(downloaded) == found->second.sha256)
            return downloaded;
    }
    return kMainScript;
}

void AppInitialize::startScripts() {
    step("script engine");
    auto stack = std::make_unique<engine::LuaStack>();
    // Taken before the move, because stack is empty afterwards.
    engine::LuaStack& lua = *stack;
    engine::ScriptEngine::setStack(std::move(stack));
    if (lua.state() != nullptr) {
        step("script bindings");
        RegisterGameBindings(lua);
    }

    step("script key");
    const base::SettingsStore& settings = base::SettingsStore::Shared();
    // The key and sign are set before executeScriptFile, so they are in place when the main script
    // is loaded.
    lua.setXXTEAKeyAndSign(settings.GetString(kSettingScriptKey, kDefaultScriptKey),
                           settings.GetString(kSettingScriptSign, kDefaultScriptSign));

    step("main script");
    if (!lua.executeScriptFile(mainScriptPath()))
        base::Log::Error("start: the main script did not run; the hall goes on without it");

    step("clear notes");
    // Runs after the main script, so notes it put in these lists are dropped too.
    g_vecRollTipsText.clear();
    g_vecGameNoteText.clear();

    step("script globals");
    OrloData* const data = OrloData::getInstance();
    data->setHomePage(g_szHomePage);
    data->setServicePhone(g_szServicePhone);
    data->setAppConfig(g_nAppConfig);
}

bool AppInitialize::applicationDidFinishLaunching() {
    startScripts();
    step("bundle constants");
    InitializeData();
    InitializeApp();
    step("started");
    return true;
}

bool AppInitialize::InitializeData() {
    SetHallText(_BUNDLE_IDENTIFIER, kBundleIdentifier);
    _BUNDLE_ENVIRONMENT_NUMBER = kEnvironmentNumber;
    _BUNDLE_DISTRIBUTE_CHANNEL_ID = 0;
    _BUNDLE_DISTRIBUTE_SUBCHANNEL_ID = 0;
    _BUNDLE_DISTRIBUTE_PACKAGE_ID = 0;
    _BUNDLE_DISTRIBUTE_AREA_ID = 0;
    _IS_FORCE_UPDATE = false;
    SetHallText(_UPDATE_ASSETS_DIRECTORY, "res/");
    SetHallText(_UPDATE_ASSETS_MANIFEST, "project.manifest");
    return true;
}

bool AppInitialize::InitializeApp() {
    step("purge file caches");  // lookups are not cached: nothing is held to purge

    step("search paths");
    std::vector<std::string> roots = base::FileUtils::SearchPaths();
    std::vector<std::string> paths;
    if (downloadsTrusted()) paths.push_back(StoragePath());
    // The download folder is skipped here so that it stands first or not at all, even when the old
    // search paths already held it. With the single root "assets/" the list becomes assets/,
    // assets/res/, assets/src/, with the download folder ahead of them if it was accepted.
    for (const std::string& root : roots)
        if (root != StoragePath()) paths.push_back(root);
    // Packaged resources and scripts below the first resource folder.
    const std::string base = roots.empty() ? std::string() : roots.front();
    paths.push_back(base + "res/");
    paths.push_back(base + "src/");
    base::FileUtils::SetSearchPaths(paths);

    step("game constants");
    GameConstantsData::getInstance()->initConstatnsData();
    // A login leads to the hall, and the hall back to the login; the hall's
    // feature screens open from it.
    LoginScene::setHallFactory([](const int nLoginFlag) { return LobbyScene::scene(nLoginFlag); });
    // Login and lobby create each other through these factories, which are set before the first
    // scene runs.
    LobbyScene::setLoginSceneFactory([] { return LoginScene::scene(0); });
    LobbyHallHost::installOpeners();

    step("remembered account");
    const base::SettingsStore& settings = base::SettingsStore::Shared();
    const std::string account = settings.GetString("UserAccount", "");
    const std::string digest = settings.GetString("UserPassword", "");
    // An empty setting leaves the global as it is.
    if (!account.empty()) SetHallText(g_pszUserAccount, account.c_str());
    if (!digest.empty()) SetHallText(g_pszUserPassword, digest.c_str());

    step("view");
    engine::GLView* view = engine::GLView::current();
    // A view that already exists is reused and only configured again.
    if (view == nullptr) view = engine::GLView::create(kViewName);
    view->setDisplayStats(false);
    view->setAnimationInterval(1.0 / 60);
    view->setDesignResolution(engine::Director::kDesignSize, engine::ResolutionPolicy::ExactFit);

    step("first scene");
    engine::Director::instance().runWithScene(WelcomeScene::scene());
    return true;
}

void AppInitialize::applicationDidEnterBackground() {
    // Pausing here stops running effects as well; match power and relief time then go to the host
    // before it is told that the game is in the background.
    SoundMgr::getInstance()->doPauseSound();
    engine::Director::instance().enterBackground();
    const GameConstantsData* const constants = GameConstantsData::getInstance();
    Notification::doSentJNIMatchPower(constants->getMatchPower());
    Notification::doSentJNIReliefTime(constants->getReliefTime());
    Notification::doJNIEnterBackground();
}

void AppInitialize::applicationWillEnterForeground() {
    // While muted this leaves the music paused, so coming back keeps the player's choice.
    SoundMgr::getInstance()->doResumeSound();
    engine::Director::instance().enterForeground();
    Notification::doJNIEnterForeground();
}

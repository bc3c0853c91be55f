/*
 * Builds the surroundings of a start-up test and takes them down again. StartupTest points the
 * process-wide objects (settings, globals, host, hall factory, log sink) at the test's own data in
 * SetUp and releases them in TearDown, so tests do not see each other's state. RecordingHost notes
 * the calls the game makes to its host, and the helpers of the fixture step frames and then look
 * at the scene or the log.
 */
#pragma once
// The start-up screens' world: a clean engine with the real layouts, a
// settings file and writable folder of the test's own, a host that records
// what it is asked (and answers as the test says), the test web service as
// the web root, and fresh hall globals, hall store and script engine.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Base/FileUtils.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/ScriptEngine.h"
#include "Global/AppGlobals.h"
#include "Global/IHostApplication.h"
#include "Global/JUtility.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/LoginScene.h"
#include "ScreenFixture.h"
#include "Support/TestWebService.h"

class RecordingHost : public IHostApplication {
public:
    // A test sets these two before the game asks; they are the answers of isOpenNetwork and
    // SDKLogin.
    bool network = true;
    bool sdkLogin = false;
    // Names in the order of the calls, with repeats kept. The version, UUID and notification
    // methods add nothing here, so called() stays false for them.
    std::vector<std::string> calls;
    std::string updateUrl;
    bool updateFlag = false;
    int64_t matchPower = 0, reliefTime = 0;

    bool isOpenNetwork() override {
        calls.push_back("isOpenNetwork");
        return network;
    }
    std::string getVersionName() override { return "1.2.3"; }
    std::string GetUUID() override { return "device-1"; }
    bool SDKLogin() override {
        calls.push_back("SDKLogin");
        return sdkLogin;
    }
    bool SDKSwitchAccounts() override {
        calls.push_back("SDKSwitchAccounts");
        return true;
    }
    bool SDKRealNameReg() override {
        calls.push_back("SDKRealNameReg");
        return true;
    }
    void moreButtonClicked() override { calls.push_back("moreButtonClicked"); }
    void backButtonClicked() override { calls.push_back("backButtonClicked"); }
    void ShowUpdateDlg(const std::string& url, const bool flag) override {
        calls.push_back("ShowUpdateDlg");
        updateUrl = url;
        updateFlag = flag;
    }
    void setNotificationMatchPower(const int64_t ms) override { matchPower = ms; }
    void setNotificationReliefTime(const int64_t ms) override { reliefTime = ms; }
    void doEnterBackground() override { calls.push_back("doEnterBackground"); }
    void doEnterForeground() override { calls.push_back("doEnterForeground"); }

    // Matches the exact name of the method, however often it was called since the list was last
    // cleared.
    bool called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name) return true;
        return false;
    }
};

class StartupTest : public ScreenTest {
protected:
    void SetUp() override {
        // Has to come first: the lines below build their paths from m_dir, which belongs to the
        // base fixture.
        ScreenTest::SetUp();
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        // The path is changed before Clear(), so that the clearing hits the test's own settings.
        base::SettingsStore::SetSharedPath((m_dir / "settings.txt").string());
        base::SettingsStore::Shared().Clear();
        ResetAppGlobals();
        ResetHallGlobals();
        HallDataManager::getInstance()->reset();
        host = std::make_shared<RecordingHost>();
        HostApplication::install(host);
        JUtility::resetHostCaches();
        // Comes after ResetHallGlobals, which would otherwise undo it, and sends the web requests
        // of the screens to the test service.
        SetHallText(g_szHomePage, service.Root().c_str());
        // Gives the login screen an empty scene named "hall" in place of the real hall and keeps
        // the flag of each request in hallFlags.
        LoginScene::setHallFactory([this](const int flag) {
            hallFlags.push_back(flag);
            auto scene = engine::Scene::create();
            scene->setName("hall");
            return scene;
        });
        base::Log::SetSink(
            [this](base::LogLevel, const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        // The sink and the factory both capture this fixture, so they are removed before it goes
        // away.
        base::Log::SetSink({});
        LoginScene::setHallFactory({});
        HostApplication::install(nullptr);
        engine::ScriptEngine::reset();
        base::SettingsStore::Shared().Clear();
        ScreenTest::TearDown();
    }

    // Steps frames (the web answers arrive through them) until done holds.
    template <typename Pred>
    bool pump(Pred done, const int ms = 15000) {
        // Each round advances the game by 1 ms and then sleeps 1 ms of real time, in which the web
        // service can answer. The default of 15000 rounds is therefore 15 s of game time and
        // somewhat more on the clock. done is asked after the step, so at least one frame runs;
        // callers must check for false, the result when time runs out.
        for (int i = 0; i < ms; ++i) {
            step(0.001f);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The running scene's tag, after the pending change is applied.
    int runningTag() {
        step(0);
        engine::Node* const scene = director().runningScene();
        // -1 stands for no scene; a scene without a tag of its own gives the same value.
        return scene != nullptr ? scene->tag() : -1;
    }
    bool logged(const std::string& part) const {
        for (const auto& line : logs)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TestWebService service;
    std::shared_ptr<RecordingHost> host;
    std::vector<int> hallFlags;
    std::vector<std::string> logs;
};

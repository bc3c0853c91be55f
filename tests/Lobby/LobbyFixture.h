#pragma once
// The hall's world for a test: a clean engine with the generated pictures and
// sounds and the real layouts and configuration, a settings file of the
// test's own, a recording audio player, a host that records what it is asked
// (payments included), the test web service as the web root, a signed-in
// player, and helpers that wait for the web answers while the frames run.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/FrameCache.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Scene.h"
#include "Engine/Text.h"
#include "Engine/TextureCache.h"
#include "Game/Table/GameTableScene.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/GameConstantsData.h"
#include "Global/GamePayment.h"
#include "Global/IHostApplication.h"
#include "Global/JUtility.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/Lobby/LobbyLayer.h"
#include "Hall/Lobby/LobbyScene.h"
#include "Hall/Lobby/LobbyWindows.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Network/GameSocket.h"
#include "Support/TestWebService.h"

// A host that records its payment requests; the test answers them.
class PayingHost : public IHostApplication {
public:
    struct Payment {
        bool sms = false;
        int userId = 0, price = 0, payFor = 0, itemId = 0, extra = 0;
        std::string account;
    };
    std::vector<Payment> payments;
    int64_t reliefTimeMs = 0;

    bool SDKSmsPay(const int user, const int price, const int payFor, const int item,
                   const int extra) override {
        payments.push_back({true, user, price, payFor, item, extra, {}});
        return true;
    }
    bool SDKRecharge(const int user, const std::string& account, const int price, const int payFor,
                     const int item, const int extra) override {
        payments.push_back({false, user, price, payFor, item, extra, account});
        return true;
    }
    void setNotificationReliefTime(const int64_t ms) override { reliefTimeMs = ms; }
};

// A socket that never reaches a server: the table's online connection in tests
// that only look at how the lobby enters it.
class UnconnectedSocket : public GameSocket {
public:
    int call_socket(const char*, int) override { return 0; }
    bool send_data(uint16_t, uint16_t, const void*, uint16_t) override { return true; }
    using GameSocket::send_data;
};

// A hall screen stand-in: the lobby opens it under its tag and it keeps every
// answer the lobby hands it.
class RecordingWindow : public engine::Node, public ILobbyWindow {
public:
    int tag = 0;
    LobbyWindowArgs args;
    std::vector<std::string> answers;   // "action ok" / "action refused"
    std::vector<std::string> failures;  // actions
    int treasureChanges = 0;
    int arenaTicks = 0;

    bool onLobbyAnswer(const WebAnswer& answer) override {
        answers.push_back(answer.action() + (answer.succeeded() ? " ok" : " refused"));
        return true;
    }
    void onLobbyWebFailure(const std::string& action) override { failures.push_back(action); }
    void onLobbyTreasureChanged() override { ++treasureChanges; }
    void onLobbyArenaTick() override { ++arenaTicks; }
    bool heard(const std::string& entry) const {
        return std::find(answers.begin(), answers.end(), entry) != answers.end();
    }
};

class LobbyTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 30.0f;

    void SetUp() override {
        engine::Director::instance().reset();
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        base::Clock::UseManual();
        m_dir = std::filesystem::temp_directory_path() /
                ("zevad_lobby_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        base::FileUtils::SetSearchPaths({std::string(ZEVAD_BINARY_DIR) + "/res-gen",
                                         std::string(ZEVAD_BINARY_DIR) + "/res-sound",
                                         std::string(ZEVAD_SOURCE_DIR) + "/res",
                                         std::string(ZEVAD_SOURCE_DIR)});
        base::FileUtils::SetWritablePath((m_dir / "writable").string() + "/");
        base::SettingsStore::SetSharedPath((m_dir / "settings.txt").string());
        base::SettingsStore::Shared().Clear();
        audio = std::make_shared<engine::RecordingAudioBackend::Record>();
        SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
            std::make_unique<engine::RecordingAudioBackend>(audio),
            [](const std::string& name) { return base::FileUtils::FullPath(name); }));
        SoundMgr::getInstance()->SetMuteMode(false);
        ResetAppGlobals();
        ResetHallGlobals();
        HallDataManager::getInstance()->reset();
        GameConstantsData::getInstance()->initConstatnsData();
        GamePayment::destroyInstance();
        host = std::make_shared<PayingHost>();
        HostApplication::install(host);
        JUtility::resetHostCaches();
        SetHallText(g_szHomePage, service.Root().c_str());
        signIn();
        LobbyScene::setLoginSceneFactory([] {
            auto scene = engine::Scene::create();
            scene->setName("login");
            return scene;
        });
        GameTableScene::setSocketFactory([](bool) -> std::unique_ptr<GameSocket> {
            return std::make_unique<UnconnectedSocket>();
        });
    }

    void TearDown() override {
        // Pictures a table started loading in the background are done first.
        engine::TextureCache::shared().waitForLoads();
        engine::Director::instance().reset();
        LobbyWindows::clearOpeners();
        LobbyScene::setLoginSceneFactory({});
        GameTableScene::setSocketFactory({});
        GameTableScene::setLeaveHandler({});
        GamePayment::destroyInstance();
        HostApplication::install(nullptr);
        engine::TextureCache::shared().clear();
        engine::FrameCache::shared().clear();
        base::SettingsStore::Shared().Clear();
        base::Clock::UseReal();
        std::filesystem::remove_all(m_dir);
    }

    // The player the login answer made: 52000 gold, 30 diamonds, not a VIP.
    void signIn() {
        HallDataManager& store = *HallDataManager::getInstance();
        UserAccountInfo& account = store.getMyAccountInfo();
        account.strUserID = "10001";
        account.strNickName = "小明";
        account.strScore = "52000";
        account.strDiamond = "30";
        account.strSpinTicket = "2";
        SetHallText(g_pszUserID, "10001");
        SetHallText(g_pszUserNickName, "小明");
        SetHallText(g_pszUserAccount, "xiaoming");
        SetHallText(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
        SetHallText(g_pszUserGold, "52000");
    }

    engine::Director& director() { return engine::Director::instance(); }

    void step(const int frames = 1, const float dt = kFrame) {
        for (int i = 0; i < frames; ++i) {
            base::Clock::AdvanceMs(static_cast<uint64_t>(dt * 1000));
            director().frame(dt);
        }
    }
    // Seconds of virtual time, in frames.
    void pass(const float seconds) { step(static_cast<int>(seconds / kFrame) + 1); }

    // Runs short frames until done holds (the web answers arrive through them);
    // the limit only guards against a hang.
    bool pump(const std::function<bool()>& done, const int limitMs = 20000) {
        const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > stop) return false;
            step(1, 0.001f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        step(1, 0);
        return true;
    }
    // Waits until the service has answered this many requests of the action and
    // the answers have been handled.
    bool pumpCalls(const std::string& action, const size_t count) {
        return pump([&] { return service.Calls(action).size() >= count; }) && settle();
    }
    // Lets every answer of the requests made so far arrive and be handled
    // (those the service holds excepted), and the requests those answers make.
    bool settle() {
        const bool done = pump([&] { return HttpReq::Client().inFlight() <= service.HeldNow(); });
        step(2, 0);
        return done && pump([&] { return HttpReq::Client().inFlight() <= service.HeldNow(); });
    }

    // Runs the hall and waits until its first requests are answered.
    LobbyScene* startLobby() {
        director().runWithScene(LobbyScene::scene(0));
        step(1, 0);
        EXPECT_TRUE(pumpCalls("GetNotificationClientConfig", 1));
        EXPECT_TRUE(pumpCalls("get_vip_info", 1));
        pass(LobbyLayer::kDropSeconds);  // the panel has come to rest
        return lobby();
    }
    LobbyScene* lobby() const {
        engine::Node* const scene = engine::Director::instance().runningScene();
        if (scene == nullptr || scene->tag() != kTagLobbyScene) return nullptr;
        return dynamic_cast<LobbyScene*>(scene->childByTag(kTagLobbyScene));
    }
    LobbyLayer* layer() const { return lobby() != nullptr ? lobby()->lobbyLayer() : nullptr; }
    engine::Node* widget(const std::string& name) const { return layer()->widget(name); }
    std::string text(const std::string& name) const {
        auto* t = dynamic_cast<engine::Text*>(widget(name));
        return t != nullptr ? t->text() : std::string("<none>");
    }
    int runningTag() {
        step(1, 0);
        engine::Node* const scene = director().runningScene();
        return scene != nullptr ? scene->tag() : -1;
    }

    void tap(const engine::Node& node) { director().tap(node.worldBox().center()); }
    void tapWidget(const std::string& name) {
        engine::Node* const node = widget(name);
        ASSERT_NE(node, nullptr) << name;
        tap(*node);
    }

    // The alert (tip or message box) on a node, if any.
    static const AlertLayer* alertOn(const engine::Node* parent) {
        return parent != nullptr
                   ? dynamic_cast<const AlertLayer*>(parent->childByTag(kTagAlertLayer))
                   : nullptr;
    }
    std::string lobbyTip() const {
        const AlertLayer* const alert = alertOn(lobby());
        return alert != nullptr ? alert->text() : std::string();
    }
    // The network message shown over the lobby's dim cover.
    bool networkMessageShown() const {
        const engine::Node* const cover = lobby()->childByTag(kTagModalCover);
        if (cover == nullptr || cover->name() != "MessageCover") return false;
        const AlertLayer* const box = alertOn(cover);
        return box != nullptr && box->text() == LobbyScene::kNetworkFailed &&
               box->alertType() == ALERT_MESSAGE_BOX;
    }

    // Every screen of these tags opens as a RecordingWindow.
    void registerWindows(const std::vector<int>& tags) {
        for (const int tag : tags) {
            LobbyWindows::setOpener(tag, [this, tag](LobbyScene&, const LobbyWindowArgs& args) {
                auto window = std::make_shared<RecordingWindow>();
                window->tag = tag;
                window->args = args;
                opened.push_back(window);
                return window;
            });
        }
    }
    RecordingWindow* openedWindow(const int tag) const {
        for (const auto& window : opened)
            if (window->tag == tag) return window.get();
        return nullptr;
    }

    int clicks() const {
        int n = 0;
        for (const std::string& call : audio->calls)
            if (call.find("System/ButtonClick") != std::string::npos &&
                call.rfind("startEffect", 0) == 0)
                ++n;
        return n;
    }

    TestWebService service;
    std::vector<std::shared_ptr<RecordingWindow>> opened;
    std::shared_ptr<PayingHost> host;
    std::shared_ptr<engine::RecordingAudioBackend::Record> audio;
    std::filesystem::path m_dir;
};

/*
 * Runs hall windows on a real engine, with HTTP calls that end at a test service inside the
 * process. A window calls a send method of its host, which hands itself to HttpReq as the
 * delegate; the answer is delivered during a later director frame, so nothing arrives unless a
 * test steps frames. The usual order in a test is to set the service's answers, open a window,
 * touch it, wait with Until and then check. Engine, hall data, settings and clock are shared by
 * the whole process, so SetUp and TearDown must put back whatever a test can change.
 */
#pragma once
// The hall screens under test: a stand-in hall (FeatureHost) that opens the
// feature screens, sends their requests to the test web service through the
// client's senders, lets the hall data store read every answer and hands it
// to the open screens, as the lobby does; and a fixture with a clean engine,
// store and globals for each test, with helpers to step frames until the
// web answers are in and to touch nodes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/Clock.h"
#include "Base/FileUtils.h"
#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/Layer.h"
#include "Engine/MainThreadQueue.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Scene.h"
#include "Engine/Text.h"
#include "Engine/TextureCache.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/CURLRequestDelegate.h"
#include "Global/GameConstantsData.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/HallWindow/HallWindow.h"
#include "Hall/HallWindow/HallWindows.h"
#include "Hall/HallWindow/IHallWindowHost.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Support/TestWebService.h"

// Takes three parts at once: the layer whose children are the open windows, the delegate that
// receives the web answers, and the host the windows call. It keeps no list of windows besides its
// own children.
class FeatureHost : public engine::Layer, public CURLRequestDelegate, public IHallWindowHost {
public:
    const char* kind() const override { return "FeatureHost"; }

    // ---- senders
    void sendGetMyEmailListRequest(int id) override { HttpReq::sendGetUserEmailRequest(this, id); }
    void sendUpdateEmailStatusRequest(int id, int type) override {
        HttpReq::sendUpdateUserEmailRequest(this, id, type);
    }
    void sendGetEmailAttachRequest(int id) override {
        HttpReq::sendGetEmailAttachRequest(this, id);
    }
    void sendGetTaskInfoMsg() override { HttpReq::sendGetTaskInfoRequest(this); }
    void sendGetTaskPrizeMsg(int type, int id) override {
        HttpReq::sendGetTaskPrizeRequest(this, type, id);
    }
    void sendRefreshTaskMsg(int type, int id) override {
        HttpReq::sendRefreshTaskRequest(this, type, id);
    }
    void sendGetSignInfoMsg() override { HttpReq::sendGetSignInfoRequest(this); }
    void sendUserSignInMsg() override { HttpReq::sendSignInRequest(this); }
    void sendGetTreasureMsg() override { HttpReq::sendGetTreasureInfoRequest(this); }
    void sendGetVipInfoRequest() override { HttpReq::sendGetVipInfoRequest(this); }
    void sendGetLotteryInfoMsg(bool mine) override {
        if (mine)
            HttpReq::sendGetMySpinRecordRequest(this);
        else
            HttpReq::sendGetSpinRecordRequest(this);
    }
    void sendUserLotteryDrawMsg(int n) override { HttpReq::sendRunSpinRequest(this, n); }
    void sendGetPropRequest() override { HttpReq::sendGetPropCountRequest(this); }
    void sendUsePropRequest(int id) override { HttpReq::sendUsePropRequest(this, id); }
    void sendDiscardPropRequest(int id) override { HttpReq::sendDiscardPropRequest(this, id); }
    void sendGetExchangeListRequest(int id) override {
        HttpReq::sendGetExchangeListRequest(this, id);
    }
    void sendExchangeGoodsRequest(int id, const std::string& phone,
                                  const std::string& address) override {
        HttpReq::sendExchangeGoodsRequest(this, id, phone, address);
    }
    void sendGetExchangeRecordRequest() override { HttpReq::sendGetExchangeRecordRequest(this); }
    void sendExchangdeCodeMsg(const std::string& code) override {
        HttpReq::sendExchangeActivationCodeRequest(this, code);
    }
    void sendGetRankingListMsg(int type, int period, int kind, int running, int match) override {
        HttpReq::sendGetRankingListRequest(this, type, period, kind, running, match);
    }
    void sendJoinMatchRequest(int id) override { HttpReq::sendJoinMatchRequest(this, id); }
    void sendGetSelfUserInfoMsg() override { HttpReq::sendGetSelfInfoRequest(this); }
    // The order of the arguments changes on the way: the host takes the gender first, HttpReq
    // takes it between nickname and phone.
    void sendChangeSelfInfoMsg(int gender, const std::string& nickname,
                               const std::string& phone) override {
        HttpReq::sendChangeSelfInfoRequest(this, nickname, gender, phone);
    }
    void sendChangeSelfAvatarMsg(int face) override {
        HttpReq::sendChangeAvatarRequest(this, face);
    }
    void sendChangeSafeRequest(const std::string& password, const std::string& email,
                               const std::string& phone) override {
        HttpReq::sendChangeSafeRequest(this, password, email, phone);
    }
    void sendGetUserInfoRequest(int id) override { HttpReq::sendGetUserInfoRequest(this, id); }
    void sendViewPhoneRequest(int id) override { HttpReq::sendViewPhoneRequest(this, id); }
    void sendGetBroadcastMsg() override { HttpReq::sendGetNoticeRequest(this); }
    void sendGetGameNoteMsg() override {
        // Both marks are read from the store at the moment of sending, so they take in every
        // answer that was read before.
        const HallDataManager& store = *HallDataManager::getInstance();
        HttpReq::sendGetNoteRequest(this, store.getMaxNotice(), store.getMaxBroadcast());
    }
    void sendFeedbackMsg(const std::string& contact, const std::string& text) override {
        HttpReq::sendFeedbackRequest(this, contact, text);
    }

    // ---- hall actions: windows open here, the rest is written down
    engine::Node* openHallWindow(int tag, int mode) override {
        // One window for each tag: a second call returns the one already open and leaves `mode`
        // unused.
        if (engine::Node* open = childByTag(tag)) return open;
        std::shared_ptr<HallWindow> window = HallWindows::create(tag, mode);
        if (!window) {
            // For a tag that HallWindows makes no window for, the wish is only noted, as "open "
            // and the tag, and the caller gets null.
            actions.push_back("open " + std::to_string(tag));
            return nullptr;
        }
        // The host is set before the window joins the tree, so a window that sends a request on
        // entering already has one to call.
        window->setHost(this);
        addChild(window, 0, tag);
        // The layer now owns the window. The plain pointer is good only while the window stays a
        // child or someone else holds it.
        return window.get();
    }
    void openShop(bool vip) override { actions.push_back(vip ? "shop vip" : "shop"); }
    void doHallExchangeEvent(int type) override {
        actions.push_back("exchange " + std::to_string(type));
    }
    // The last argument is not written down, so a test can check the group and the item only.
    void doBuyPropByMoneyEvent(const std::string& group, const std::string& item, int) override {
        actions.push_back("pay " + group + " " + item);
    }
    void doGoToPlayGame() override { actions.push_back("play"); }
    void doUpdateUserGold() override { actions.push_back("gold"); }
    void doUpdateUserInfo() override { actions.push_back("userinfo"); }
    void doGoBackToLoginScene() override { actions.push_back("login"); }

    // One text for each hall action, in the order of the calls. Nothing clears it during a test; a
    // new host starts with an empty list.
    std::vector<std::string> actions;
    // Counts each answer that could be read, refusals by the service included.
    int answers = 0;
    // Counts requests that failed and answers that could not be read.
    int failures = 0;

    // Every open window, held while it is called (a handler may close it).
    std::vector<std::shared_ptr<HallWindow>> windows() const {
        std::vector<std::shared_ptr<HallWindow>> out;
        for (const auto& child : children())
            if (auto window = std::dynamic_pointer_cast<HallWindow>(child)) out.push_back(window);
        return out;
    }

protected:
    // The windows are called from a list made before the first call. A window closed by one
    // handler still gets this answer, and a window opened by a handler doesn't.
    void onWebAnswer(const WebAnswer& answer) override {
        ++answers;
        // The store reads the answer before any window hears of it, so a window's handler finds
        // the new counts and treasure there.
        HallDataManager::getInstance()->readAnswer(answer);
        // As the lobby does: a changed profile is asked for again.
        if (answer.action() == "change_self_info" && answer.succeeded()) sendGetSelfUserInfoMsg();
        for (const auto& window : windows()) window->onHallAnswer(answer);
    }
    void onWebFailure(const WebFailure& failure) override {
        ++failures;
        for (const auto& window : windows()) window->onHallWebFailure(failure.action);
    }
    // Windows can't tell an unreadable answer from a failed request: they get the action's name in
    // both cases, and the store is left alone.
    void onWebUnreadable(const std::string& action) override {
        ++failures;
        for (const auto& window : windows()) window->onHallWebFailure(action);
    }
};

// gtest makes a new object for each test, so the members below start fresh. The singletons don't,
// which is why SetUp resets them by hand.
class FeatureTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;

    void SetUp() override {
        engine::Director::instance().reset();
        engine::TextureCache::shared().clear();
        // A clock set by hand gives each run the same start time, so results that depend on the
        // date don't change from day to day.
        base::Clock::UseManual(0, kNow);
        // The process ID keeps test processes that run side by side out of each other's settings.
        // A file left behind under the same ID is removed before the store is pointed at it.
        m_settings = std::filesystem::temp_directory_path() /
                     ("zevad-features-" + std::to_string(::getpid()) + ".txt");
        std::filesystem::remove(m_settings);
        base::SettingsStore::SetSharedPath(m_settings.string());
        // With both folders searched, a file can be named from the source root or from inside res.
        base::FileUtils::SetSearchPaths(
            {std::string(ZEVAD_SOURCE_DIR), std::string(ZEVAD_SOURCE_DIR) + "/res"});
        // Sounds are written to `sound` instead of being played, and each name is turned into a
        // path without asking whether such a file exists. The player is put in before init() runs.
        SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
            std::make_unique<engine::RecordingAudioBackend>(sound),
            [](const std::string& name) { return "/snd/" + name; }));
        SoundMgr::getInstance()->init();
        GameConstantsData::getInstance()->initConstatnsData();
        // The server's clock is the local one until a test says otherwise.
        GameConstantsData::getInstance()->setDeltaTimeMillisWithServer(
            GameConstantsData::kUnknownServerDelta);
        ResetHallGlobals();
        HallDataManager::getInstance()->reset();
        // These texts must come after ResetHallGlobals, which would clear them, and before any
        // request, since the home page is what leads the client to the test service. The player is
        // 10001 in all tests that don't change it.
        SetHallText(g_szHomePage, service.Root().c_str());
        SetHallText(g_pszUserID, "10001");
        SetHallText(g_pszUserNickName, "小明");
        SetHallText(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
        auto scene = engine::Scene::create();
        scene->setTag(kTagLobbyScene);
        host = std::make_shared<FeatureHost>();
        // Scene and host carry the same tag. The fixture keeps a share of the host of its own, so
        // tests can reach it without a search.
        scene->addChild(host, 0, kTagLobbyScene);
        engine::Director::instance().runWithScene(scene);
        // A frame of no length lets the director take up the scene without moving time on.
        engine::Director::instance().frame(0);
    }

    void TearDown() override {
        service.Release();
        // Nothing may still be on its way to a screen of the next test.
        Until([] { return HttpReq::Client().inFlight() == 0; });
        // With nothing left in flight, the last answers may still wait in the queue. They are
        // handled now, while the host and the store they need still exist.
        engine::MainThreadQueue::shared().drain();
        engine::Director::instance().reset();
        host.reset();
        HallDataManager::getInstance()->reset();
        ResetHallGlobals();
        ResetAppGlobals();
        base::FileUtils::SetSearchPaths({});
        // The shared store is pointed at another path before the file is deleted, so a later write
        // can't bring this test's file back.
        base::SettingsStore::SetSharedPath(
            (std::filesystem::temp_directory_path() / "zevad-features-idle.txt").string());
        std::filesystem::remove(m_settings);
        base::Clock::UseReal();
    }

    // Frames until `done` holds (the web answers arrive through the frame's
    // main-thread queue); false when it never did. The limit guards a hang.
    bool Until(const std::function<bool()>& done,
               const std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        // Measured in real time: base::Clock is set by hand here and could not notice a hang.
        const auto stop = std::chrono::steady_clock::now() + limit;
        // The condition is checked before the first frame, so one that already holds costs no
        // frame and moves no animation.
        while (!done()) {
            if (std::chrono::steady_clock::now() > stop) return false;
            engine::Director::instance().frame(kFrame);
            // The pause gives the network threads real time to work. Each round still moves the
            // screens on by a full 1/60 s, so screen time and real time don't keep step.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits for the answers of `count` more requests than so far.
    bool Answered(const size_t count) {
        // Both counters run from the start of the test, so `count` is compared with the total:
        // after two answers, Answered(3) waits for one more.
        return Until([&] { return static_cast<size_t>(host->answers + host->failures) >= count; });
    }
    void Step(const float seconds) {
        // Frames run back to back without real waiting; 0.2 s makes about twelve of them, and zero
        // seconds none.
        for (float t = 0; t < seconds; t += kFrame) engine::Director::instance().frame(kFrame);
    }

    // Opens a screen and lets it slide in (its show-finished step runs).
    template <typename T>
    T* Open(const int tag, const int mode = 0) {
        // Null when the tag opens no window or one of another type, so tests check the result
        // before they use it.
        auto* const window = dynamic_cast<T*>(host->openHallWindow(tag, mode));
        Step(0.6f);
        return window;
    }

    void Tap(const engine::Node* node) {
        // ASSERT leaves only this function: the failure is recorded, but the calling test goes on
        // with its next line.
        ASSERT_NE(node, nullptr);
        // The touch goes to a point on the screen, not to the node itself, so whatever lies at
        // that point decides who gets it.
        engine::Director::instance().tap(node->worldBox().center());
        engine::Director::instance().frame(kFrame);
    }
    // One straight move with no frame between touch and release; handlers see no time pass during
    // the drag.
    void Drag(const engine::Vec2 from, const engine::Vec2 to) {
        engine::Director& director = engine::Director::instance();
        director.touchBegan(from);
        director.touchMoved(to);
        director.touchEnded(to);
        director.frame(kFrame);
    }

    // The text of the short tip or message on a node ("" when none).
    static std::string TipOn(const engine::Node* node) {
        if (node == nullptr) return {};
        // Looks at direct children only, so pass the window that shows the tip, not a node around
        // it.
        const auto* alert = dynamic_cast<const AlertLayer*>(node->childByTag(kTagAlertLayer));
        return alert != nullptr ? alert->text() : std::string();
    }
    static std::string TextOf(const engine::Node* root, const char* name) {
        const auto* text = root == nullptr ? nullptr : root->findDeep<engine::Text>(name);
        return text != nullptr ? text->text() : std::string("<none>");
    }
    // Parents count too: a visible node inside a hidden panel is not shown. A missing node also
    // gives false, so false doesn't prove that the node exists.
    static bool Shown(const engine::Node* root, const char* name) {
        const engine::Node* node = root == nullptr ? nullptr : root->findDeep(name);
        return node != nullptr && node->isVisibleInTree();
    }

    // Counts what the service has received, which can be ahead of what the host has been told.
    size_t CallCount(const std::string& action) const { return service.Calls(action).size(); }

    static constexpr int64_t kNow = 1'780'000'000;  // 2026-05-28
    TestWebService service;
    std::shared_ptr<FeatureHost> host;
    // Shared with the backend inside SoundMgr's player, which can outlive this object; shared
    // ownership keeps the record valid for both.
    std::shared_ptr<engine::RecordingAudioBackend::Record> sound =
        std::make_shared<engine::RecordingAudioBackend::Record>();
    std::filesystem::path m_settings;
};

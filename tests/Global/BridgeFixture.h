/*
 * Lets a test drive the payment and host-notification code without a device and compare what
 * happened as plain strings. BridgeTest's SetUp puts a fresh RecordingHost in as the host and
 * fills the purchase tables from text; RunScreen then makes a PaymentScreen the main layer of the
 * running scene. Requests going out to the host end up in its calls, and results coming back end
 * up in the screen's heard. The tables, the payment object and the installed host are reached
 * through process-wide access points, so TearDown puts them back before the next test runs.
 */
#pragma once
// A headless engine with the source tree's layouts, a host that records
// every call, a screen that records what reaches it as a BaseScene, and the
// purchase lists of a small configuration.

#include <memory>
#include <string>
#include <vector>

#include "Engine/AudioPlayer.h"
#include "Engine/EngineFixture.h"
#include "Engine/Layer.h"
#include "Engine/RecordingAudioBackend.h"
#include "Global/AppGlobals.h"
#include "Global/BaseScene.h"
#include "Global/GameConstantsData.h"
#include "Global/GamePayment.h"
#include "Global/IHostApplication.h"
#include "Global/SoundMgr.h"
#include "Hall/HallGlobals.h"

// Turns each overridden call into one line: a leading word, then the arguments in parameter order
// with blanks between them. Comparing the whole vector therefore checks the order of calls as well
// as their values. Host calls not overridden here keep the behaviour of IHostApplication and leave
// no line.
class RecordingHost : public IHostApplication {
public:
    std::vector<std::string> calls;
    void setDeltaTimeMillisWithServer(int64_t ms) override {
        calls.push_back("delta " + std::to_string(ms));
    }
    // The times {12, 20} give "freeDraw 12 20"; an empty list gives "freeDraw" alone.
    void setNotificationFixedTimeFreeDrawVec(const std::vector<int>& times) override {
        std::string text = "freeDraw";
        for (const int t : times) text += " " + std::to_string(t);
        calls.push_back(text);
    }
    void setNotificationMatchPower(int64_t ms) override {
        calls.push_back("matchPower " + std::to_string(ms));
    }
    void setNotificationReliefTime(int64_t ms) override {
        calls.push_back("relief " + std::to_string(ms));
    }
    void openVibrate(int ms) override { calls.push_back("vibrate " + std::to_string(ms)); }
    // Only records and returns true. No payment result is sent from here, so a test that needs one
    // has to deliver it itself.
    bool SDKSmsPay(int user, int price, int payFor, int item, int extra) override {
        calls.push_back("sms " + std::to_string(user) + " " + std::to_string(price) + " " +
                        std::to_string(payFor) + " " + std::to_string(item) + " " +
                        std::to_string(extra));
        return true;
    }
    // The account goes in unquoted after the user, so an empty one shows up as two blanks in a
    // row: user 7 and price 6 start the line with "sdk 7  6".
    bool SDKRecharge(int user, const std::string& account, int price, int payFor, int item,
                     int extra) override {
        calls.push_back("sdk " + std::to_string(user) + " " + account + " " +
                        std::to_string(price) + " " + std::to_string(payFor) + " " +
                        std::to_string(item) + " " + std::to_string(extra));
        return true;
    }
};

// Being a Layer lets it stand in a scene, and being a BaseScene lets it receive the events meant
// for a screen. All handlers append to the one list, so heard also shows the order in which they
// ran.
class PaymentScreen : public engine::Layer, public BaseScene {
public:
    std::vector<std::string> heard;
    // An empty text leaves a blank at the end, as in "result 1 501 2 ", and expected strings must
    // contain it. The text is appended to a std::string, so it must not be null.
    void onEventPaymentResult(int a, int b, int status, const char* text) override {
        heard.push_back("result " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(status) + " " + text);
    }
    void onSDKQuitAccountEvent(int value) override {
        heard.push_back("quit " + std::to_string(value));
    }
    // The reply itself must be present, but its pItem may be null; the line then ends after
    // strEvent.
    void onReply(engine::Node*, const PaymentReply* reply) {
        heard.push_back("reply " + reply->strEvent +
                        (reply->pItem != nullptr ? "item " + reply->pItem->strAction : ""));
    }
};

class BridgeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        base::FileUtils::AddSearchPath(std::string(ZEVAD_SOURCE_DIR) + "/res");
        // The shared player is replaced by one on a recording backend, so the code under test can
        // ask for sounds without an audio device.
        SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
            std::make_unique<engine::RecordingAudioBackend>(
                std::make_shared<engine::RecordingAudioBackend::Record>()),
            [](const std::string&) { return std::string(); }));
        // Globals keep their values from one test to the next in the same process, so both sets
        // are reset before each test.
        ResetAppGlobals();
        ResetHallGlobals();
        m_host = std::make_shared<RecordingHost>();
        // The test keeps its own pointer in m_host to read the calls later. A derived fixture may
        // install another host after this SetUp, and m_host then no longer sees the calls.
        HostApplication::install(m_host);
        // With an SMS limit of 30 the items priced 6 lie below it and those priced 50 above it, so
        // the lists offer both sides of the limit.
        LoadPurchases(30, 0);
    }
    void TearDown() override {
        GamePayment::destroyInstance();
        HostApplication::install(nullptr);
        GameConstantsData& constants = *GameConstantsData::getInstance();
        // These are the four tables LoadPurchases fills. Loading an empty text over each keeps the
        // test items out of later tests, which share the same constants instance.
        for (const auto table :
             {GameConstantsData::Table::LobbyBuy, GameConstantsData::Table::GameBuy,
              GameConstantsData::Table::ShopProps, GameConstantsData::Table::PayLimits}) {
            constants.loadTableFromText(table, "", "reset");
        }
        EngineTest::TearDown();
    }

    // The purchase lists and the SMS and platform limits; a new payment flow.
    static void LoadPurchases(const int smsLimit, const int sdkLimit) {
        GameConstantsData& constants = *GameConstantsData::getInstance();
        // The name and description are built from the id, so item 501 is called N501 and described
        // as D501. Switch is fixed at 1 because the loader drops items with another value.
        auto item = [](int id, const char* action, int payFor, int price, int showTip) {
            return "<Item><ID>" + std::to_string(id) + "</ID><Action>" + action +
                   "</Action><Name>N" + std::to_string(id) + "</Name><PayFor>" +
                   std::to_string(payFor) + "</PayFor><Price>" + std::to_string(price) +
                   "</Price><Switch>1</Switch><ShowTip>" + std::to_string(showTip) +
                   "</ShowTip><Description>D" + std::to_string(id) + "</Description></Item>";
        };
        // The entries vary around the first: 502 has a price above the default SMS limit, 503 asks
        // for a tip, 504 has PayFor 2 and 505 has PayFor 0.
        constants.loadTableFromText(GameConstantsData::Table::LobbyBuy,
                                    "<LobbyBuy>" + item(501, "LobbyBuy-Cheap", 1, 6, 0) +
                                        item(502, "LobbyBuy-Dear", 1, 50, 0) +
                                        item(503, "LobbyBuy-Tip", 1, 6, 1) +
                                        item(504, "LobbyBuy-Gems", 2, 100, 1) +
                                        item(505, "LobbyBuy-Free", 0, 6, 0) + "</LobbyBuy>",
                                    "test");
        // The two items differ only in id, name texts and ShowTip, which isolates the effect of
        // the tip.
        constants.loadTableFromText(GameConstantsData::Table::GameBuy,
                                    "<GameBuy>" + item(511, "GameBuy-Dear", 1, 50, 0) +
                                        item(512, "GameBuy-Tip", 1, 50, 1) + "</GameBuy>",
                                    "test");
        // The group names must stay spelled as they are here, "DiamonShop" included: lookups use
        // the same spelling, and a group with an unknown name lands in a shared list instead.
        constants.loadTableFromText(
            GameConstantsData::Table::ShopProps,
            "<ShopProp><PropShop>" + item(601, "PropShop-Counter", 2, 20, 1) +
                "</PropShop><DiamonShop>" + item(401, "DiamondShop-Diamond6", 0, 6, 0) +
                "</DiamonShop></ShopProp>",
            "test");
        constants.loadTableFromText(GameConstantsData::Table::PayLimits,
                                    "<MaxCanPay><MaxSMSCanPay>" + std::to_string(smsLimit) +
                                        "</MaxSMSCanPay><MaxSDKCanPay>" + std::to_string(sdkLimit) +
                                        "</MaxSDKCanPay></MaxCanPay>",
                                    "test");
        // Comes last, so the next getInstance builds its payment object with the new tables in
        // place. A pointer taken from an earlier getInstance must not be used after this.
        GamePayment::destroyInstance();
    }

    // A running scene with the given tag whose main layer is a PaymentScreen.
    PaymentScreen* RunScreen(const int tag) {
        // The scene and its layer carry the same tag.
        auto scene = engine::Scene::create();
        scene->setTag(tag);
        auto screen = std::make_shared<PaymentScreen>();
        scene->addChild(screen, 0, tag);
        // The first scene of a test has to be started; later ones take the place of the running
        // one. This lets a test call RunScreen more than once.
        if (director().runningScene() == nullptr)
            director().runWithScene(scene);
        else
            director().replaceScene(scene);
        // One frame of zero length lets the scene change happen before the caller goes on, without
        // moving any timed action forward.
        director().frame(0);
        // The scene owns the screen, so the pointer is good only while that scene lives. After
        // another RunScreen the earlier pointer must not be used.
        return screen.get();
    }

    // Taps at a position instead of calling the node's handler, so the node must already be laid
    // out on the running scene.
    void tapOn(const engine::Node& node) { director().tap(node.worldBox().center()); }

    std::shared_ptr<RecordingHost> m_host;
};

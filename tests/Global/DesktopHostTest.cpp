/*
 * Runs the real DesktopHost and checks its identity and build values, and the questions it asks
 * about paying, updating and quitting. The host puts a QuestionScene on the running scene, the
 * test taps one of its buttons, and a further frame brings the answer back through a queue. Only
 * after that frame are the screen's heard lines or the director's state compared, so the step
 * after a tap must stay.
 */
#include <gtest/gtest.h>

#include "Base/SettingsStore.h"
#include "BridgeFixture.h"
#include "Engine/Button.h"
#include "Global/ConfirmBuyScene.h"
#include "Global/Desktop/DesktopHost.h"
#include "Global/IHostUpdateSink.h"
#include "Global/JUtility.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Server/UserRecords.h"

namespace {

// Both update answers go to the same heard list as the payment events, so their order can be
// checked too.
class UpdateScreen : public PaymentScreen, public IHostUpdateSink {
public:
    void doCheckUpdate() override { heard.push_back("check"); }
    void doCancelUpdate() override { heard.push_back("cancel"); }
};

class DesktopHostTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        m_settings = (m_dir / "settings.txt").string();
        m_store = std::make_unique<base::SettingsStore>(m_settings);
        // Takes the place of the RecordingHost installed by the base class. The store is a member
        // so that it is still there when BridgeTest's TearDown uninstalls the host.
        HostApplication::install(std::make_shared<DesktopHost>(*m_store, DesktopHost::thisBuild()));
    }
    // Gives null when no scene runs, when no child has the dialog's tag, or when that child is of
    // another type. The tests read null as "no question is open".
    QuestionScene* HostDialog() const {
        engine::Node* const scene = engine::Director::instance().runningScene();
        return scene ? dynamic_cast<QuestionScene*>(scene->childByTag(DesktopHost::kTagHostDialog))
                     : nullptr;
    }
    // Always starts the scene with runWithScene, so it has to be the first scene of a test.
    UpdateScreen* RunUpdateScreen() {
        auto scene = engine::Scene::create();
        scene->setTag(kTagWelcomeScene);
        auto screen = std::make_shared<UpdateScreen>();
        scene->addChild(screen, 0, kTagWelcomeScene);
        director().runWithScene(scene);
        step(0);
        return screen.get();
    }

    std::string m_settings;
    std::unique_ptr<base::SettingsStore> m_store;
};

TEST_F(DesktopHostTest, IdentityAndBuild) {
    // JUtility remembers what the host answered. Clearing it here makes it ask this host, and
    // clearing it again below keeps the desktop values out of later tests.
    JUtility::resetHostCaches();
    const std::string id = HostApplication::get().GetUUID();
    ASSERT_EQ(id.size(), 32u);
    // A new run on the same settings file has the same device.
    base::SettingsStore again(m_settings);
    DesktopHost later(again, DesktopHost::thisBuild());
    EXPECT_EQ(later.GetUUID(), id);
    EXPECT_EQ(JUtility::getUDID(), JUtility::md5(id));

    EXPECT_EQ(JUtility::getVersionCode(), 100);
    EXPECT_EQ(JUtility::getVersionName(), "1.0.0");
    EXPECT_EQ(JUtility::getChannelCode(), 1);
    EXPECT_EQ(JUtility::getChannel(), "desktop");
    EXPECT_EQ(JUtility::getAppName(), "zevad");
    JUtility::resetHostCaches();

    // A web root on this machine needs no interface.
    CopyTextField(g_szHomePage, "http://127.0.0.1:8080/vextr/");
    EXPECT_TRUE(HostApplication::get().isOpenNetwork());
    CopyTextField(g_szHomePage, "http://example.invalid/vextr/");
    // The .invalid domain is reserved and never resolves, so the answer must come from the
    // machine's interfaces. Comparing with systemHasNetwork lets the test pass both online and
    // offline.
    EXPECT_EQ(HostApplication::get().isOpenNetwork(), DesktopHost::systemHasNetwork());
}

TEST_F(DesktopHostTest, PaymentAsksThenReportsLikeThePhone) {
    PaymentScreen* const lobby = RunScreen(kTagLobbyScene);
    g_nAppConfig = 0x08;
    for (const bool pay : {true, false}) {
        GamePayment::getInstance()->init(lobby, &PaymentScreen::onReply, "LobbyBuy",
                                         "LobbyBuy-Cheap", 0);
        QuestionScene* const dialog = HostDialog();
        ASSERT_NE(dialog, nullptr);
        // In the paying round nothing may be heard before the tap. In the second round the list
        // already holds the first result, so the check is skipped.
        EXPECT_TRUE(lobby->heard.empty() || !pay);
        tapOn(pay ? *dialog->okButton() : *dialog->cancelButton());
        step(0.016f);  // the result comes through the entry point's queue
        EXPECT_EQ(HostDialog(), nullptr);
    }
    // Paying reports status 0 with the item id and its count; refusing reports status 2 with an
    // empty text, hence the blank at the end.
    EXPECT_EQ(lobby->heard,
              (std::vector<std::string>{"result 1 501 0 {\"501\":1}", "result 1 501 2 "}));
}

TEST_F(DesktopHostTest, UpdateDialogAnswersThroughTheEntryPoints) {
    UpdateScreen* const welcome = RunUpdateScreen();
    // The second argument forces the update; without it the player may refuse.
    HostApplication::get().ShowUpdateDlg("http://127.0.0.1/zevad.tar", false);
    ASSERT_NE(HostDialog(), nullptr);
    tapOn(*HostDialog()->cancelButton());
    step(0.016f);
    HostApplication::get().ShowUpdateDlg("http://127.0.0.1/zevad.tar", true);
    EXPECT_FALSE(HostDialog()->cancelButton()->isVisible());  // a forced update: OK only
    tapOn(*HostDialog()->okButton());
    step(0.016f);
    EXPECT_EQ(welcome->heard, (std::vector<std::string>{"cancel", "check"}));
}

TEST_F(DesktopHostTest, BackButtonAsksBeforeQuitting) {
    RunScreen(kTagLobbyScene);
    JUtility::doGameQuitEvent();
    ASSERT_NE(HostDialog(), nullptr);
    tapOn(*HostDialog()->cancelButton());
    step(0.016f);
    EXPECT_FALSE(director().hasEnded());
    // The question must open again after it was refused, and only OK ends the director.
    JUtility::doGameQuitEvent();
    tapOn(*HostDialog()->okButton());
    step(0.016f);
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(DesktopHostTest, EscapeIsTheBackKey) {
    PaymentScreen* const lobby = RunScreen(kTagLobbyScene);
    DesktopHost::onEscape();  // no screen listens to keys: the quit question
    ASSERT_NE(HostDialog(), nullptr);
    tapOn(*HostDialog()->cancelButton());
    step(0.016f);
    auto dialog = ConfirmBuyScene::create();
    lobby->addChild(dialog);
    step(0.6f);
    // With a dialog open on the screen, the same key closes that dialog.
    DesktopHost::onEscape();
    EXPECT_TRUE(dialog->isHiding());
    step(0.6f, 2);
    // The local pointer keeps the dialog alive after it has left its parent, so it can still be
    // asked.
    EXPECT_EQ(dialog->parent(), nullptr);
}

}  // namespace

/*
 * Follows the welcome screen from its splashes through the network and update checks to the login
 * screen, the offline room choice or the host's update dialog. A test sets the host's answer and
 * the web service's answer first, opens the scene, steps past the splash and then pumps frames
 * until the outcome shows. Outcomes are read from the running scene's tag, the text of the
 * question dialog and the calls noted by the host. The file also covers reading the partner logo's
 * configuration.
 */
#include <string>

#include "Engine/Button.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Global/HostEntryPoints.h"
#include "Global/QuestionScene.h"
#include "Global/SceneTags.h"
#include "Hall/WelcomeScene.h"
#include "StartupFixture.h"

using namespace engine;

namespace {

class Welcome : public StartupTest {
protected:
    // Starts a fresh welcome scene and applies the change with a zero-length frame, so no splash
    // time has passed when it returns. The pointer is to a child of the running scene and is not
    // the caller's to free.
    WelcomeScene* open() {
        director().runWithScene(WelcomeScene::scene());
        step(0);
        return dynamic_cast<WelcomeScene*>(director().runningScene()->childByTag(kTagWelcomeScene));
    }
    // Past the splash (fade 2 s, hold 1 s) to the checks.
    void pastSplash() { step(0.1f, 31); }
    QuestionScene* question(WelcomeScene* welcome) {
        return dynamic_cast<QuestionScene*>(welcome->childByTag(kTagQuestionDialog));
    }
    // Gives an empty text while no question is open, so it can be polled from pump() before the
    // dialog appears.
    std::string questionText(WelcomeScene* welcome) {
        QuestionScene* const q = question(welcome);
        return q ? q->findDeep<Text>("txtInfo1")->text() : "";
    }
};

}  // namespace

TEST_F(Welcome, ThePartnerLogoShowsOnlyWhenSwitchedOnWithAPicture) {
    struct Case {
        const char* config;
        const char* logo;
    };
    // A logo needs an array whose first entry has the number 1 as Switch and a path that stays
    // inside the resources. A Switch given as text, a bare object, a missing field, a "../" path
    // and broken JSON each give no logo.
    const Case cases[] = {
        {R"([{"Switch":1,"LogoRes":"res/public/sprPartner.png"}])", "res/public/sprPartner.png"},
        {R"([{"Switch":2,"LogoRes":"res/public/sprPartner.png"}])", ""},
        {R"([{"LogoRes":"res/public/sprPartner.png"}])", ""},
        {R"([{"Switch":1}])", ""},
        {R"([{"Switch":"1","LogoRes":"x.png"}])", ""},
        {R"({"Switch":1,"LogoRes":"x.png"})", ""},
        {R"([{"Switch":1,"LogoRes":"../x.png"}])", ""},
        {"[", ""},
    };
    for (const Case& c : cases) {
        writeFile(WelcomeScene::kLogoConfig, c.config);
        EXPECT_EQ(WelcomeScene::readPartnerLogo(), c.logo) << c.config;
    }
    // A missing file must count as no logo too, not as an error.
    std::filesystem::remove(m_dir / WelcomeScene::kLogoConfig);
    EXPECT_EQ(WelcomeScene::readPartnerLogo(), "");
}

TEST_F(Welcome, TheSplashesFadeInTurnThenTheNetworkIsChecked) {
    writeFile(WelcomeScene::kLogoConfig, R"([{"Switch":1,"LogoRes":"res/public/sprPartner.png"}])");
    // Without a network the sequence ends in a question, so no web request is involved here.
    host->network = false;
    WelcomeScene* const welcome = open();
    Node* const partner = welcome->childByName("partnerLogo");
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(welcome->childByName("splash"), nullptr);
    // 1 s is half of the 2 s fade, which puts the opacity near 127 of 255, inside the wide band
    // checked below.
    step(0.1f, 10);
    EXPECT_GT(partner->opacity(), 100);
    EXPECT_LT(partner->opacity(), 200);
    step(0.1f, 21);  // 3 s: the partner's turn is over
    EXPECT_FALSE(partner->isVisible());
    Node* const splash = welcome->childByName("splash");
    ASSERT_NE(splash, nullptr);
    // Only the partner's turn is over, 3.1 s in; the check must wait for the second splash as
    // well.
    EXPECT_FALSE(host->called("isOpenNetwork"));
    step(0.1f, 31);
    EXPECT_TRUE(host->called("isOpenNetwork"));
    EXPECT_EQ(questionText(welcome), WelcomeScene::kNoNetwork);
}

TEST_F(Welcome, WithoutANetworkOkTriesAgainAndCancelPlaysOffline) {
    host->network = false;
    WelcomeScene* const welcome = open();
    pastSplash();
    ASSERT_NE(question(welcome), nullptr);
    EXPECT_EQ(question(welcome)->findDeep<Text>("title")->text(), "温馨提示");

    // OK: the update check runs (and, with nothing listening, fails).
    SetHallText(g_szHomePage, TestWebService::ClosedRoot().c_str());
    tapOn(*question(welcome)->okButton());
    // The host still reports no network, yet the text changes to the failed check: OK goes on to
    // the update check and does not ask the same question again.
    ASSERT_TRUE(pump([&] { return questionText(welcome) == WelcomeScene::kCheckFailed; }));

    // Cancel: the offline room choice as a scene of its own.
    tapOn(*question(welcome)->cancelButton());
    EXPECT_EQ(runningTag(), kTagSingleScene);
    // Neither choice reached the test service, as the home page was pointed at the closed address
    // before the first tap.
    EXPECT_TRUE(service.Calls().empty());
}

TEST_F(Welcome, TheUpdateCheckLeadsToLoginOrToTheHostsDialog) {
    struct Case {
        const char* name;
        std::string answer;
        bool dialog;
        bool flag;
    };
    // The page lies under the web root, which separates it from the two refused addresses below.
    const std::string page = service.Root() + "download/zevad.apk";
    // Result -1 opens the dialog with the flag set, and 1, even when sent as text, opens it with
    // the flag clear. Result 0, no result, or an address outside the web root leads straight to
    // login.
    const Case cases[] = {
        {"no update", R"({"action":"check_update","result":0})", false, false},
        {"no result", R"({"action":"check_update"})", false, false},
        {"forced", R"({"action":"check_update","result":-1,"url":")" + page + "\"}", true, true},
        {"offered", R"({"action":"check_update","result":"1","url":")" + page + "\"}", true, false},
        {"foreign page", R"({"action":"check_update","result":1,"url":"http://evil.example/a"})",
         false, false},
        {"not a web page", R"({"action":"check_update","result":1,"url":"file:///etc/passwd"})",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is shared by all cases; a ShowUpdateDlg left from the case before would end the
        // wait below at once.
        host->calls.clear();
        service.SetAnswer("check_update", c.answer);
        open();
        pastSplash();
        // Waits for either outcome, so a wrong one fails the checks below without using up the
        // whole time limit.
        ASSERT_TRUE(pump(
            [&] { return host->called("ShowUpdateDlg") || runningTag() != kTagWelcomeScene; }));
        EXPECT_EQ(host->called("ShowUpdateDlg"), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(host->updateUrl, page);
            EXPECT_EQ(host->updateFlag, c.flag);
            EXPECT_EQ(runningTag(), kTagWelcomeScene);
            // The host answers: go on to login.
            HostEntryPoints::CancelUpdate();
            step(0);
        }
        EXPECT_EQ(runningTag(), kTagLoginScene);
    }
}

TEST_F(Welcome, AFailedCheckAsksAndOtherAnswersAreIgnored) {
    service.FailWith("check_update", 502);
    WelcomeScene* const welcome = open();
    pastSplash();
    ASSERT_TRUE(pump([&] { return questionText(welcome) == WelcomeScene::kCheckFailed; }));

    service.SetAnswer("check_update", R"({"action":"get_tips","result":true})");
    WelcomeScene* const second = open();
    // The answers are handed directly to the scene through its delegate interface, so the test
    // controls exactly what arrives and when.
    CURLRequestDelegate& delegate = *second;
    HttpResponse odd;
    odd.tag = "check_update";
    odd.succeeded = true;
    odd.status = 200;
    // The tag and status fit the update check, but the action named in the body is another one.
    // This answer and the one that is not JSON must neither change the scene nor open a question.
    odd.body = R"({"action":"get_tips","result":1})";
    delegate.onHttpRequestCompleted(nullptr, odd);
    odd.body = "<html>";
    delegate.onHttpRequestCompleted(nullptr, odd);
    EXPECT_EQ(runningTag(), kTagWelcomeScene);
    EXPECT_EQ(question(second), nullptr);

    // The host's answers act only while the welcome screen runs.
    director().runWithScene(engine::Scene::create());
    step(0);
    HostEntryPoints::CancelUpdate();
    HostEntryPoints::CheckUpdate();
    step(0);
    // -1 is the tag of the plain scene started above, so neither entry point has brought up
    // another screen.
    EXPECT_EQ(runningTag(), -1);
}

/*
 * Drives the login screen from outside: a test opens LoginScene in the director, taps its buttons
 * or calls its methods, and pumps the loop until the hall or a message appears. What was sent is
 * read from the test web service and the recorded host calls, what was kept from the settings
 * store and the hall globals. The globals, the store and hallFlags outlive a screen, so a test
 * that opens a second one first sets or clears those it depends on.
 */
#include <regex>
#include <set>
#include <string>

#include "Engine/Button.h"
#include "Engine/Label.h"
#include "Engine/Sprite.h"
#include "Engine/Text.h"
#include "Global/AlertLayer.h"
#include "Global/SceneTags.h"
#include "Hall/SingleScene.h"
#include "StartupFixture.h"

using namespace engine;

namespace {

class Login : public StartupTest {
protected:
    // The step of zero time lets the director take up the new scene before it is searched. The
    // result is null when no login layer carries the tag; otherwise it is borrowed from the
    // running scene and should not be used once another screen is opened.
    LoginScene* open(const int mode = 0) {
        director().runWithScene(LoginScene::scene(mode));
        step(0);
        return dynamic_cast<LoginScene*>(director().runningScene()->childByTag(kTagLoginScene));
    }
    // The message box's text on the modal cover; "" when none.
    std::string message(LoginScene* login) {
        // A waiting alert also gives "", so a test can pump until the text is non-empty and so
        // wait past the spinner to the outcome.
        Node* const cover = login->childByTag(kTagModalCover);
        if (cover == nullptr) return {};
        auto* const alert = dynamic_cast<AlertLayer*>(cover->childByTag(kTagAlertLayer));
        return alert != nullptr && alert->alertType() == ALERT_MESSAGE_BOX ? alert->text() : "";
    }
    // A missing cover and a message box both count as not waiting.
    bool waiting(LoginScene* login) {
        Node* const cover = login->childByTag(kTagModalCover);
        auto* const alert =
            cover ? dynamic_cast<AlertLayer*>(cover->childByTag(kTagAlertLayer)) : nullptr;
        return alert != nullptr && alert->alertType() == ALERT_WAITING;
    }
    // Asks only whether a flag was recorded, not which scene runs. Before a second sign-in in the
    // same test hallFlags must be cleared, or pump would return at once on the old entry.
    bool inHall() { return !hallFlags.empty(); }
    // The asserts leave only this helper, not the calling test. The visibility check matters
    // because the button configuration can hide the quick login button.
    void quickLogin(LoginScene* login) {
        auto* const button = login->root()->findDeep<Button>("btnFastLogin");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        tapOn(*button);
    }
};

}  // namespace

TEST_F(Login, AGuestRegisteredOnceSignsInAgainAsTheSamePlayer) {
    LoginScene* login = open();
    quickLogin(login);
    EXPECT_TRUE(waiting(login));
    ASSERT_TRUE(pump([&] { return inHall(); }));
    const auto reg = service.Last("reg");
    ASSERT_TRUE(reg.has_value());
    const std::string account = reg->field("username");
    // The account is "kx" and fourteen digits, sixteen characters in all, and serves as the
    // nickname too.
    EXPECT_TRUE(std::regex_match(account, std::regex("kx\\d{14}"))) << account;
    EXPECT_EQ(reg->field("nickname"), account);
    // The password travels as 32 lowercase hex digits, the form of an MD5 digest, and the same
    // string is what the store keeps further down.
    EXPECT_TRUE(std::regex_match(reg->field("password"), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(reg->field("faceid"), "0");
    // Either value passes, so the test does not depend on which one was picked.
    EXPECT_TRUE(reg->field("gender") == "0" || reg->field("gender") == "1");
    EXPECT_EQ(reg->field("UUID"), JUtility::md5("device-1"));
    // Remembered only now, from the answer.
    base::SettingsStore& store = base::SettingsStore::Shared();
    EXPECT_EQ(store.GetString("UserAccount"), account);
    EXPECT_EQ(store.GetString("UserPassword"), reg->field("password"));
    EXPECT_FALSE(g_bIsOfflineMode);
    EXPECT_EQ(runningTag(), -1);  // the stand-in hall
    EXPECT_EQ(director().runningScene()->name(), "hall");

    // The next start: the remembered account signs in, nobody new is made.
    service.ClearCalls();
    // Emptied so that the next pump waits for the second sign-in.
    hallFlags.clear();
    // Carries the stored pair into the globals by hand, which is where the screen looks for a
    // remembered account.
    SetHallText(g_pszUserAccount, store.GetString("UserAccount").c_str());
    SetHallText(g_pszUserPassword, store.GetString("UserPassword").c_str());
    login = open();
    quickLogin(login);
    ASSERT_TRUE(pump([&] { return inHall(); }));
    // Signing in with the remembered pair must send autologin alone; a reg here would mean a
    // second guest was created.
    EXPECT_TRUE(service.Calls("reg").empty());
    const auto again = service.Last("autologin");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->field("username"), account);
    EXPECT_EQ(again->field("password"), reg->field("password"));
    EXPECT_EQ(store.GetString("UserAccount"), account);
}

TEST_F(Login, GuestNamesAreDrawnAfreshAndARefusedNameIsRetried) {
    const std::string first = LoginScene::makeGuestAccount();
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) names.insert(LoginScene::makeGuestAccount());
    // More than 15 of 20 allows up to four repeats, so a chance collision among the random numbers
    // does not fail the test.
    EXPECT_GT(names.size(), 15u);  // same second, different random digits
    EXPECT_LE(first.size(), 32u);
    for (int i = 0; i < 20; ++i) {
        const int n = LoginScene::makeGuestNumber();
        EXPECT_GE(n, 0);
        // The upper bound keeps the number within eight digits.
        EXPECT_LE(n, 99999999);
    }

    int refusals = 2;
    service.SetHandler("reg", [&](const WebCall& call) {
        // The test looks at the old value before counting down: calls one and two see 2 and 1 and
        // are refused, call three sees 0 and is accepted. The counter is captured by reference, so
        // it has to live as long as the handler.
        if (refusals-- > 0)
            return std::string(R"({"action":"reg","result":false,"info":"账号已存在"})");
        // Echoes the name and password of the request, so the account stored afterwards can be
        // compared with the third request.
        return R"({"action":"reg","result":true,"info":{"UserID":7,"Accounts":")" +
               call.field("username") + R"(","Password":")" + call.field("password") + "\"}}";
    });
    LoginScene* const login = open();
    quickLogin(login);
    ASSERT_TRUE(pump([&] { return inHall(); }));
    const auto regs = service.Calls("reg");
    // Two refusals and the accepted attempt.
    ASSERT_EQ(regs.size(), 3u);
    EXPECT_NE(regs[0].field("username"), regs[2].field("username"));
    EXPECT_EQ(base::SettingsStore::Shared().GetString("UserAccount"), regs[2].field("username"));

    // Refused every time: after three names the service's own words are shown.
    service.SetAnswer("reg", R"({"action":"reg","result":false,"info":"注册已关闭"})");
    hallFlags.clear();
    // With the store and the globals emptied there is no account left to sign in with, so the tap
    // has to register a guest again.
    base::SettingsStore::Shared().Clear();
    ResetHallGlobals();
    service.ClearCalls();
    LoginScene* const second = open();
    quickLogin(second);
    ASSERT_TRUE(pump([&] { return message(second) == "注册已关闭"; }));
    // A refused registration ends after three attempts instead of looping for as long as the
    // service says no.
    EXPECT_EQ(service.Calls("reg").size(), 3u);
    EXPECT_FALSE(inHall());
}

TEST_F(Login, ASuccessfulLoginOpensTheLobby) {
    // An empty factory takes away the test's own hall, so the real lobby is built. That is why
    // this test waits for the lobby's tag rather than for inHall.
    LoginScene::setHallFactory({});
    SetHallText(g_pszUserAccount, "bob");
    SetHallText(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
    quickLogin(open());
    ASSERT_TRUE(pump([&] { return runningTag() == kTagLobbyScene; }));
    EXPECT_NE(director().runningScene()->childByTag(kTagLobbyScene), nullptr);
}

TEST_F(Login, ARememberedAccountWithoutItsDigestIsKeptWhenAGuestTakesOver) {
    base::SettingsStore::Shared().SetString("UserAccount", "alice");
    // Only the name is set. Without the digest autologin is not possible, so the quick login
    // registers a guest, and the old name has to move to the backup key before the guest's name
    // takes its place in the store.
    SetHallText(g_pszUserAccount, "alice");
    LoginScene* const login = open();
    quickLogin(login);
    ASSERT_TRUE(pump([&] { return inHall(); }));
    ASSERT_EQ(service.Calls("reg").size(), 1u);
    EXPECT_TRUE(service.Calls("autologin").empty());
    base::SettingsStore& store = base::SettingsStore::Shared();
    EXPECT_EQ(store.GetString(LoginScene::kKeyBackup), "alice");
    EXPECT_NE(store.GetString("UserAccount"), "alice");

    // A second such start keeps the first account kept.
    SetHallText(g_pszUserPassword, "");
    hallFlags.clear();
    // By now the store names the first guest. Registering once more must not put that guest over
    // "alice" in the backup.
    LoginScene* const again = open();
    quickLogin(again);
    ASSERT_TRUE(pump([&] { return inHall(); }));
    EXPECT_EQ(store.GetString(LoginScene::kKeyBackup), "alice");
}

// Runs the same sign-in through three failures. Each must show its text, take the cover away by
// itself and remember nothing.
TEST_F(Login, FailuresShowTheirMessageForAMomentAndLeaveThePlayerOnTheScreen) {
    struct Case {
        const char* name;
        // Run inside the loop, after the home page is reset, so a case can change the service or
        // the address for itself.
        std::function<void()> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"wrong password",
         [&] {
             service.SetAnswer("autologin",
                               R"({"action":"autologin","result":false,"info":"密码错误"})");
         },
         "密码错误"},
        {"service error", [&] { service.FailWith("autologin", 500); }, LoginScene::kNoConnection},
        {"no connection", [&] { SetHallText(g_szHomePage, TestWebService::ClosedRoot().c_str()); },
         LoginScene::kNoConnection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Points back at the live service before the case is arranged; otherwise a closed address
        // set by one case would carry over to the next.
        SetHallText(g_szHomePage, service.Root().c_str());
        c.arrange();
        SetHallText(g_pszUserAccount, "bob");
        SetHallText(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
        LoginScene* const login = open();
        quickLogin(login);
        ASSERT_TRUE(pump([&] { return !message(login).empty(); }));
        EXPECT_EQ(message(login), c.expected);
        // Brackets the box's life: after 1.0 s the cover is still there, after 1.6 s it is gone.
        step(1.0f);
        EXPECT_NE(login->childByTag(kTagModalCover), nullptr);
        step(0.6f);
        EXPECT_EQ(login->childByTag(kTagModalCover), nullptr);
        EXPECT_FALSE(inHall());
        // A refused or unsent sign-in must not leave its account in the store.
        EXPECT_EQ(base::SettingsStore::Shared().GetString("UserAccount"), "");
    }
}

TEST_F(Login, ATimedOutOrUnreadableAnswerIsHandledAsTheScreenSays) {
    SetHallText(g_pszUserAccount, "bob");
    SetHallText(g_pszUserPassword, "0123456789abcdef0123456789abcdef");
    LoginScene* const login = open();
    // The completion callback is called directly with hand-made responses, so the timeout is
    // checked without waiting for one.
    CURLRequestDelegate& delegate = *login;

    HttpResponse late;
    late.tag = "autologin";
    late.failure = HttpFailure::kTimedOut;
    late.error = "Operation timed out after 30000 milliseconds";
    delegate.onHttpRequestCompleted(nullptr, late);
    EXPECT_EQ(message(login), LoginScene::kNoConnection);

    // One body is not JSON; the other is well-formed but answers a different action than the
    // request's tag. Both drop the waiting box without a message.
    for (const char* body : {"<html>busy</html>", R"({"action":"get_tips","result":true})"}) {
        // Starts a fresh request on each pass, so there is a waiting alert for the odd answer to
        // remove.
        login->doAutoLoginIn("bob", "0123456789abcdef0123456789abcdef", false);
        EXPECT_TRUE(waiting(login));
        HttpResponse odd;
        odd.tag = "autologin";
        odd.succeeded = true;
        odd.status = 200;
        odd.body = body;
        delegate.onHttpRequestCompleted(nullptr, odd);
        EXPECT_EQ(login->childByTag(kTagModalCover), nullptr) << body;  // quietly removed
    }
}

TEST_F(Login, ThePlatformLoginHandsOverItsAnswer) {
    LoginScene* const login = open();
    // UserID is a string here while the registration answer above has it as a number; the screen
    // signs in with both.
    const std::string answer =
        R"({"action":"sdk_login","result":true,"info":{"UserID":"501","Accounts":"sdk501",)"
        R"("Password":"fedcba9876543210fedcba9876543210","NickName":"平台","LoginFlag":2},)"
        R"("avatarUrl":"http://evil.example/")"
        "}";
    login->StartLogin("token", answer.c_str());
    EXPECT_TRUE(login->isPlatformLogin());
    // No pump is needed: StartLogin has the whole answer in hand and enters the hall before it
    // returns.
    ASSERT_TRUE(inHall());
    // The answer's LoginFlag is what the hall receives.
    EXPECT_EQ(hallFlags.back(), 2);
    EXPECT_STREQ(g_pszUserAccount, "sdk501");
    EXPECT_EQ(base::SettingsStore::Shared().GetString("UserAccount"), "sdk501");
    EXPECT_TRUE(g_strCustomAvatarUrl.empty());  // not the web root's host: refused
    EXPECT_TRUE(service.Calls().empty());

    // Without data the remembered account signs in.
    hallFlags.clear();
    LoginScene* const second = open();
    second->StartLogin(nullptr, nullptr);
    ASSERT_TRUE(pump([&] { return inHall(); }));
    // The account left by the platform sign-in above is the one now used.
    EXPECT_EQ(service.Last("autologin")->field("username"), "sdk501");

    // With the platform login switched on and the host taking it, nothing is sent.
    service.ClearCalls();
    g_nAppConfig = kAppConfigPlatformLogin;
    // Both are set for this case: the configuration asks for the platform login and the host
    // reports that it took it.
    host->sdkLogin = true;
    LoginScene* const third = open();
    quickLogin(third);
    EXPECT_TRUE(host->called("SDKLogin"));
    // Gives a request sent by mistake the time to show up before the call list is checked.
    step(0.1f);
    EXPECT_TRUE(service.Calls().empty());
}

TEST_F(Login, OfflinePlayNeedsNoNetworkAndTheBackKeyThenStaysHome) {
    // With a closed address, offline play can succeed only if it does not depend on an answer.
    SetHallText(g_szHomePage, TestWebService::ClosedRoot().c_str());
    LoginScene* const login = open();
    director().keyReleased(Key::Back);
    EXPECT_TRUE(host->called("backButtonClicked"));
    // Forgets the first back key, so the check after the second sees only what came later.
    host->calls.clear();

    login->doOfflineGame();
    EXPECT_TRUE(g_bIsOfflineMode);
    EXPECT_TRUE(g_isOpenNetwork);
    ASSERT_NE(dynamic_cast<SingleScene*>(login->childByTag(kTagSingleScene)), nullptr);
    director().keyReleased(Key::Back);
    // While the room choice is open the back key is not passed on to the host.
    EXPECT_FALSE(host->called("backButtonClicked"));
    EXPECT_TRUE(service.Calls().empty());

    // Mode 1 opens the room choice at once.
    LoginScene* const direct = open(1);
    EXPECT_NE(direct->childByTag(kTagSingleScene), nullptr);
}

TEST_F(Login, TheRowShowsTheSwitchedButtonsInOrder) {
    struct Case {
        const char* config;
        std::vector<std::pair<const char*, float>> shown;
    };
    // Shown buttons fill slots from the left, 93 apart: 72, 165, 258, 351, 444. Hidden ones leave
    // no gap, so btnMore stands at 72 in the first case and at 258 behind two others in the
    // second. Names the screen does not know, such as "Other", change nothing, and an unreadable
    // configuration hides the whole row.
    const Case cases[] = {
        {R"([{"Name":"MoreGame","Switch":1},{"Name":"SingleGame","Switch":1}])",
         {{"btnMore", 72}, {"btnSignal", 165}}},
        {R"([{"Name":"AboutButton","Switch":1},{"Name":"Authentication","Switch":1},
             {"Name":"MoreGame","Switch":1},{"Name":"SwitchAccount","Switch":1},
             {"Name":"SingleGame","Switch":1},{"Name":"QuickLogin","Switch":1},
             {"Name":"Other","Switch":1}])",
         {{"btnAbout", 72},
          {"btnCertification", 165},
          {"btnMore", 258},
          {"btnSwitch", 351},
          {"btnSignal", 444}}},
        {"not json", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        // Written before the screen is opened, because the buttons are laid out from it while the
        // screen is built.
        writeFile(LoginScene::kButtonConfig, c.config);
        LoginScene* const login = open();
        int visible = 0;
        for (const char* name :
             {"btnAbout", "btnCertification", "btnMore", "btnSwitch", "btnSignal"})
            visible += login->root()->findDeep(name)->isVisible();
        // The count catches a button that should be hidden; the loop below looks only at the
        // expected ones.
        EXPECT_EQ(visible, static_cast<int>(c.shown.size()));
        for (const auto& [name, x] : c.shown) {
            Node* const button = login->root()->findDeep(name);
            EXPECT_TRUE(button->isVisible()) << name;
            EXPECT_FLOAT_EQ(button->position().x, x) << name;
        }
        // The quick login button has its own switch and is not part of the row, so it is checked
        // apart from the positions.
        EXPECT_EQ(login->root()->findDeep("btnFastLogin")->isVisible(),
                  std::string(c.config).find("QuickLogin") != std::string::npos);
    }
}

TEST_F(Login, TheScreenBuildsItsPanelsAndHostButtons) {
    writeFile(LoginScene::kButtonConfig,
              R"([{"Name":"AboutPanel","Switch":1},{"Name":"MoreGame","Switch":1},
                  {"Name":"SwitchAccount","Switch":1},{"Name":"Authentication","Switch":1},
                  {"Name":"AboutButton","Switch":1}])");
    LoginScene* const login = open();
    EXPECT_EQ(login->root()->findDeep<Text>("txtVersion")->text(), "version:1.2.3");
    EXPECT_EQ(login->root()->findDeep("AboutPanel"), nullptr);  // detached until opened
    tapOn(*login->root()->findDeep("btnAboutPanel"));
    // Searched from the login layer rather than from root(), since the panel is taken out of the
    // layout and opened elsewhere.
    Node* const panel = login->findDeep("AboutPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(login->childByTag(kTagModalCover), nullptr);
    tapOn(*panel->findDeep("btnAboutConfirm"));
    // Confirming must remove both the panel and its cover; a cover left behind would go on
    // swallowing touches.
    EXPECT_EQ(login->findDeep("AboutPanel"), nullptr);
    EXPECT_EQ(login->childByTag(kTagModalCover), nullptr);

    for (const auto& [button, call] :
         {std::pair{"btnMore", "moreButtonClicked"}, std::pair{"btnSwitch", "SDKSwitchAccounts"},
          std::pair{"btnCertification", "SDKRealNameReg"}}) {
        tapOn(*login->root()->findDeep(button));
        EXPECT_TRUE(host->called(call)) << button;
    }
    tapOn(*login->root()->findDeep("btnAbout"));
    Node* const notice = login->findDeep("NoticeLayer");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->findDeep<Text>("txtNotice")->text().find("1.2.3"), std::string::npos);

    // The looping picture: six frames, hidden, again five seconds later.
    auto* picture = login->root()->findDeep<Sprite>("loading");
    step(0.1f, 6);
    EXPECT_FALSE(picture->isVisible());
    // 51 steps of 0.1 s make 5.1 s, one step past the five second pause.
    step(0.1f, 51);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(g_nCurrentRoomStatus, -1);
}

TEST_F(Login, ThePasswordDigestNeverReachesTheLog) {
    // At Debug the detailed lines are captured too, where a request's fields would most likely
    // show.
    base::Log::SetLevel(base::LogLevel::Debug);
    SetHallText(g_szHomePage, TestWebService::ClosedRoot().c_str());
    const std::string digest = "0123456789abcdef0123456789abcdef";
    SetHallText(g_pszUserAccount, "bob");
    SetHallText(g_pszUserPassword, digest.c_str());
    LoginScene* const login = open();
    quickLogin(login);
    ASSERT_TRUE(pump([&] { return !message(login).empty(); }));
    // The first sign-in took the failure path; with the live address back, the second takes the
    // path of success, so the log holds lines from both.
    SetHallText(g_szHomePage, service.Root().c_str());
    login->doAutoLoginIn("bob", digest, false);
    ASSERT_TRUE(pump([&] { return inHall(); }));
    base::Log::SetLevel(base::LogLevel::Info);
    // Without this check an empty log would let the search below pass while proving nothing.
    ASSERT_FALSE(logs.empty());
    for (const auto& line : logs) EXPECT_EQ(line.find(digest), std::string::npos) << line;
}

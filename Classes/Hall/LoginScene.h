#pragma once
// The login screen: signs the player in against the web service with the
// remembered account, registers a guest when none is remembered, or lets the
// host's platform login hand over its answer; offers offline play (the room
// choice laid over the screen), the host's account switch, certification and
// more-games pages, an about panel and a notice page.
//
// A successful login fills the hall store, remembers the account and goes on
// to the hall. Two faults of the plain flow are mended here: a guest name
// carries random digits from the cryptographic source (and a refused
// registration tries a new name), and a remembered account whose digest was
// lost is kept under "UserAccountBackup" before a guest takes its place.

#include <functional>
#include <memory>
#include <string>

#include "Engine/Layer.h"
#include "Global/BaseScene.h"
#include "Global/CURLRequestDelegate.h"
#include "Global/IHostLoginSink.h"

namespace engine {
class Button;
class Sprite;
class Text;
}  // namespace engine

class LoginScene : public engine::Layer,
                   public BaseScene,
                   public CURLRequestDelegate,
                   public IHostLoginSink {
public:
    static constexpr const char* kLayout = "layout/LoginScene.json";
    static constexpr const char* kButtonConfig = "res/xml/Config_LoginBtns.json";
    static constexpr const char* kLoginFrame = "res/Login/Ani-LoginIn/%d.png";
    static constexpr int kLoginFrames = 6;
    static constexpr float kLoginFrameTime = 0.1f;
    static constexpr float kLoginReplay = 5;
    static constexpr float kMessageTime = 1.5f;
    static constexpr float kRowFirstX = 72;
    static constexpr float kRowStep = 93;
    static constexpr int kCoverAlpha = 100;
    static constexpr int kMaxGuestTries = 3;
    static constexpr const char* kNoConnection = "无法连接网络，请稍后再试...";
    static constexpr const char* kKeyBackup = "UserAccountBackup";

    enum Switch {
        QuickLogin,
        MoreGame,
        Authentication,
        SwitchAccount,
        SingleGame,
        AboutPanel,
        AboutButton,
        kSwitchCount
    };

    // The hall a successful login leads to, given the answer's LoginFlag: the
    // lobby unless a test sets its own.
    using HallFactory = std::function<engine::NodePtr(int nLoginFlag)>;
    static void setHallFactory(HallFactory factory);

    // A scene tagged 10001 holding a new login layer; mode 1 opens the
    // offline room choice at once.
    static engine::NodePtr scene(int nMode);
    static std::shared_ptr<LoginScene> create();
    LoginScene();
    const char* kind() const override { return "LoginScene"; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    // --- the player's ways in
    void doQuickLoginIn();
    void doAutoLoginIn(const std::string& account, const std::string& password, bool hashTyped);
    void StartLogin(const char* pszData, const char* pszAnswer) override;
    void doParseLoginResult(const std::string& answerText);
    void doOfflineGame();
    void doSwitchAccount();
    void doGetMoreGameInfo();
    void doNameCertification();
    void doGameQuitEvent();
    void openAboutPanel();
    void closeAboutPanel();
    void openNotice(bool bAbout);

    // --- what tests and the row read
    int switchValue(Switch s) const { return m_nSwitch[s]; }
    engine::Node* root() const { return m_pRoot.get(); }
    bool isPlatformLogin() const { return m_bPlatformLogin; }
    const std::string& pendingGuest() const { return m_strGuestAccount; }

    // The guest's account and password text, from the cryptographic source.
    static std::string makeGuestAccount();
    static int makeGuestNumber();

protected:
    void onHttpRequestCompleted(engine::HttpClient* pClient,
                                const engine::HttpResponse& response) override;

private:
    void readButtonConfig();
    void bindLayout();
    void placeRow();
    void playLoginPicture();
    void showWaiting();
    void removeCover();
    void showMessage(const std::string& text);
    void registerGuest();
    void onLoginSucceeded(const std::string& answerText);
    void goToHall(int nLoginFlag);
    void clickSound();

    int m_nSwitch[kSwitchCount] = {};
    engine::NodePtr m_pRoot;
    engine::NodePtr m_pAboutPanel;  // kept while detached
    engine::Sprite* m_pLoginPicture = nullptr;
    bool m_bPlatformLogin = false;
    bool m_bLeaving = false;
    // The guest registration under way: its account, digest and tries.
    std::string m_strGuestAccount;
    int m_nGuestTries = 0;
};

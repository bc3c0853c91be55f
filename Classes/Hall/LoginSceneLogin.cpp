// The login screen's sign-in: quick login, account login, guest
// registration, the host's platform login, and the login answer.

#include <openssl/rand.h>

#include <cstdio>
#include <ctime>

#include "Base/Clock.h"
#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Actions.h"
#include "Engine/Director.h"
#include "Engine/ScriptEngine.h"
#include "Global/AlertLayer.h"
#include "Global/AppGlobals.h"
#include "Global/IHostApplication.h"
#include "Global/JUtility.h"
#include "Global/NoTouchLayerColor.h"
#include "Global/SceneTags.h"
#include "Global/SoundMgr.h"
#include "Global/UrlPolicy.h"
#include "Hall/HallDataManager.h"
#include "Hall/HallGlobals.h"
#include "Hall/LoginScene.h"
#include "Hall/Web/HttpReq.h"
#include "Hall/Web/WebAnswer.h"
#include "Hall/Web/WebAnswers.h"

namespace {

// One key for scheduling and cancelling the timer, so at most one message timeout is pending at a
// time.
constexpr const char* kMessageTimer = "login.message";
constexpr int kGuestSuffixDigits = 4;

// The same four names serve as request tags and as answer actions: onHttpRequestCompleted checks
// the tag, doParseLoginResult the action inside the answer.
bool IsLoginAction(const std::string& action) {
    return action == "reg" || action == "login" || action == "autologin" || action == "sdk_login";
}

// Uniform digits 0-9 from the cryptographic source (rejecting bytes >= 250).
bool RandomDigits(int* out, const int count) {
    int filled = 0;
    while (filled < count) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof bytes) != 1) return false;
        for (const unsigned char b : bytes) {
            // 250 is a multiple of 10, so each digit comes from exactly 25 byte values. Keeping
            // 250 to 255 would make 0 to 5 likelier than 6 to 9. Byte 137, for instance, gives 7.
            if (b >= 250) continue;
            out[filled++] = b % 10;
            if (filled == count) break;
        }
    }
    return true;
}

}  // namespace

// Joins "kx", the clock reading and four random digits: 1700000000 with 4, 0, 9, 2 gives
// kx17000000004092. Returns an empty string when no random digits can be had, which registerGuest
// takes as a failure.
std::string LoginScene::makeGuestAccount() {
    int digits[kGuestSuffixDigits] = {};
    if (!RandomDigits(digits, kGuestSuffixDigits)) {
        base::Log::Error("login: the cryptographic random source failed");
        return {};
    }
    char account[33];
    int n = std::snprintf(account, sizeof account, "kx%lld",
                          static_cast<long long>(base::Clock::UnixTime()));
    // The first digit overwrites the terminator snprintf left, so one is written again after the
    // loop. The bound of 32 keeps the last byte of the buffer free for it.
    for (int i = 0; i < kGuestSuffixDigits && n > 0 && n < 32; ++i)
        account[n++] = static_cast<char>('0' + digits[i]);
    account[n] = '\0';
    return account;
}

// Returns 0 to 99999999, or -1 when the random source fails. The first digit drawn is the lowest:
// 1, 2, 3 and then five zeros give 321.
int LoginScene::makeGuestNumber() {
    int digits[8] = {};
    if (!RandomDigits(digits, 8)) return -1;
    int n = 0;
    for (int i = 7; i >= 0; --i) n = n * 10 + digits[i];  // d0 + 10 d1 + ... + 10^7 d7
    return n;
}

void LoginScene::showWaiting() {
    removeChildByTag(kTagModalCover);
    // A timeout left from an earlier message would otherwise take down this new waiting cover,
    // since both kinds of cover share one tag.
    unschedule(kMessageTimer);
    auto cover = NoTouchLayerColor::create(engine::colors::kBlack, kCoverAlpha);
    addChild(cover, 80, kTagModalCover);
    AlertLayer::show(cover.get(), "", ALERT_WAITING);
}

void LoginScene::removeCover() {
    unschedule(kMessageTimer);
    removeChildByTag(kTagModalCover);
}

void LoginScene::showMessage(const std::string& text) {
    // Also cancels the timeout of an earlier message, so the new text stays up for its full 1.5
    // seconds.
    removeCover();
    auto cover = NoTouchLayerColor::create(engine::colors::kBlack, kCoverAlpha);
    addChild(cover, 80, kTagModalCover);
    AlertLayer::show(cover.get(), text, ALERT_MESSAGE_BOX);
    scheduleOnce(kMessageTimer, kMessageTime, [this](float) { removeChildByTag(kTagModalCover); });
}

void LoginScene::doQuickLoginIn() {
    clickSound();
    // When SDKLogin returns true, nothing more is done here and the sign-in goes on in StartLogin.
    // When it returns false, the remembered account is used instead.
    if ((g_nAppConfig & kAppConfigPlatformLogin) != 0 && HostApplication::get().SDKLogin()) return;
    doAutoLoginIn(g_pszUserAccount, g_pszUserPassword, false);
}

// With hashTyped the password is plain text and is hashed here; without it the password is already
// the digest and goes out unchanged. If either the account or the password is empty, a guest is
// registered instead.
void LoginScene::doAutoLoginIn(const std::string& account, const std::string& password,
                               const bool hashTyped) {
    showWaiting();
    m_bPlatformLogin = false;
    if (!account.empty() && !password.empty()) {
        SetHallText(g_pszUserPassword,
                    hashTyped ? JUtility::md5(password).c_str() : password.c_str());
        const std::string uuid = JUtility::getUDID();
        const uint64_t sent =
            hashTyped ? HttpReq::sendLoginRequest(this, account, g_pszUserPassword, uuid)
                      : HttpReq::sendAutoLoginRequest(this, account, g_pszUserPassword, uuid);
        // No request is under way after a 0, so no response would come to replace the waiting
        // cover.
        if (sent == 0) showMessage(kNoConnection);
        return;
    }
    // A remembered account whose digest was lost is kept before a guest
    // account takes its place (the first one kept stays).
    base::SettingsStore& store = base::SettingsStore::Shared();
    if (!account.empty() && store.GetString(kKeyBackup, "").empty()) {
        store.SetString(kKeyBackup, account);
        if (!store.Flush()) base::Log::Warn("login: cannot keep the earlier account");
    }
    // A count above zero also tells doParseLoginResult that a refused "reg" answer may be tried
    // again.
    m_nGuestTries = 0;
    registerGuest();
}

// Runs once from doAutoLoginIn and again from doParseLoginResult after a refusal, with a fresh
// name and password each time. The waiting cover from the first run stays up between tries.
void LoginScene::registerGuest() {
    ++m_nGuestTries;
    m_strGuestAccount = makeGuestAccount();
    const int number = makeGuestNumber();
    // Without the check on the number, a failed draw of -1 would become the password text kx-1.
    if (m_strGuestAccount.empty() || number < 0) {
        showMessage(kNoConnection);
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "kx%d", number);
    // The digest must stay in g_pszUserPassword until the answer arrives: onLoginSucceeded takes
    // it from there if the service sends none back.
    SetHallText(g_pszUserPassword, JUtility::md5(text).c_str());
    // A failed draw leaves this at 0, and registration goes on. Otherwise an even digit gives 0
    // and an odd one 1, with equal odds.
    int gender = 0;
    RandomDigits(&gender, 1);
    gender %= 2;
    if (HttpReq::sendRegisterRequest(this, m_strGuestAccount, m_strGuestAccount, g_pszUserPassword,
                                     0, gender, JUtility::getUDID()) == 0)
        showMessage(kNoConnection);
}

// A null pszData means there is no platform login to finish, so the remembered account is tried.
// Otherwise pszAnswer takes the same path as a web response.
void LoginScene::StartLogin(const char* const pszData, const char* const pszAnswer) {
    if (pszData == nullptr) {
        doAutoLoginIn(g_pszUserAccount, g_pszUserPassword, false);
        return;
    }
    showWaiting();
    m_bPlatformLogin = true;
    JUtility::getUDID(true);
    // A std::string must not be built from a null pointer, so a missing answer becomes empty text.
    doParseLoginResult(pszAnswer != nullptr ? pszAnswer : "");
}

void LoginScene::onHttpRequestCompleted(engine::HttpClient* /*pClient*/,
                                        const engine::HttpResponse& response) {
    if (!IsLoginAction(response.tag)) return;
    if (!response.succeeded) {
        // Only the action and the transfer's words: the request held the digest.
        base::Log::Info("login: %s failed: %s", response.tag.c_str(), response.error.c_str());
        showMessage(kNoConnection);
        return;
    }
    doParseLoginResult(response.body);
}

void LoginScene::doParseLoginResult(const std::string& answerText) {
    const std::unique_ptr<WebAnswer> answer = WebAnswer::Parse(answerText);
    // An unreadable answer, or one for another action, takes the cover down without a message and
    // leaves the player on the login screen.
    if (!answer || !IsLoginAction(answer->action())) {
        removeCover();
        return;
    }
    if (!answer->succeeded()) {
        // A refused guest name may be taken already: try another, a few times.
        if (answer->action() == "reg" && m_nGuestTries > 0 && m_nGuestTries < kMaxGuestTries) {
            base::Log::Info("login: guest registration refused, trying another name");
            registerGuest();
            return;
        }
        m_nGuestTries = 0;
        showMessage(answer->info());
        return;
    }
    onLoginSucceeded(answerText);
}

// Expects text that doParseLoginResult has already parsed and found successful, as the parsed
// answer is used here without a null check. The raw text is passed along because the script call
// needs it.
void LoginScene::onLoginSucceeded(const std::string& answerText) {
    const std::unique_ptr<WebAnswer> answer = WebAnswer::Parse(answerText);
    LoginAnswer login = WebAnswers::readLogin(*answer);
    if (answer->action() == "reg" && !m_strGuestAccount.empty()) {
        // The service's name and digest count; what it leaves out is what we sent.
        if (login.account.strAccount.empty()) login.account.strAccount = m_strGuestAccount;
        if (login.account.strPassword.empty()) login.account.strPassword = g_pszUserPassword;
        if (login.account.strAccount != m_strGuestAccount)
            base::Log::Info("login: the service registered the guest under another name");
    }
    // An answer without an account or digest signs in for now but is not
    // remembered: the remembered account is never replaced by an empty one.
    const bool remember = !login.account.strAccount.empty() && !login.account.strPassword.empty();
    if (login.bHasAvatarUrl && !login.strAvatarUrl.empty() &&
        !UrlPolicy::isTrusted(login.strAvatarUrl)) {
        base::Log::Warn("login: the avatar address is refused (not http(s) on a trusted host)");
        login.bHasAvatarUrl = false;
    }
    // Closes the guest registration, so that a later answer is neither retried nor filled in with
    // this guest's name.
    m_nGuestTries = 0;
    m_strGuestAccount.clear();
    HallDataManager* const hall = HallDataManager::getInstance();
    // The store is filled before the account is remembered, the script is told and the hall opens,
    // so that these steps find the new player's data in place.
    hall->applyLogin(login);
    if (!remember)
        base::Log::Warn("login: the answer names no account or digest; nothing is remembered");
    else if (!hall->rememberAccount())
        base::Log::Warn("login: the account could not be remembered");
    if (engine::LuaStack* const stack = engine::ScriptEngine::stack())
        stack->callGlobal("setAccountInfo", {answerText});
    g_bIsOfflineMode = false;
    removeCover();
    goToHall(login.account.nLoginFlag);
}

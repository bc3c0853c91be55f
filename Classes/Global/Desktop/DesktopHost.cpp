/*
 * Does the phone host's jobs on a desktop: it reports build values, network state and a device id,
 * and turns payments, updates and quitting into question dialogs. ShowQuestion puts each dialog on
 * the running scene under one shared tag, and the answer arrives later in a lambda that calls
 * HostEntryPoints or ends the director. Reminder and vibration calls are only logged. The device
 * id is the one value kept between runs, in the settings store.
 */
#include "Global/Desktop/DesktopHost.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/rand.h>

#include <cstdio>
#include <fstream>
#include <string_view>

#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Global/AppGlobals.h"
#include "Global/HostEntryPoints.h"
#include "Global/MD5.h"
#include "Global/QuestionScene.h"

#ifndef ZEVAD_VERSION_NAME
// Each value has its own fallback, so a build may define some and leave out the rest.
#define ZEVAD_VERSION_NAME "0.0.0"
#endif
#ifndef ZEVAD_VERSION_CODE
#define ZEVAD_VERSION_CODE 0
#endif
#ifndef ZEVAD_CHANNEL_CODE
#define ZEVAD_CHANNEL_CODE 0
#endif
#ifndef ZEVAD_CHANNEL
#define ZEVAD_CHANNEL "desktop"
#endif
#ifndef ZEVAD_APP_NAME
#define ZEVAD_APP_NAME "zevad"
#endif

namespace {

constexpr int kPlainQuestion = 0;  // the layout's own OK and cancel buttons

// The web root names this machine: reachable without any interface.
bool WebRootIsLocal() {
    // Cuts the host out of the web root: "localhost:8080/web" after the scheme becomes "localhost"
    // at the first colon or slash. A root without "://" counts as not local.
    const std::string_view root = g_szHomePage;
    const size_t scheme = root.find("://");
    if (scheme == std::string_view::npos) return false;
    const std::string_view rest = root.substr(scheme + 3);
    const std::string_view host = rest.substr(0, rest.find_first_of(":/"));
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

// The same machine id gives the same digest on every call. A missing file or a line under 16
// characters falls through to 16 random bytes, which make 32 hex digits. An empty result means
// that the random source failed too.
std::string MachineDeviceId() {
    std::ifstream in("/etc/machine-id");
    std::string machine;
    if (in && std::getline(in, machine) && machine.size() >= 16) {
        return MD5::hexDigest("zevad-device:" + machine);
    }
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    char hex[2 * sizeof bytes + 1];
    MD5::toHex(bytes, hex);
    return hex;
}

engine::Node* DialogParent() {
    return engine::Director::instance().runningScene();
}

// Without a running scene the question is dropped and its callback with it, so a caller that owes
// someone a result has to check DialogParent first, as askToPay does.
void ShowQuestion(const std::string& title, const std::string& text, QuestionScene::Callback answer,
                  const int type) {
    engine::Node* const parent = DialogParent();
    if (parent == nullptr) {
        base::Log::Warn("desktop host: no screen for the question \"%s\"", title.c_str());
        return;
    }
    // Taking away the previous host dialog first keeps repeated requests, such as several presses
    // of the back key, from stacking questions.
    parent->removeChildByTag(DesktopHost::kTagHostDialog);
    parent->addChild(QuestionScene::create(title, text, std::move(answer), type),
                     DesktopHost::kHostDialogZ, DesktopHost::kTagHostDialog);
}

}  // namespace

DesktopHost::BuildInfo DesktopHost::thisBuild() {
    // Aggregate initialisation goes by position, so this order has to follow BuildInfo's fields.
    return {ZEVAD_VERSION_CODE, ZEVAD_VERSION_NAME, ZEVAD_CHANNEL_CODE, ZEVAD_CHANNEL,
            ZEVAD_APP_NAME};
}

// Only a reference to the store is kept, so the store must outlive the host.
DesktopHost::DesktopHost(base::SettingsStore& store, BuildInfo build)
    : m_store(store), m_build(std::move(build)) {}

bool DesktopHost::systemHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
        // getifaddrs may list an interface without an address; reading its family would
        // dereference null.
        if (it->ifa_addr == nullptr) continue;
        const int family = it->ifa_addr->sa_family;
        const unsigned flags = it->ifa_flags;
        // IFF_UP alone also holds for an enabled interface without a working link, hence the
        // IFF_RUNNING test.
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

bool DesktopHost::isOpenNetwork() {
    return WebRootIsLocal() || systemHasNetwork();
}

// A stored value that is not 32 characters long is replaced. When no id can be made nothing is
// saved, so the next call tries again.
std::string DesktopHost::GetUUID() {
    std::string id = m_store.GetString(kKeyDeviceId);
    if (id.size() == 32) return id;
    id = MachineDeviceId();
    if (id.empty()) return {};
    m_store.SetString(kKeyDeviceId, id);
    // Flushed at once: a random id lost before it is saved would come back different on the next
    // run.
    m_store.Flush();
    return id;
}

void DesktopHost::openVibrate(const int nMilliseconds) {
    base::Log::Info("desktop host: vibrate %d ms", nMilliseconds);
}

void DesktopHost::stopVibrate() {
    base::Log::Info("desktop host: vibration stopped");
}

void DesktopHost::setDeltaTimeMillisWithServer(const int64_t nMillis) {
    base::Log::Info("desktop host: clock differs from the server by %lld ms",
                    static_cast<long long>(nMillis));
}

void DesktopHost::setNotificationFixedTimeFreeDrawVec(const std::vector<int>& times) {
    std::string list;
    // The comma goes in front of every entry but the first: 12 and 18 give "12,18".
    for (const int t : times) list += (list.empty() ? "" : ",") + std::to_string(t);
    base::Log::Info("desktop host: free-draw reminders at %s", list.c_str());
}

void DesktopHost::setNotificationMatchPower(const int64_t nMillis) {
    base::Log::Info("desktop host: stamina reminder at %lld ms", static_cast<long long>(nMillis));
}

void DesktopHost::setNotificationReliefTime(const int64_t nMillis) {
    base::Log::Info("desktop host: relief reminder at %lld ms", static_cast<long long>(nMillis));
}

void DesktopHost::moreButtonClicked() {
    base::Log::Info("desktop host: no more-games page");
}

void DesktopHost::backButtonClicked() {
    ShowQuestion(
        "温馨提示", "确定要退出游戏吗？",
        [](QuestionScene&, const int answer) {
            if (answer == QuestionScene::ANSWER_OK) engine::Director::instance().end();
        },
        kPlainQuestion);
}

// bFlag marks a mandatory update: the dialog is OK-only, and whatever answer comes in leads to
// CheckUpdate. For an optional update, any answer but OK calls CancelUpdate.
void DesktopHost::ShowUpdateDlg(const std::string& strUrl, const bool bFlag) {
    const std::string text =
        std::string(bFlag ? "必须更新到新版本才能继续游戏。" : "发现新版本，是否现在更新？") +
        "\n" + strUrl;
    ShowQuestion(
        "版本更新", text,
        [bFlag](QuestionScene&, const int answer) {
            if (answer == QuestionScene::ANSWER_OK || bFlag)
                HostEntryPoints::CheckUpdate();
            else
                HostEntryPoints::CancelUpdate();
        },
        bFlag ? QuestionScene::TYPE_OK_ONLY : kPlainQuestion);
}

// True means only that the question was put up; the outcome follows through OnPayResult. The scene
// is checked here because ShowQuestion does not report a dropped question, and the caller would
// then wait for a result that never comes.
bool DesktopHost::askToPay(const int nKind, const int nPrice, const int nItemId) {
    if (DialogParent() == nullptr) return false;
    char text[128];
    std::snprintf(text, sizeof text, "确认支付 %d元 吗？", nPrice);
    ShowQuestion(
        "支付确认", text,
        [nKind, nItemId](QuestionScene&, const int answer) {
            const bool paid = answer == QuestionScene::ANSWER_OK;
            // A paid item 7 gives {"7":1}; a cancelled payment or an item id of 0 gives an empty
            // text.
            const std::string result =
                paid && nItemId != 0 ? "{\"" + std::to_string(nItemId) + "\":1}" : "";
            HostEntryPoints::OnPayResult(nKind, nItemId, paid ? kPayPaid : kPayCancelled, result);
        },
        kPlainQuestion);
    return true;
}

// Only price and item id are used; the kind passed on tells OnPayResult's receiver an SMS payment
// from a platform one.
bool DesktopHost::SDKSmsPay(int, const int nPrice, int, const int nItemId, int) {
    return askToPay(kPayKindSms, nPrice, nItemId);
}

bool DesktopHost::SDKRecharge(int, const std::string&, const int nPrice, int, const int nItemId,
                              int) {
    return askToPay(kPayKindPlatform, nPrice, nItemId);
}

void DesktopHost::doEnterBackground() {
    base::Log::Info("desktop host: in the background");
}

void DesktopHost::doEnterForeground() {
    base::Log::Info("desktop host: back in front");
}

namespace {

// Depth-first search that stops at the first handler. An invisible node rules out its whole
// subtree, so a handler under a hidden panel does not count.
bool ListensToKeys(const engine::Node& node) {
    if (!node.isVisible()) return false;
    if (node.keyHandler()) return true;
    for (const auto& child : node.children()) {
        if (ListensToKeys(*child)) return true;
    }
    return false;
}

}  // namespace

// An EffectLayer installs a key handler, so while one is visible in the scene Escape becomes the
// Back key instead of raising the quit question.
void DesktopHost::onEscape() {
    engine::Director& director = engine::Director::instance();
    const engine::Node* const scene = director.runningScene();
    if (scene == nullptr) return;
    if (ListensToKeys(*scene)) {
        director.keyReleased(engine::Key::Back);
    } else {
        HostApplication::get().backButtonClicked();  // a screen without a back key: ask to quit
    }
}

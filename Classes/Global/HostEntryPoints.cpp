/*
 * Carries calls from the host into the client. Limits on texts are checked at once on the calling
 * thread; what passes is queued as a task that holds its own copies of the arguments, and the
 * effect comes when the queue runs it. Tasks meant for a screen look that screen up at that moment
 * and do nothing without it, while the setting, sound and payment tasks need no screen.
 */
#include "Global/HostEntryPoints.h"

#include "Base/Log.h"
#include "Base/SettingsStore.h"
#include "Engine/Director.h"
#include "Engine/MainThreadQueue.h"
#include "Global/AppGlobals.h"
#include "Global/GamePayment.h"
#include "Global/IHostAvatarSink.h"
#include "Global/IHostLoginSink.h"
#include "Global/IHostUpdateSink.h"
#include "Global/SceneTags.h"
#include "Hall/HallGlobals.h"
#include "Server/UserRecords.h"

namespace {

void Post(std::function<void()> task) {
    engine::MainThreadQueue::shared().post(std::move(task));
}

template <typename T>
T* RunningScreen(const int nSceneTag) {
    // A null layer stays null through the cast, and a layer that does not implement T gives null
    // too, so callers need only one test.
    return dynamic_cast<T*>(HostEntryPoints::runningMainLayer(nSceneTag));
}

// A setting text the host may replace: present, not empty, short enough.
bool UsableSetting(const HostEntryPoints::Text& text, const char* name) {
    if (!text || text->empty()) return false;
    // The limit itself is allowed: 63 bytes pass, 64 are refused. Null and empty texts are turned
    // away without a log line.
    if (text->size() > HostEntryPoints::kMaxSettingBytes) {
        base::Log::Warn("host: %s of %zu bytes refused (at most %zu)", name, text->size(),
                        HostEntryPoints::kMaxSettingBytes);
        return false;
    }
    return true;
}

}  // namespace

engine::Node* HostEntryPoints::runningMainLayer(const int nSceneTag) {
    engine::Node* const scene = engine::Director::instance().runningScene();
    if (scene == nullptr || scene->tag() != nSceneTag) return nullptr;
    return scene->childByTag(nSceneTag);
}

int HostEntryPoints::SDKStartGame(const Text& data, const Text& answer) {
    if ((data && data->size() > kMaxLoginBytes) || (answer && answer->size() > kMaxLoginBytes)) {
        base::Log::Warn("host: SDKStartGame with a text over %zu bytes refused", kMaxLoginBytes);
        return 0;
    }
    // This early test only decides the answer to the host. The scene can still change before the
    // task runs, so the task looks for the login screen again, and a 1 does not prove that
    // StartLogin was reached.
    if (engine::Director::instance().runningSceneTag() != kTagLoginScene) return 0;
    Post([data, answer] {
        if (auto* const login = RunningScreen<IHostLoginSink>(kTagLoginScene)) {
            // Null is passed on as null and not as "", because the sink treats them differently.
            // The pointers belong to the task's copies, so they hold only until the task ends.
            login->StartLogin(data ? data->c_str() : nullptr, answer ? answer->c_str() : nullptr);
        }
    });
    return 1;
}

void HostEntryPoints::SetWebRoot(const Text& text) {
    if (!UsableSetting(text, "web root")) return;
    // The copy is made before the call returns, so the task does not depend on the caller's text.
    Post([value = *text] { CopyTextField(g_szHomePage, value.c_str()); });
}

void HostEntryPoints::SetAppConfig(const int nConfig) {
    Post([nConfig] { g_nAppConfig = nConfig; });
}

void HostEntryPoints::SetServicePhone(const Text& text) {
    if (!UsableSetting(text, "service phone")) return;
    Post([value = *text] { CopyTextField(g_szServicePhone, value.c_str()); });
}

void HostEntryPoints::CheckUpdate() {
    Post([] {
        if (auto* const welcome = RunningScreen<IHostUpdateSink>(kTagWelcomeScene)) {
            welcome->doCheckUpdate();
        }
    });
}

void HostEntryPoints::CancelUpdate() {
    Post([] {
        if (auto* const welcome = RunningScreen<IHostUpdateSink>(kTagWelcomeScene)) {
            welcome->doCancelUpdate();
        }
    });
}

// An over-long text costs only the text: both kinds and the status are still delivered, unlike
// SDKStartGame, which refuses the whole call.
void HostEntryPoints::OnPayResult(const int nKindA, const int nKindB, const int nStatus,
                                  const Text& result) {
    std::string text = result.value_or("");
    if (text.size() > kMaxPayResultBytes) {
        base::Log::Warn("host: payment result text of %zu bytes dropped (at most %zu)", text.size(),
                        kMaxPayResultBytes);
        text.clear();
    }
    Post([nKindA, nKindB, nStatus, text = std::move(text)] {
        GamePayment::getInstance()->onPaymentResultEvent(nKindA, nKindB, nStatus, text.c_str());
    });
}

void HostEntryPoints::SetSoundEnable(const bool bEnable) {
    Post([bEnable] {
        base::SettingsStore& store = base::SettingsStore::Shared();
        store.SetBool(kKeyEnableSound, bEnable);
        // Flush comes after SetBool so that it covers the new value.
        store.Flush();
    });
}

void HostEntryPoints::OnSDKQuitAccount(const int nValue) {
    Post([nValue] { GamePayment::getInstance()->onSDKQuitAccountEvent(nValue); });
}

void HostEntryPoints::OnUploadAvatarSuccess(const int nVersion) {
    Post([nVersion] {
        if (auto* const lobby = RunningScreen<IHostAvatarSink>(kTagLobbyScene)) {
            lobby->OnUploadAvatarSuccess(nVersion);
        }
    });
}

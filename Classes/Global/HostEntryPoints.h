#pragma once
// What the host calls: the native entry points of the phone build (their JNI
// forms are in Jni/) and the desktop host's answers go through here.
//
// Any thread may call. Every effect runs on the main thread through the
// engine's main-thread queue, at the next frame; a screen is found by the
// running scene's tag and its main layer (the child with the same tag), and
// nothing happens when that screen is not running by then.
//
// Texts: null means the host passed null. Texts are bounded before use; a
// text that is too long is refused as the entry point says.

#include <cstddef>
#include <optional>
#include <string>

namespace engine {
class Node;
}

class HostEntryPoints {
public:
    using Text = std::optional<std::string>;

    static constexpr size_t kMaxSettingBytes = 63;           // web root, service phone
    static constexpr size_t kMaxLoginBytes = 64 * 1024;      // platform login data and answer
    static constexpr size_t kMaxPayResultBytes = 64 * 1024;  // payment result text
    static constexpr const char* kKeyEnableSound = "EnableSound";

    // With the login scene running: its StartLogin(data, answer); 1, else 0
    // (also 0 when a text is over kMaxLoginBytes: the call is refused).
    static int SDKStartGame(const Text& data, const Text& answer);
    // A non-empty text of at most 63 bytes replaces g_szHomePage.
    static void SetWebRoot(const Text& text);
    static void SetAppConfig(int nConfig);
    // A non-empty text of at most 63 bytes replaces g_szServicePhone.
    static void SetServicePhone(const Text& text);
    // With the welcome scene running: check again / go on to login.
    static void CheckUpdate();
    static void CancelUpdate();
    // GamePayment::onPaymentResultEvent; a null or over-long text is passed
    // as empty.
    static void OnPayResult(int nKindA, int nKindB, int nStatus, const Text& result);
    // Stored under "EnableSound" in the settings store.
    static void SetSoundEnable(bool bEnable);
    static void OnSDKQuitAccount(int nValue);
    // With the lobby running: its OnUploadAvatarSuccess(version).
    static void OnUploadAvatarSuccess(int nVersion);

    // The running scene's main layer (its child under the scene's own tag)
    // when the running scene carries `nSceneTag`; null otherwise.
    static engine::Node* runningMainLayer(int nSceneTag);
};

// Test natives for the Java host test: a headless engine with screens that
// record what the host's entry points reach, and calls that make the library
// talk to the host. Loaded beside libzevad.so, whose code it calls.

#include <jni.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/SettingsStore.h"
#include "Engine/AudioPlayer.h"
#include "Engine/Director.h"
#include "Engine/Layer.h"
#include "Engine/RecordingAudioBackend.h"
#include "Engine/Scene.h"
#include "Global/AppGlobals.h"
#include "Global/BaseScene.h"
#include "Global/IHostApplication.h"
#include "Global/IHostAvatarSink.h"
#include "Global/IHostLoginSink.h"
#include "Global/IHostUpdateSink.h"
#include "Global/JUtility.h"
#include "Global/Notification.h"
#include "Global/SoundMgr.h"
#include "Global/Vibrator.h"

namespace {

// Filled by ProbeScreen and read by state(). Neither setUp nor runScene clears it, so it holds the
// calls to every screen since the library was loaded, in order.
std::vector<std::string> g_log;

// Keeps null apart from empty: the log shows "StartLogin(null,null)" for one and "StartLogin(,)"
// for the other.
std::string Shown(const char* text) {
    return text == nullptr ? "null" : text;
}

// One layer with all the interfaces, so the same screen can receive a login, an update, an avatar
// or a payment event. Its methods only add a line to g_log, whose exact spelling JavaHostTest
// compares.
class ProbeScreen : public engine::Layer,
                    public BaseScene,
                    public IHostLoginSink,
                    public IHostUpdateSink,
                    public IHostAvatarSink {
public:
    void StartLogin(const char* data, const char* answer) override {
        g_log.push_back("StartLogin(" + Shown(data) + "," + Shown(answer) + ")");
    }
    void doCheckUpdate() override { g_log.push_back("doCheckUpdate"); }
    void doCancelUpdate() override { g_log.push_back("doCancelUpdate"); }
    void OnUploadAvatarSuccess(int version) override {
        g_log.push_back("OnUploadAvatarSuccess(" + std::to_string(version) + ")");
    }
    void onEventPaymentResult(int a, int b, int status, const char* result) override {
        const std::string text = Shown(result);
        // A text of more than 40 bytes is logged by its size, for example "<50 bytes>". An
        // over-long result that got through would so be seen without filling the log.
        g_log.push_back("onEventPaymentResult(" + std::to_string(a) + "," + std::to_string(b) +
                        "," + std::to_string(status) + "," +
                        (text.size() > 40 ? "<" + std::to_string(text.size()) + " bytes>" : text) +
                        ")");
    }
    void onSDKQuitAccountEvent(int value) override {
        g_log.push_back("onSDKQuitAccountEvent(" + std::to_string(value) + ")");
    }
};

// Copies the characters before releasing them, since the pointer is invalid afterwards. If the
// virtual machine cannot supply them, the result is empty. The string itself must not be null.
std::string Text(JNIEnv* env, jstring text) {
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string value = chars != nullptr ? chars : "";
    if (chars != nullptr) env->ReleaseStringUTFChars(text, chars);
    return value;
}

jstring Result(JNIEnv* env, const std::string& text) {
    return env->NewStringUTF(text.c_str());
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_kx_zirir_ZevadProbe_setUp(JNIEnv* env, jclass, jstring folder) {
    engine::Director::instance().reset();
    base::SettingsStore::SetSharedPath(Text(env, folder) + "/settings.txt");
    SoundMgr::useSharedPlayer(std::make_shared<engine::AudioPlayer>(
        std::make_unique<engine::RecordingAudioBackend>(
            std::make_shared<engine::RecordingAudioBackend::Record>()),
        [](const std::string&) { return std::string(); }));
    ResetAppGlobals();
}

JNIEXPORT void JNICALL Java_com_kx_zirir_ZevadProbe_runScene(JNIEnv*, jclass, jint tag) {
    auto scene = engine::Scene::create();
    scene->setTag(tag);
    scene->addChild(std::make_shared<ProbeScreen>(), 0, tag);
    engine::Director& director = engine::Director::instance();
    // Only the first call finds no running scene; later calls put the new scene in place of the
    // old one.
    if (director.runningScene() == nullptr)
        director.runWithScene(scene);
    else
        director.replaceScene(scene);
    director.frame(0);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_ZevadProbe_pump(JNIEnv*, jclass) {
    engine::Director::instance().frame(0.016f);
}

JNIEXPORT jstring JNICALL Java_com_kx_zirir_ZevadProbe_state(JNIEnv* env, jclass) {
    // The layout is what Fields and Split in JavaHostTest take apart: '|' between fields, ';'
    // between log entries. Changing a key or a separator here means changing it there too.
    std::string state = std::string("webRoot=") + g_szHomePage + "|phone=" + g_szServicePhone +
                        "|appConfig=" + std::to_string(g_nAppConfig) + "|sound=" +
                        base::SettingsStore::Shared().GetString("EnableSound", "unset") + "|log=";
    for (size_t i = 0; i < g_log.size(); ++i) state += (i > 0 ? ";" : "") + g_log[i];
    return Result(env, state);
}

// Calls the host's methods in a fixed order and returns the answers as "key=value" pieces joined
// by '|'. JavaHostTest compares both the answers and the order in which the host was called, so a
// new or moved line here needs the same change in its lists.
JNIEXPORT jstring JNICALL Java_com_kx_zirir_ZevadProbe_callHost(JNIEnv* env, jclass) {
    IHostApplication& host = HostApplication::get();
    std::string r;
    auto put = [&r](const std::string& key, const std::string& value) {
        r += (r.empty() ? "" : "|") + key + "=" + value;
    };
    auto flag = [](const bool b) { return std::string(b ? "true" : "false"); };
    // Forgets what earlier calls kept, so that version1 and the first udid really ask the host.
    JUtility::resetHostCaches();
    put("network", flag(host.isOpenNetwork()));
    // Asked three times on purpose: with the full host the first answer is 0 and must not be kept,
    // the second is 37, and the third must come from the cache.
    put("version1", std::to_string(JUtility::getVersionCode()));
    put("version2", std::to_string(JUtility::getVersionCode()));
    put("version3", std::to_string(JUtility::getVersionCode()));
    put("channelCode", std::to_string(JUtility::getChannelCode()));
    put("versionName", JUtility::getVersionName());
    put("channel", JUtility::getChannel());
    put("appName", JUtility::getAppName());
    put("udid", JUtility::getUDID(false));
    put("udidCached", JUtility::getUDID(false));
    // The argument true asks the host again although an id is already cached.
    put("udidRefreshed", JUtility::getUDID(true));
    put("login", flag(host.SDKLogin()));
    put("switch", flag(host.SDKSwitchAccounts()));
    put("realName", flag(host.SDKRealNameReg()));
    put("sms", flag(JUtility::SmsPay(1, 600, 1, 5, 9)));
    put("recharge", flag(JUtility::UserRecharge("42", "acc", 600, 1, 5, 9)));
    put("upload", flag(JUtility::uploadAvatar(7, "a", "\xE5\xA4\xB4")));
    // The byte FF never occurs in UTF-8, so this must fail before the host is reached.
    put("uploadBad", flag(JUtility::uploadAvatar(7, "\xFF", "b")));
    Vibrator::openVibrate(200);
    // Zero must not reach the host, and neither must the empty list further down.
    Vibrator::openVibrate(0);
    Vibrator::stopVibrate();
    Notification::doSentJNIDeltaTimeMillisWithServer(5);
    Notification::doSentJNIFixedTimeFreeDrawVec({8, 12, 20});
    Notification::doSentJNIFixedTimeFreeDrawVec({});
    Notification::doSentJNIMatchPower(1700000000);
    Notification::doSentJNIReliefTime(-1);
    Notification::doJNIEnterBackground();
    Notification::doJNIEnterForeground();
    host.moreButtonClicked();
    JUtility::doGameQuitEvent();
    host.ShowUpdateDlg("http://x/\xE4\xB8\xAD", true);
    host.ShowUpdateDlg("\xFF", false);
    // Checks that no Java exception is left over, for instance from the full host, which throws in
    // SDKSwitchAccounts. It comes before Result because JNI does not allow new strings to be made
    // while one is pending.
    put("pending", flag(env->ExceptionCheck() == JNI_TRUE));
    return Result(env, r);
}

JNIEXPORT jstring JNICALL Java_com_kx_zirir_ZevadProbe_callHostFromNativeThread(JNIEnv* env,
                                                                                jclass) {
    // -1 is neither of the expected answers, 12 and 0, so it would show that the worker never
    // stored one.
    int channel = -1;
    // The virtual machine did not start this thread, and a JNIEnv is valid only in its own thread.
    // The worker therefore leaves env alone, and the library has to find its own way into Java
    // from here.
    std::thread worker([&channel] {
        channel = HostApplication::get().getChannelCode();
        HostApplication::get().openVibrate(100);
    });
    // Joining first makes the worker's write to channel visible and keeps the captured variable
    // alive until the thread is done.
    worker.join();
    return Result(env, "channelCode=" + std::to_string(channel));
}

}  // extern "C"

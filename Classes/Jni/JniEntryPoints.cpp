// The native entry points the host calls (Java_com_kx_zirir_Pelm3_*), and the
// library's load hook, which installs the JNI host.

#include <jni.h>

#include <memory>

#include "Base/Log.h"
#include "Global/HostEntryPoints.h"
#include "Global/IHostApplication.h"
#include "Jni/JniBridge.h"
#include "Jni/JniHostApplication.h"

namespace {

// A host text bounded for an entry point; `refused` is set for a text that
// is too long or not a valid text (a null text is not refused).
HostEntryPoints::Text Take(JNIEnv* env, jstring text, size_t maxBytes, bool& refused,
                           const char* entry) {
    bool isNull = false;
    auto value = jni::FromJava(env, text, maxBytes, &isNull);
    if (!value && !isNull) {
        refused = true;
        base::Log::Warn("host: %s got a text that is too long or not valid; refused", entry);
    }
    return value;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    jni::SetVm(vm);
    // The loading thread's class loader knows the host class: look it up now.
    if (JNIEnv* const env = jni::Env()) jni::HostClass(env);
    HostApplication::install(std::make_shared<JniHostApplication>());
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    HostApplication::install(nullptr);
    jni::ForgetHostClass(jni::Env());
    jni::SetVm(nullptr);
}

JNIEXPORT jint JNICALL Java_com_kx_zirir_Pelm3_SDKStartGame(JNIEnv* env, jclass, jstring data,
                                                            jstring answer) {
    bool refused = false;
    const auto dataText = Take(env, data, HostEntryPoints::kMaxLoginBytes, refused, "SDKStartGame");
    const auto answerText =
        Take(env, answer, HostEntryPoints::kMaxLoginBytes, refused, "SDKStartGame");
    if (refused) return 0;
    return HostEntryPoints::SDKStartGame(dataText, answerText);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_SetWebRoot(JNIEnv* env, jclass, jstring text) {
    bool refused = false;
    const auto value = Take(env, text, HostEntryPoints::kMaxSettingBytes, refused, "SetWebRoot");
    if (!refused) HostEntryPoints::SetWebRoot(value);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_SetAppConfig(JNIEnv*, jclass, jint config) {
    HostEntryPoints::SetAppConfig(config);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_SetServicePhone(JNIEnv* env, jclass, jstring text) {
    bool refused = false;
    const auto value =
        Take(env, text, HostEntryPoints::kMaxSettingBytes, refused, "SetServicePhone");
    if (!refused) HostEntryPoints::SetServicePhone(value);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_CheckUpdate(JNIEnv*, jclass) {
    HostEntryPoints::CheckUpdate();
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_CancelUpdate(JNIEnv*, jclass) {
    HostEntryPoints::CancelUpdate();
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_OnPayResult(JNIEnv* env, jclass, jint a, jint b,
                                                           jint status, jstring result) {
    bool refused = false;
    const auto text =
        Take(env, result, HostEntryPoints::kMaxPayResultBytes, refused, "OnPayResult");
    // The result still counts: a refused text is passed as empty.
    HostEntryPoints::OnPayResult(a, b, status, text);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_SetSoundEnable(JNIEnv*, jclass, jboolean enable) {
    HostEntryPoints::SetSoundEnable(enable == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_OnSDKQuitAccount(JNIEnv*, jclass, jint value) {
    HostEntryPoints::OnSDKQuitAccount(value);
}

JNIEXPORT void JNICALL Java_com_kx_zirir_Pelm3_OnUploadAvatarSuccess(JNIEnv*, jclass,
                                                                     jint version) {
    HostEntryPoints::OnUploadAvatarSuccess(version);
}

}  // extern "C"

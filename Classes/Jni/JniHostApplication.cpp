/*
 * Each host call here builds a short-lived Call object that takes the JNI environment, opens a
 * local frame and finds the host class. The call then asks it for a method id, invokes the method
 * and turns the Java result into a C++ value. Plain signatures go through the Static and Instance
 * helpers, while methods with arguments of their own repeat the same steps inline. A null anywhere
 * on the way to the method id travels down as null, so callers test just the id. No class, object
 * or id is kept between calls.
 */
#include "Jni/JniHostApplication.h"

#include <climits>

#include "Base/Log.h"
#include "Jni/JniBridge.h"

namespace {

// One host call: the environment, a local frame, and the class or object.
class Call {
public:
    // The initialisers depend on the member order below: m_env must be set before m_frame uses it.
    // Without an environment or a frame, m_class stays null and the lookups stop there, so a
    // caller that holds a method id also has a usable env().
    explicit Call(const char* name) : m_name(name), m_env(jni::Env()), m_frame(m_env) {
        if (m_env != nullptr && m_frame.ok()) m_class = jni::HostClass(m_env);
    }
    JNIEnv* env() const { return m_env; }
    // True means that a Java exception was pending, so the result of the call just made must not
    // be used. Ask straight after the Java call, because JNI allows only a few functions while an
    // exception is pending.
    bool done(const char* what) const { return jni::ClearException(m_env, what); }

    jmethodID staticMethod(const char* signature) {
        if (m_class == nullptr) return nullptr;
        // JNI matches the whole signature including the return type, so a host method that returns
        // long is not found under "()I".
        const jmethodID id = m_env->GetStaticMethodID(m_class, m_name, signature);
        if (id == nullptr || done(m_name)) {
            Missing(m_name);
            return nullptr;
        }
        return id;
    }

    // The host object from getInstance(); null when it is null or missing.
    jobject instance() {
        if (m_class == nullptr) return nullptr;
        const jmethodID get =
            m_env->GetStaticMethodID(m_class, "getInstance", "()Ljava/lang/Object;");
        if (get == nullptr || done("getInstance")) {
            Missing("getInstance");
            return nullptr;
        }
        // The object is a local reference, to be used only while this Call lives.
        const jobject object = m_env->CallStaticObjectMethod(m_class, get);
        if (done("getInstance")) return nullptr;
        return object;
    }

    jmethodID instanceMethod(const jobject object, const char* signature) {
        // A null object ends here without a log line, so instance() can be passed on untested.
        if (object == nullptr) return nullptr;
        // The lookup uses the object's runtime class, since getInstance is declared to return only
        // Object.
        const jclass type = m_env->GetObjectClass(object);
        const jmethodID id =
            type != nullptr ? m_env->GetMethodID(type, m_name, signature) : nullptr;
        if (id == nullptr || done(m_name)) {
            Missing(m_name);
            return nullptr;
        }
        return id;
    }

    std::string text(const jobject value) {
        // The argument was produced by a Java call made just before entry, so its exception is
        // checked first, before the value is looked at or converted.
        if (done(m_name) || value == nullptr) return {};
        const auto utf8 = jni::FromJava(m_env, static_cast<jstring>(value),
                                        JniHostApplication::kMaxHostTextBytes, nullptr);
        if (!utf8) base::Log::Warn("jni: %s gave a text that was refused", m_name);
        // A refused text and an empty one look the same to the caller; only the warning tells them
        // apart.
        return utf8.value_or("");
    }

    const char* name() const { return m_name; }

private:
    static void Missing(const char* name) {
        // The key contains the method name, so each missing method is reported once, however often
        // the game calls it.
        base::Log::Once(std::string("jni-missing:") + name, base::LogLevel::Info,
                        std::string("jni: the host has no ") + name);
    }

    const char* m_name;
    JNIEnv* m_env;
    jni::LocalFrame m_frame;
    jclass m_class = nullptr;
};

// The fallback covers both a failed lookup and an exception thrown by the method; the host's own
// answer counts only when neither happened.
bool StaticBool(const char* name, const bool fallback) {
    Call call(name);
    const jmethodID id = call.staticMethod("()Z");
    if (id == nullptr) return fallback;
    const jboolean value = call.env()->CallStaticBooleanMethod(jni::HostClass(call.env()), id);
    return call.done(name) ? fallback : value == JNI_TRUE;
}

int StaticInt(const char* name) {
    Call call(name);
    const jmethodID id = call.staticMethod("()I");
    if (id == nullptr) return 0;
    const jint value = call.env()->CallStaticIntMethod(jni::HostClass(call.env()), id);
    // A host that really answers 0 cannot be told from one that failed.
    return call.done(name) ? 0 : value;
}

std::string StaticText(const char* name) {
    Call call(name);
    const jmethodID id = call.staticMethod("()Ljava/lang/String;");
    if (id == nullptr) return {};
    // The conversion to std::string happens while call is alive, so the Java string is still a
    // valid reference.
    return call.text(call.env()->CallStaticObjectMethod(jni::HostClass(call.env()), id));
}

void StaticLong(const char* name, const int64_t value) {
    Call call(name);
    const jmethodID id = call.staticMethod("(J)V");
    if (id == nullptr) return;
    // The arguments pass through C varargs, which convert nothing to the Java type: the cast
    // supplies the 64 bits that "J" reads.
    call.env()->CallStaticVoidMethod(jni::HostClass(call.env()), id, static_cast<jlong>(value));
    call.done(name);
}

void StaticVoid(const char* name) {
    Call call(name);
    const jmethodID id = call.staticMethod("()V");
    if (id == nullptr) return;
    call.env()->CallStaticVoidMethod(jni::HostClass(call.env()), id);
    call.done(name);
}

bool InstanceBool(const char* name) {
    Call call(name);
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "()Z");
    if (id == nullptr) return false;
    const jboolean value = call.env()->CallBooleanMethod(host, id);
    // done() stands first so that the exception is cleared even when value is false; with the
    // operands swapped, the short circuit could leave it pending.
    return !call.done(name) && value == JNI_TRUE;
}

void InstanceVoid(const char* name) {
    Call call(name);
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "()V");
    if (id == nullptr) return;
    call.env()->CallVoidMethod(host, id);
    call.done(name);
}

}  // namespace

bool JniHostApplication::isOpenNetwork() {
    // Unlike the other queries, this one answers true when the host cannot be asked.
    return StaticBool("isOpenNetwork", true);
}
int JniHostApplication::getVersionCode() {
    return StaticInt("getVersionCode");
}
int JniHostApplication::getChannelCode() {
    return StaticInt("getChannelCode");
}
std::string JniHostApplication::getVersionName() {
    return StaticText("getVersionName");
}
std::string JniHostApplication::getChannel() {
    return StaticText("getChannel");
}
std::string JniHostApplication::getAppName() {
    return StaticText("getAppName");
}

void JniHostApplication::openVibrate(const int nMilliseconds) {
    Call call("openVibrate");
    const jmethodID id = call.staticMethod("(I)V");
    if (id == nullptr) return;
    call.env()->CallStaticVoidMethod(jni::HostClass(call.env()), id,
                                     static_cast<jint>(nMilliseconds));
    call.done(call.name());
}

void JniHostApplication::stopVibrate() {
    StaticVoid("stopVibrate");
}

void JniHostApplication::setDeltaTimeMillisWithServer(const int64_t nMillis) {
    StaticLong("setDeltaTimeMillisWithServer", nMillis);
}

void JniHostApplication::setNotificationFixedTimeFreeDrawVec(const std::vector<int>& times) {
    // Java array lengths are signed 32-bit numbers, so a larger size would not survive the casts
    // to jsize below.
    if (times.size() > static_cast<size_t>(INT_MAX)) return;
    Call call("setNotificationFixedTimeFreeDrawVec");
    const jmethodID id = call.staticMethod("([I)V");
    if (id == nullptr) return;
    JNIEnv* const env = call.env();
    const jintArray array = env->NewIntArray(static_cast<jsize>(times.size()));
    if (array == nullptr || call.done("NewIntArray")) return;
    // SetIntArrayRegion reads jint elements, so the list is copied into that type first.
    std::vector<jint> values(times.begin(), times.end());
    env->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    // The host is not called with a half-prepared array; it gets the whole list or nothing.
    if (call.done("SetIntArrayRegion")) return;
    env->CallStaticVoidMethod(jni::HostClass(env), id, array);
    call.done(call.name());
}

void JniHostApplication::setNotificationMatchPower(const int64_t nMillis) {
    StaticLong("setNotificationMatchPower", nMillis);
}

void JniHostApplication::setNotificationReliefTime(const int64_t nMillis) {
    StaticLong("setNotificationReliefTime", nMillis);
}

std::string JniHostApplication::GetUUID() {
    Call call("GetUUID");
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "()Ljava/lang/String;");
    if (id == nullptr) return {};
    return call.text(call.env()->CallObjectMethod(host, id));
}

bool JniHostApplication::SDKLogin() {
    return InstanceBool("SDKLogin");
}
bool JniHostApplication::SDKSwitchAccounts() {
    return InstanceBool("SDKSwitchAccounts");
}
bool JniHostApplication::SDKRealNameReg() {
    return InstanceBool("SDKRealNameReg");
}
void JniHostApplication::moreButtonClicked() {
    InstanceVoid("moreButtonClicked");
}
void JniHostApplication::backButtonClicked() {
    InstanceVoid("backButtonClicked");
}
void JniHostApplication::doEnterBackground() {
    InstanceVoid("doEnterBackground");
}
void JniHostApplication::doEnterForeground() {
    InstanceVoid("doEnterForeground");
}

void JniHostApplication::ShowUpdateDlg(const std::string& strUrl, const bool bFlag) {
    Call call("ShowUpdateDlg");
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "(Ljava/lang/String;Z)V");
    if (id == nullptr) return;
    // Arguments are converted only after the method is known to exist, which spares the work on a
    // host without it.
    const jstring url = jni::ToJava(call.env(), strUrl);
    if (url == nullptr) {
        base::Log::Warn("jni: ShowUpdateDlg skipped, the address is not UTF-8");
        return;
    }
    call.env()->CallVoidMethod(host, id, url, bFlag ? JNI_TRUE : JNI_FALSE);
    call.done(call.name());
}

bool JniHostApplication::SDKSmsPay(const int nUserId, const int nPrice, const int nPayFor,
                                   const int nItemId, const int nExtra) {
    Call call("SDKSmsPay");
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "(IIIII)Z");
    if (id == nullptr) return false;
    const jboolean ok =
        call.env()->CallBooleanMethod(host, id, nUserId, nPrice, nPayFor, nItemId, nExtra);
    return !call.done(call.name()) && ok == JNI_TRUE;
}

bool JniHostApplication::SDKRecharge(const int nUserId, const std::string& strAccount,
                                     const int nPrice, const int nPayFor, const int nItemId,
                                     const int nExtra) {
    Call call("SDKRecharge");
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "(ILjava/lang/String;IIII)Z");
    if (id == nullptr) return false;
    const jstring account = jni::ToJava(call.env(), strAccount);
    // An account that cannot be converted gives false before the host is asked, so no payment is
    // started with a missing account.
    if (account == nullptr) return false;
    const jboolean ok =
        call.env()->CallBooleanMethod(host, id, nUserId, account, nPrice, nPayFor, nItemId, nExtra);
    return !call.done(call.name()) && ok == JNI_TRUE;
}

bool JniHostApplication::UploadAvatar(const int nUserId, const std::string& strText1,
                                      const std::string& strText2) {
    Call call("UploadAvatar");
    const jobject host = call.instance();
    const jmethodID id = call.instanceMethod(host, "(ILjava/lang/String;Ljava/lang/String;)Z");
    if (id == nullptr) return false;
    const jstring text1 = jni::ToJava(call.env(), strText1);
    const jstring text2 = jni::ToJava(call.env(), strText2);
    // Both texts must convert; the host never receives a null in place of one of them.
    if (text1 == nullptr || text2 == nullptr) return false;
    const jboolean ok = call.env()->CallBooleanMethod(host, id, nUserId, text1, text2);
    return !call.done(call.name()) && ok == JNI_TRUE;
}

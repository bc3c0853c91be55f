/*
 * Gives native code its access to Java: SetVm stores the machine, Env derives the calling thread's
 * environment from it, and the other helpers take that environment as an argument. The machine
 * pointer is atomic and the cached host class is guarded by a mutex, as both are shared between
 * threads. Environments belong to one thread and are not cached here.
 */
#include "Jni/JniBridge.h"

#include <atomic>
#include <mutex>

#include "Base/Charset.h"
#include "Base/Log.h"
#include "Global/AppGlobals.h"

namespace jni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_classMutex;
jclass g_hostClass = nullptr;

// Detaches a thread this library attached, when the thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr) vm->DetachCurrentThread();
    }
};
// Its vm stays null on threads that were already attached, so the destructor never detaches a
// thread that Java or other code attached.
thread_local AttachedThread t_attached;

}  // namespace

void SetVm(JavaVM* const vm) {
    g_vm.store(vm);
}

JavaVM* Vm() {
    return g_vm.load();
}

JNIEnv* Env() {
    JavaVM* const vm = Vm();
    if (vm == nullptr) return nullptr;
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("zevad"), nullptr};
    if (vm->AttachCurrentThread(&env, &args) != JNI_OK) {
        base::Log::Error("jni: cannot attach the thread");
        return nullptr;
    }
    t_attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

jclass HostClass(JNIEnv* const env) {
    std::lock_guard<std::mutex> lock(g_classMutex);
    if (g_hostClass != nullptr || env == nullptr) return g_hostClass;
    jclass local = env->FindClass(g_szJavaPackage);
    if (local == nullptr || ClearException(env, "FindClass")) {
        base::Log::Once(std::string("jni-class:") + g_szJavaPackage, base::LogLevel::Warn,
                        std::string("jni: no host class ") + g_szJavaPackage);
        return nullptr;
    }
    // A local reference is valid only on this thread and until the native call returns; the global
    // one can be kept and used from any thread.
    g_hostClass = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return g_hostClass;
}

void ForgetHostClass(JNIEnv* const env) {
    std::lock_guard<std::mutex> lock(g_classMutex);
    if (g_hostClass != nullptr && env != nullptr) env->DeleteGlobalRef(g_hostClass);
    g_hostClass = nullptr;
}

bool ClearException(JNIEnv* const env, const char* const what) {
    // Most JNI calls are not allowed while an exception is pending, so it is cleared before
    // anything else is done.
    if (env == nullptr || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    base::Log::Warn("jni: %s raised a Java exception (cleared)", what);
    return true;
}

std::optional<std::string> FromJava(JNIEnv* const env, const jstring text, const size_t maxBytes,
                                    bool* const isNull) {
    // Set before the env test, so a real text with a null env counts as refused, not as null.
    if (isNull != nullptr) *isNull = text == nullptr;
    if (text == nullptr || env == nullptr) return std::nullopt;
    const jsize units = env->GetStringLength(text);
    // Every UTF-16 unit is at least one UTF-8 byte: refuse before copying.
    if (units < 0 || static_cast<size_t>(units) > maxBytes) return std::nullopt;
    std::u16string utf16(static_cast<size_t>(units), u'\0');
    env->GetStringRegion(text, 0, units, reinterpret_cast<jchar*>(utf16.data()));
    if (ClearException(env, "GetStringRegion")) return std::nullopt;
    std::string utf8;
    if (!base::Charset::Utf16ToUtf8(utf16, utf8)) return std::nullopt;
    // The bound is tested again because UTF-8 can be longer: three Chinese characters are 3 units
    // but 9 bytes, so with maxBytes 4 they pass the first test and fail here.
    if (utf8.size() > maxBytes || utf8.find('\0') != std::string::npos) return std::nullopt;
    return utf8;
}

jstring ToJava(JNIEnv* const env, const std::string_view text) {
    if (env == nullptr) return nullptr;
    std::u16string utf16;
    if (!base::Charset::Utf8ToUtf16(text, utf16)) return nullptr;
    // NewString takes UTF-16, whereas NewStringUTF expects modified UTF-8, which encodes
    // characters such as emoji differently.
    const jstring made = env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                                        static_cast<jsize>(utf16.size()));
    if (ClearException(env, "NewString")) return nullptr;
    return made;
}

LocalFrame::LocalFrame(JNIEnv* const env, const jint capacity)
    : m_env(env), m_ok(env != nullptr && env->PushLocalFrame(capacity) == 0) {
    if (env != nullptr && !m_ok) ClearException(env, "PushLocalFrame");
}

LocalFrame::~LocalFrame() {
    // Popped only if the push succeeded, or an outer frame would be released. References made
    // inside the frame, including ToJava results, end here.
    if (m_ok) m_env->PopLocalFrame(nullptr);
}

}  // namespace jni

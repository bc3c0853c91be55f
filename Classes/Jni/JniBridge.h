#pragma once
// The Java virtual machine the library runs in, and the JNI chores every call
// shares: an environment for the calling thread (attached when it is not a
// Java thread, detached when the thread ends), the host class found once on
// the loading thread, local-reference frames, exceptions cleared, and texts
// converted between Java's UTF-16 and the library's UTF-8 with a bound.

#include <jni.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jni {

// Set once by JNI_OnLoad (null: no virtual machine).
void SetVm(JavaVM* vm);
JavaVM* Vm();

// An environment for this thread, attaching it when needed; null when there
// is no virtual machine or attaching failed.
JNIEnv* Env();

// The host class (g_szJavaPackage) as a global reference, looked up on first
// use (JNI_OnLoad does it on the loading thread, whose class loader knows the
// application's classes); null when it cannot be found.
jclass HostClass(JNIEnv* env);
void ForgetHostClass(JNIEnv* env);

// Clears a pending exception; true when there was one (it is logged).
bool ClearException(JNIEnv* env, const char* what);

// A Java text as UTF-8. Null stays nullopt and sets `isNull`; a text longer
// than `maxBytes` in UTF-8, one with an unpaired surrogate or a NUL, is
// refused: nullopt with `isNull` false.
std::optional<std::string> FromJava(JNIEnv* env, jstring text, size_t maxBytes, bool* isNull);
// A UTF-8 text as a new Java string (a local reference); null when the text
// is not valid UTF-8 or the string cannot be made.
jstring ToJava(JNIEnv* env, std::string_view text);

// Pushes a local frame for the call's references and pops it at the end.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, jint capacity = 16);
    ~LocalFrame();
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    bool ok() const { return m_ok; }

private:
    JNIEnv* m_env;
    bool m_ok;
};

}  // namespace jni

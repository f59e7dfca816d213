#include "engine/platform/AndroidBridge.h"

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/platform/HostMessages.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace engine {
namespace {

/// Characters of a Java text read at most (a host's exception message, a package name, an
/// inbound call); the rest is cut, as HostMessages would drop it anyway.
constexpr jsize kMaxJavaChars = static_cast<jsize>(HostMessages::kMaxTextBytes);

/// Java's UTF-16 to UTF-8 (not JNI's modified UTF-8, which splits characters beyond the basic
/// plane into two and writes NUL as two bytes); an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize length = std::min(env->GetStringLength(text), kMaxJavaChars);
    std::vector<jchar> units(static_cast<std::size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

/// UTF-8 to a Java string; a malformed byte becomes U+FFFD. Null when the JVM is out of memory
/// (with its exception pending).
jstring ToJava(JNIEnv* env, std::string_view text) {
    std::vector<jchar> units;
    units.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char lead = bytes[i];
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? lead : extra == 1 ? (lead & 0x1F) : extra == 2 ? (lead & 0x0F) : (lead & 0x07);
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char next = bytes[i + static_cast<std::size_t>(k)];
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kMinOfLength[] = {0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kMinOfLength[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            units.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

/// Takes the pending Java exception out of the JVM and describes it. Every JNI call made here
/// may itself throw; such a nested exception is cleared and its part left empty.
HostCallError TakeJavaException(JNIEnv* env, const std::string& call) {
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string className, message;
    if (thrown) {
        if (jclass thrownClass = env->GetObjectClass(thrown)) {
            if (jclass classClass = env->GetObjectClass(thrownClass)) {
                jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
                if (getName) {
                    auto name = static_cast<jstring>(env->CallObjectMethod(thrownClass, getName));
                    if (!env->ExceptionCheck()) className = ToUtf8(env, name);
                    if (name) env->DeleteLocalRef(name);
                }
                env->ExceptionClear();
                env->DeleteLocalRef(classClass);
            }
            jmethodID getMessage = env->GetMethodID(thrownClass, "getMessage", "()Ljava/lang/String;");
            if (getMessage) {
                auto text = static_cast<jstring>(env->CallObjectMethod(thrown, getMessage));
                if (!env->ExceptionCheck()) message = ToUtf8(env, text);
                if (text) env->DeleteLocalRef(text);
            }
            env->ExceptionClear();
            env->DeleteLocalRef(thrownClass);
        }
        env->DeleteLocalRef(thrown);
    }
    return HostCallError(std::move(className), std::move(message), call);
}

/// One call into the host: holds the holder class, the activity and any handles made on the
/// way, and releases them (the call's own, then the activity, then the holder class) on every
/// path. A failure is kept, with the Java exception cleared, and thrown by Finish once all is
/// released.
class HostCall {
public:
    HostCall(JNIEnv* env, const AndroidBridgeSettings& settings, std::string call) : m_Env(env), m_Call(std::move(call)) {
        m_Holder = m_Env->FindClass(settings.activityClass.c_str());
        if (Failed()) return;
        jfieldID field = m_Env->GetStaticFieldID(m_Holder, settings.activityField.c_str(), settings.activityFieldSignature.c_str());
        if (Failed()) return;
        m_Activity = m_Env->GetStaticObjectField(m_Holder, field);
        if (Failed()) return;
        if (!m_Activity) m_Error.emplace("", "", m_Call + ": the host has no current activity");
    }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    ~HostCall() { Release(); }

    JNIEnv* Env() const { return m_Env; }
    jobject Activity() const { return m_Activity; }
    bool Ok() const { return !m_Error; }

    /// Keeps a local handle made during the call, to be released with the others.
    template <typename T>
    T Hold(T handle) {
        if (handle) m_Held.push_back(handle);
        return handle;
    }

    /// True (and the exception taken) when the last JNI call left a Java exception pending.
    bool Failed() {
        if (m_Error) return true;
        if (!m_Env->ExceptionCheck()) return false;
        m_Error.emplace(TakeJavaException(m_Env, m_Call));
        return true;
    }

    /// Releases every handle, then throws the failure if there was one.
    void Finish() {
        Release();
        if (m_Error) throw HostCallError(std::move(*m_Error));
    }

private:
    void Release() {
        for (auto it = m_Held.rbegin(); it != m_Held.rend(); ++it) m_Env->DeleteLocalRef(*it);
        m_Held.clear();
        if (m_Activity) m_Env->DeleteLocalRef(std::exchange(m_Activity, nullptr));
        if (m_Holder) m_Env->DeleteLocalRef(std::exchange(m_Holder, nullptr));
    }

    JNIEnv* m_Env;
    std::string m_Call;
    jclass m_Holder = nullptr;
    jobject m_Activity = nullptr;
    std::vector<jobject> m_Held;
    std::optional<HostCallError> m_Error;
};

/// Detaches, when its thread ends, a thread the bridge attached to the JVM.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_Attached;

}  // namespace

HostCallError::HostCallError(std::string javaClass, std::string javaMessage, std::string call)
    : std::runtime_error(javaClass.empty() ? call : call + ": " + javaClass + (javaMessage.empty() ? "" : ": " + javaMessage)),
      m_JavaClass(std::move(javaClass)),
      m_JavaMessage(std::move(javaMessage)) {}

AndroidBridge::AndroidBridge(JavaVM* vm, AndroidBridgeSettings settings) : m_Vm(vm), m_Settings(std::move(settings)) {}
AndroidBridge::AndroidBridge(JNIEnv* env, AndroidBridgeSettings settings) : m_Env(env), m_Settings(std::move(settings)) {}

JNIEnv* AndroidBridge::Env() const {
    if (m_Env) return m_Env;
    void* env = nullptr;
    const jint status = m_Vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status == JNI_EDETACHED && m_Vm->AttachCurrentThreadAsDaemon(&env, nullptr) == JNI_OK) {
        t_Attached.vm = m_Vm;
        return static_cast<JNIEnv*>(env);
    }
    throw HostCallError("", "", "host call: this thread cannot be attached to the JVM");
}

void AndroidBridge::SendItemInfo(std::int32_t item) {
    HostCall call(Env(), m_Settings, "host item info " + std::to_string(item));
    if (call.Ok()) {
        JNIEnv* env = call.Env();
        jclass activityClass = call.Hold(env->GetObjectClass(call.Activity()));
        jmethodID method = env->GetMethodID(activityClass, m_Settings.itemInfoMethod.c_str(), "(I)V");
        if (!call.Failed()) {
            env->CallVoidMethod(call.Activity(), method, static_cast<jint>(item));
            call.Failed();
        }
    }
    call.Finish();
}

void AndroidBridge::SendStatisticInfo(std::int32_t kill, std::int32_t headshoots) {
    HostCall call(Env(), m_Settings, "host statistic info");
    if (call.Ok()) {
        JNIEnv* env = call.Env();
        jclass activityClass = call.Hold(env->GetObjectClass(call.Activity()));
        jmethodID method = env->GetMethodID(activityClass, m_Settings.statisticInfoMethod.c_str(), "(II)V");
        if (!call.Failed()) {
            env->CallVoidMethod(call.Activity(), method, static_cast<jint>(kill), static_cast<jint>(headshoots));
            call.Failed();
        }
    }
    call.Finish();
}

void AndroidBridge::openAPPinMarket(std::string_view link) {
    HostCall call(Env(), m_Settings, "opening a store link");
    // Each step runs only while the ones before it went through; the first failure is kept.
    [&] {
        if (!call.Ok()) return;
        JNIEnv* env = call.Env();
        jstring text = call.Hold(ToJava(env, link));
        if (call.Failed()) return;
        jclass uriClass = call.Hold(env->FindClass("android/net/Uri"));
        if (call.Failed()) return;
        jmethodID parse = env->GetStaticMethodID(uriClass, "parse", "(Ljava/lang/String;)Landroid/net/Uri;");
        if (call.Failed()) return;
        jobject uri = call.Hold(env->CallStaticObjectMethod(uriClass, parse, text));
        if (call.Failed()) return;
        jclass intentClass = call.Hold(env->FindClass("android/content/Intent"));
        if (call.Failed()) return;
        jfieldID actionView = env->GetStaticFieldID(intentClass, "ACTION_VIEW", "Ljava/lang/String;");
        if (call.Failed()) return;
        jobject action = call.Hold(env->GetStaticObjectField(intentClass, actionView));
        if (call.Failed()) return;
        jmethodID intentInit = env->GetMethodID(intentClass, "<init>", "(Ljava/lang/String;Landroid/net/Uri;)V");
        if (call.Failed()) return;
        jobject intent = call.Hold(env->NewObject(intentClass, intentInit, action, uri));
        if (call.Failed()) return;
        jclass activityClass = call.Hold(env->GetObjectClass(call.Activity()));
        jmethodID startActivity = env->GetMethodID(activityClass, "startActivity", "(Landroid/content/Intent;)V");
        if (call.Failed()) return;
        env->CallVoidMethod(call.Activity(), startActivity, intent);
        call.Failed();
    }();
    call.Finish();
}

std::string AndroidBridge::GetPackageName() {
    HostCall call(Env(), m_Settings, "asking the package name");
    std::string name;
    [&] {
        if (!call.Ok()) return;
        JNIEnv* env = call.Env();
        jclass activityClass = call.Hold(env->GetObjectClass(call.Activity()));
        jmethodID getPackageName = env->GetMethodID(activityClass, "getPackageName", "()Ljava/lang/String;");
        if (call.Failed()) return;
        jobject packageName = call.Hold(env->CallObjectMethod(call.Activity(), getPackageName));
        if (call.Failed() || !packageName) return;
        jclass objectClass = call.Hold(env->FindClass("java/lang/Object"));
        if (call.Failed()) return;
        jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
        if (call.Failed()) return;
        auto text = call.Hold(static_cast<jstring>(env->CallObjectMethod(packageName, toString)));
        if (call.Failed()) return;
        name = ToUtf8(env, text);
    }();
    call.Finish();
    return name;
}

bool AndroidBridge::RegisterInboundEntry(JNIEnv* env, const char* javaClass, const char* methodName) {
    jclass holder = env->FindClass(javaClass);
    if (!holder) {
        env->ExceptionClear();
        Log::Error("Host entry not bound: no class {}", javaClass);
        return false;
    }
    JNINativeMethod entry{const_cast<char*>(methodName),
                          const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
                          reinterpret_cast<void*>(&Java_org_nightcheckpoint_GameActivityHolder_nativeSendMessage)};
    const bool bound = env->RegisterNatives(holder, &entry, 1) == JNI_OK;
    if (!bound) {
        env->ExceptionClear();
        Log::Error("Host entry not bound: {} has no static native {}(String, String, String)", javaClass, methodName);
    }
    env->DeleteLocalRef(holder);
    return bound;
}

}  // namespace engine

extern "C" JNIEXPORT void JNICALL Java_org_nightcheckpoint_GameActivityHolder_nativeSendMessage(
    JNIEnv* env, jclass /*holder*/, jstring objectName, jstring methodName, jstring message) {
    try {
        if (!objectName || !methodName) {
            engine::Log::Warning("Host call dropped: no object or method name");
            return;
        }
        engine::HostMessages::Post(engine::ToUtf8(env, objectName), engine::ToUtf8(env, methodName), engine::ToUtf8(env, message));
    } catch (...) {
        // Nothing may unwind into the JVM; the call is lost like any dropped one.
        engine::Log::Error("Host call dropped: out of memory");
    }
}

#pragma once

#include "engine/platform/HostChannel.h"

#include <jni.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

/// Names the bridge and the host application agree on. The host keeps its current activity in a
/// static field of a holder class and publishes the two entry points on that activity.
struct AndroidBridgeSettings {
    /// JNI class name (slashes) of the holder of the current activity.
    std::string activityClass = "org/nightcheckpoint/GameActivityHolder";
    /// Static field of that class holding the activity (any object type).
    std::string activityField = "currentActivity";
    /// Type of that field, as a JNI signature.
    std::string activityFieldSignature = "Landroid/app/Activity;";
    /// `void name(int item)` on the activity.
    std::string itemInfoMethod = "onItemInfo";
    /// `void name(int kill, int headshoots)` on the activity.
    std::string statisticInfoMethod = "onStatisticInfo";
};

/// A call into the host that failed: a Java exception thrown by the host's method, or a class,
/// field or method of the settings that the host does not have (then the exception is the JVM's
/// NoClassDefFoundError, NoSuchFieldError or NoSuchMethodError). By the time it is thrown the Java
/// exception has been cleared from the JVM and every handle the call held has been released, so the
/// caller's thread can go on making JNI calls.
class HostCallError : public std::runtime_error {
public:
    HostCallError(std::string javaClass, std::string javaMessage, std::string call);

    /// Binary name of the Java exception's class ("java.lang.IllegalStateException"); empty when
    /// the failure was not a Java exception (no current activity, a thread the JVM refuses).
    const std::string& JavaClass() const { return m_JavaClass; }
    /// The exception's getMessage(); empty when it had none.
    const std::string& JavaMessage() const { return m_JavaMessage; }

private:
    std::string m_JavaClass;
    std::string m_JavaMessage;
};

/// The host channel of the Android build, over JNI. Each call reads the current activity from
/// the holder's static field, calls the activity, and releases the activity handle and then the
/// holder-class handle, also when the call fails; a failure then reaches the caller as a
/// HostCallError. Nothing is retried or queued.
///
/// Calls are made on the calling thread's JNIEnv: made with a JavaVM, the bridge attaches a thread
/// that is not attached yet (as a daemon, detached again when the thread ends); made with a
/// JNIEnv, it must only be used on the thread that owns that env.
class AndroidBridge final : public HostChannel {
public:
    AndroidBridge(JavaVM* vm, AndroidBridgeSettings settings = {});
    AndroidBridge(JNIEnv* env, AndroidBridgeSettings settings = {});

    const AndroidBridgeSettings& Settings() const { return m_Settings; }

    void SendItemInfo(std::int32_t item) override;
    void SendStatisticInfo(std::int32_t kill, std::int32_t headshoots) override;

    /// Opens an app-store link through the system: `android.net.Uri.parse(link)`, an
    /// `android.content.Intent(Intent.ACTION_VIEW, uri)`, `activity.startActivity(intent)`. The link
    /// is passed as it is; the cross-promotion decides which links go this way.
    void openAPPinMarket(std::string_view link);
    /// The current activity's `getPackageName().toString()`.
    std::string GetPackageName();

    /// Binds the host's inbound entry (see HostMessages) to a `static native void
    /// name(String objectName, String methodName, String message)` of `javaClass`, for a host whose
    /// class is not the default one that Java_org_nightcheckpoint_GameActivityHolder_nativeSendMessage
    /// answers by its name. Returns false (with the Java exception cleared) when JNI refuses.
    static bool RegisterInboundEntry(JNIEnv* env, const char* javaClass, const char* methodName = "nativeSendMessage");

private:
    JNIEnv* Env() const;

    JavaVM* m_Vm = nullptr;
    JNIEnv* m_Env = nullptr;
    AndroidBridgeSettings m_Settings;
};

}  // namespace engine

/// The inbound entry a Java host calls: GameActivityHolder.nativeSendMessage(objectName,
/// methodName, message) queues the call for the main thread's next frame (HostMessages::Post).
/// Null names drop the call; a null message is the empty text. Never throws into the JVM.
extern "C" JNIEXPORT void JNICALL Java_org_nightcheckpoint_GameActivityHolder_nativeSendMessage(
    JNIEnv* env, jclass holder, jstring objectName, jstring methodName, jstring message);

/*
 * Runs AndroidBridge against a real Java virtual machine inside the test process. A global
 * environment makes the JVM once, and each test puts a fresh RecordingActivity into the holder
 * class's static field, where the bridge looks for it. Calls travel from the bridge to that
 * activity, and TakeCalls reads back what it recorded. The last test goes the other way, from Java
 * through the registered native entry into the HostMessages queue. Whatever the JVM prints is
 * captured, and TearDown fails a test that leaves any of it unread.
 */
#include "engine/core/Engine.h"
#include "engine/platform/AndroidBridge.h"
#include "engine/platform/HostMessages.h"
#include "tests/support/SceneTest.h"

#include <gtest/gtest.h>
#include <jvmti.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The JVM takes SIGSEGV for its own null checks and safepoints, so the address sanitizer must leave
// that signal to it; the JVM's own allocations live until the process ends and are not leaks.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\n"; }

namespace {

/// Everything the JVM printed (its -Xcheck:jni warnings among it).
std::mutex g_JvmOutputMutex;
std::string g_JvmOutput;

// The JVM calls this in place of vfprintf, possibly from its own threads, hence the lock. A piece
// longer than 2047 characters is cut, but the returned length is the uncut one, as vfprintf would
// give.
extern "C" jint CaptureJvmOutput(FILE* /*stream*/, const char* format, va_list args) {
    char line[2048];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard lock(g_JvmOutputMutex);
    g_JvmOutput += line;
    return n;
}

// Empties the buffer as it reads, so a caller sees just what was printed since the previous call.
std::string TakeJvmOutput() {
    std::lock_guard lock(g_JvmOutputMutex);
    return std::exchange(g_JvmOutput, {});
}

/// One JVM for the whole process (a JVM cannot be made twice), with checked JNI on so that a
/// call with an exception pending or a local frame over its capacity is reported.
class JvmEnvironment : public ::testing::Environment {
public:
    static inline JavaVM* s_Vm = nullptr;
    // A JNIEnv is valid only on its own thread, here the one that ran SetUp and created the JVM.
    static inline JNIEnv* s_Env = nullptr;

    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + NC_JNI_TEST_CLASSES;
        // -Xcheck:jni turns on the reports that TearDown looks for, -Xrs keeps the JVM from taking
        // over signals such as SIGINT, and "vfprintf" passes the capture function as its extra
        // value. classPath must outlive the creation call, because the option points into its
        // text.
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&CaptureJvmOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        // With JNI_FALSE an option the JVM does not know makes creation fail, so the tests cannot
        // run on quietly without the checks.
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&s_Vm, &env, &args), JNI_OK);
        s_Env = static_cast<JNIEnv*>(env);
    }
    // The JVM stays until the process ends: destroying it waits for its threads and it cannot
    // be made again.
};

// The initializer registers the environment before main runs the tests. GoogleTest owns the object
// from then on and deletes it.
[[maybe_unused]] ::testing::Environment* const g_Jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

/// A RecordingActivity made the host's current activity for the test, and the call log it keeps.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(JvmEnvironment::s_Env, nullptr);
        m_Env = JvmEnvironment::s_Env;
        // Holds the local references that a test makes and does not delete itself; PopLocalFrame
        // in TearDown frees them together.
        ASSERT_EQ(m_Env->PushLocalFrame(64), JNI_OK);
        m_ActivityClass = FindGlobal("org/nightcheckpoint/test/RecordingActivity");
        m_HolderClass = FindGlobal("org/nightcheckpoint/GameActivityHolder");
        jmethodID make = m_Env->GetMethodID(m_ActivityClass, "<init>", "()V");
        // The global reference keeps the activity usable for the whole test, whatever local frames
        // are pushed or popped. The local one from NewObject goes with the fixture's frame.
        m_Activity = m_Env->NewGlobalRef(m_Env->NewObject(m_ActivityClass, make));
        ASSERT_FALSE(m_Env->ExceptionCheck());
        SetCurrentActivity(m_Activity);
        // Drops what the JVM printed during setup, so the check in TearDown covers the test alone.
        TakeJvmOutput();
    }
    // The pending exception is checked and cleared first, because most JNI calls are a misuse
    // while one is pending. The static field is emptied so that the holder no longer keeps the
    // activity alive. The JVM's output is read last and so covers these releases too.
    void TearDown() override {
        EXPECT_FALSE(m_Env->ExceptionCheck()) << "a test left a Java exception pending";
        m_Env->ExceptionClear();
        SetCurrentActivity(nullptr);
        m_Env->DeleteGlobalRef(m_Activity);
        m_Env->DeleteGlobalRef(m_HolderClass);
        m_Env->DeleteGlobalRef(m_ActivityClass);
        m_Env->PopLocalFrame(nullptr);
        EXPECT_EQ(TakeJvmOutput(), "") << "the JVM's checks reported a misuse of JNI";
    }

    // Returns a global reference that the caller must delete. The name uses slashes, as FindClass
    // requires, not the dots of Java source.
    jclass FindGlobal(const char* name) {
        jclass local = m_Env->FindClass(name);
        EXPECT_NE(local, nullptr) << name;
        auto global = static_cast<jclass>(m_Env->NewGlobalRef(local));
        m_Env->DeleteLocalRef(local);
        return global;
    }

    // The signature must name the field's declared type, Activity, even though the object stored
    // is a RecordingActivity. A null activity stands for a host that has none at the moment.
    void SetCurrentActivity(jobject activity) {
        jfieldID field = m_Env->GetStaticFieldID(m_HolderClass, "currentActivity", "Landroid/app/Activity;");
        m_Env->SetStaticObjectField(m_HolderClass, field, activity);
    }

    void SetActivityField(const char* name, const char* signature, jboolean value) {
        m_Env->SetBooleanField(m_Activity, m_Env->GetFieldID(m_ActivityClass, name, signature), value);
    }

    /// The host's record of calls since the last time, one a line.
    std::string TakeCalls() {
        // Taking bytes avoids JNI's modified UTF-8, which spells 😀 with six bytes instead of the
        // usual four and would not equal the literals in the tests.
        jmethodID take = m_Env->GetMethodID(m_ActivityClass, "takeCalls", "()[B");
        auto bytes = static_cast<jbyteArray>(m_Env->CallObjectMethod(m_Activity, take));
        EXPECT_FALSE(m_Env->ExceptionCheck());
        std::string calls(static_cast<std::size_t>(m_Env->GetArrayLength(bytes)), '\0');
        m_Env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(calls.size()), reinterpret_cast<jbyte*>(calls.data()));
        m_Env->DeleteLocalRef(bytes);
        return calls;
    }

    JNIEnv* m_Env = nullptr;
    jclass m_ActivityClass = nullptr;
    jclass m_HolderClass = nullptr;
    jobject m_Activity = nullptr;
    testing_support::LogCapture m_Log;
};

}  // namespace

TEST_F(JniBridgeTest, TheHostReceivesCodesAndStatisticsInOrder) {
    engine::AndroidBridge bridge(JvmEnvironment::s_Vm);
    bridge.SendItemInfo(0);
    bridge.SendItemInfo(7);
    bridge.SendStatisticInfo(180, 180);
    bridge.SendItemInfo(-1);
    bridge.SendStatisticInfo(15, 30);
    bridge.SendItemInfo(2147483647);
    // The record has newlines between entries and none at the end. The negative code and the
    // largest 32-bit one arrive unchanged.
    EXPECT_EQ(TakeCalls(), "item 0\nitem 7\nstatistic 180 180\nitem -1\nstatistic 15 30\nitem 2147483647");
}

TEST_F(JniBridgeTest, TheSendersPathThroughTheChannelGivesTwoEqualStatisticValues) {
    engine::AndroidBridge bridge(m_Env);
    // Calling through the base class reference checks that the bridge's methods really override
    // those of HostChannel.
    engine::HostChannel& channel = bridge;
    channel.SendStatisticInfo(40, 40);
    channel.SendItemInfo(16);
    EXPECT_EQ(TakeCalls(), "statistic 40 40\nitem 16");
}

TEST_F(JniBridgeTest, TenThousandCallsLeaveTheLocalFrameAsTheyFoundIt) {
    // Checked JNI reports a local frame that grows past the capacity asked for: a call that
    // kept even one handle would pass 8 long before the end.
    ASSERT_EQ(m_Env->PushLocalFrame(8), JNI_OK);
    engine::AndroidBridge bridge(m_Env);
    for (int i = 0; i < 10000; ++i) {
        bridge.SendItemInfo(i);
        bridge.SendStatisticInfo(i, i);
        // These two run when i is 0, 100 and so on up to 9900, which makes 100 times each. One
        // handle lost per call would still go far beyond the frame's 8.
        if (i % 100 == 0) bridge.openAPPinMarket("market://details?id=org.example");
        if (i % 100 == 0) bridge.GetPackageName();
    }
    SetActivityField("refuseItems", "Z", JNI_TRUE);
    // Leaving by a C++ exception must release the handles as well, so the refused call is repeated
    // 1000 times in the same small frame.
    for (int i = 0; i < 1000; ++i) EXPECT_THROW(bridge.SendItemInfo(i), engine::HostCallError);
    m_Env->PopLocalFrame(nullptr);
    // Reading the output here also empties it, so the find below is what judges these calls and
    // TearDown sees only later text.
    const std::string jvm = TakeJvmOutput();
    EXPECT_EQ(jvm.find("exceeds capacity"), std::string::npos) << jvm;
    TakeCalls();
}

TEST_F(JniBridgeTest, AThrowingHostReachesTheCallerAsHostCallErrorWithTheJvmClean) {
    engine::AndroidBridge bridge(JvmEnvironment::s_Vm);
    SetActivityField("refuseItems", "Z", JNI_TRUE);
    try {
        bridge.SendItemInfo(23);
        FAIL() << "the host's exception must reach the caller";
    } catch (const engine::HostCallError& error) {
        // The class name comes in the dotted form that Java's own getName gives, not the slashed
        // form used for lookups.
        EXPECT_EQ(error.JavaClass(), "java.lang.IllegalStateException");
        EXPECT_EQ(error.JavaMessage(), "host refused item 23");
        EXPECT_NE(std::string(error.what()).find("host refused item 23"), std::string::npos);
    }
    EXPECT_FALSE(m_Env->ExceptionCheck()) << "the Java exception is cleared before the C++ one is thrown";
    // The thread goes on calling the host as before.
    SetActivityField("refuseItems", "Z", JNI_FALSE);
    bridge.SendItemInfo(52);
    // "item 23" is absent, since a refused call leaves no entry in the activity's record.
    EXPECT_EQ(TakeCalls(), "item 52");
}

TEST_F(JniBridgeTest, AHostWithoutTheEntryPointOrActivityFailsAsHostCallError) {
    // Each case spoils one lookup and leaves the other settings at their defaults. The first
    // renames both methods, because SendItemInfo and SendStatisticInfo must each fail in every
    // case.
    const struct {
        const char* name;
        engine::AndroidBridgeSettings settings;
        const char* javaClass;
    } kCases[] = {
        {"no such method", {.itemInfoMethod = "onItem", .statisticInfoMethod = "onStatistic"}, "java.lang.NoSuchMethodError"},
        {"no such field", {.activityField = "activity"}, "java.lang.NoSuchFieldError"},
        {"no such class", {.activityClass = "org/nightcheckpoint/NoHolder"}, "java.lang.NoClassDefFoundError"},
    };
    for (const auto& c : kCases) {
        // Construction stands outside the try block: wrong names must not fail here, only when
        // something is sent.
        engine::AndroidBridge bridge(m_Env, c.settings);
        try {
            bridge.SendItemInfo(1);
            ADD_FAILURE() << c.name << ": item info went through";
        } catch (const engine::HostCallError& error) {
            EXPECT_EQ(error.JavaClass(), c.javaClass) << c.name;
        }
        EXPECT_THROW(bridge.SendStatisticInfo(1, 1), engine::HostCallError) << c.name;
        EXPECT_FALSE(m_Env->ExceptionCheck()) << c.name;
    }
    SetCurrentActivity(nullptr);
    engine::AndroidBridge bridge(m_Env);
    try {
        bridge.SendItemInfo(1);
        ADD_FAILURE() << "no activity: item info went through";
    } catch (const engine::HostCallError& error) {
        // A missing activity raises no Java exception, so the class name is empty and the reason
        // is found only in what().
        EXPECT_EQ(error.JavaClass(), "");
        EXPECT_NE(std::string(error.what()).find("no current activity"), std::string::npos);
    }
    // None of the failed sends above reached the activity.
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(JniBridgeTest, AStoreLinkOpensThroughAViewIntentAndThePackageNameIsTheActivitys) {
    engine::AndroidBridge bridge(m_Env);
    bridge.openAPPinMarket("market://details?id=org.example.game");
    // 😀 lies outside Unicode's first 65,536 characters, so Java holds it as two UTF-16 units. The
    // bridge has to convert the link properly, since NewStringUTF expects modified UTF-8 and not
    // these plain bytes.
    bridge.openAPPinMarket("https://store.example/details?名=游戏😀");
    EXPECT_EQ(TakeCalls(),
              "start android.intent.action.VIEW market://details?id=org.example.game\n"
              "start android.intent.action.VIEW https://store.example/details?名=游戏😀");
    EXPECT_EQ(bridge.GetPackageName(), "org.nightcheckpoint.test");
    // A null name must come back as an empty string, not as an error.
    m_Env->SetObjectField(m_Activity, m_Env->GetFieldID(m_ActivityClass, "packageName", "Ljava/lang/String;"), nullptr);
    EXPECT_EQ(bridge.GetPackageName(), "") << "a host without a package name";
}

namespace {

/// Which handles the bridge released, in order, seen through the JVM's own hook on the JNI
/// function table (JVMTI SetJNIFunctionTable).
struct ReleaseRecorder {
    // The members are static because an entry of the JNI table is a plain function pointer and
    // cannot carry an object. s_Original points at a local copy in the test, so it is valid only
    // while that test runs.
    static inline const JNINativeInterface_* s_Original = nullptr;
    static inline jobject s_Activity = nullptr;
    static inline jobject s_Holder = nullptr;
    static inline std::vector<std::string> s_Released;

    // Two references to one object can be different handles, so identity is asked of the JVM and
    // not compared by pointer. All calls go through s_Original, because env's own table now leads
    // back here and would recurse. Every reference is passed on and really deleted, but only the
    // two watched ones are recorded.
    static void JNICALL DeleteLocalRef(JNIEnv* env, jobject ref) {
        if (ref && s_Original->IsSameObject(env, ref, s_Activity)) s_Released.push_back("activity");
        else if (ref && s_Original->IsSameObject(env, ref, s_Holder)) s_Released.push_back("holder class");
        s_Original->DeleteLocalRef(env, ref);
    }
};

}  // namespace

TEST_F(JniBridgeTest, TheActivityIsReleasedBeforeTheHolderClassAlsoWhenTheCallFails) {
    jvmtiEnv* jvmti = nullptr;
    // Given a JVMTI version, GetEnv returns the tool interface and not a JNIEnv.
    ASSERT_EQ(JvmEnvironment::s_Vm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_0), JNI_OK);
    jniNativeInterface* table = nullptr;
    ASSERT_EQ(jvmti->GetJNIFunctionTable(&table), JVMTI_ERROR_NONE);
    // GetJNIFunctionTable hands out a copy. A second copy stays unchanged here, both to forward
    // calls while the hook is in place and to restore the table afterwards.
    const jniNativeInterface original = *table;
    ReleaseRecorder::s_Original = &original;
    ReleaseRecorder::s_Activity = m_Activity;
    ReleaseRecorder::s_Holder = m_HolderClass;
    ReleaseRecorder::s_Released.clear();
    table->DeleteLocalRef = &ReleaseRecorder::DeleteLocalRef;
    // The hook reads the static members, so they must be filled in before the JVM starts using
    // this table.
    ASSERT_EQ(jvmti->SetJNIFunctionTable(table), JVMTI_ERROR_NONE);

    engine::AndroidBridge bridge(m_Env);
    bridge.SendItemInfo(7);
    // Emptying the list after each call keeps the three records apart. They are compared only
    // after the original table is back.
    const std::vector<std::string> afterSend = std::exchange(ReleaseRecorder::s_Released, {});
    SetActivityField("refuseItems", "Z", JNI_TRUE);
    EXPECT_THROW(bridge.SendItemInfo(7), engine::HostCallError);
    const std::vector<std::string> afterFailure = std::exchange(ReleaseRecorder::s_Released, {});
    bridge.openAPPinMarket("market://details?id=x");
    const std::vector<std::string> afterLink = std::exchange(ReleaseRecorder::s_Released, {});

    // The hook must be gone before this function returns, as it forwards through the local copy.
    // The table was allocated by JVMTI and goes back through its Deallocate.
    EXPECT_EQ(jvmti->SetJNIFunctionTable(&original), JVMTI_ERROR_NONE);
    jvmti->Deallocate(reinterpret_cast<unsigned char*>(table));
    const std::vector<std::string> kOrder = {"activity", "holder class"};
    EXPECT_EQ(afterSend, kOrder);
    EXPECT_EQ(afterFailure, kOrder);
    EXPECT_EQ(afterLink, kOrder);
    TakeCalls();
}

TEST_F(JniBridgeTest, AHostCallbackFromAJavaThreadRunsOnTheMainThreadInTheNextFrame) {
    ASSERT_TRUE(engine::AndroidBridge::RegisterInboundEntry(m_Env, "org/nightcheckpoint/GameActivityHolder"));
    // The queue is shared by the whole process and this fixture does not clear it, so calls left
    // by an earlier test are removed before the count below.
    engine::HostMessages::ClearPending();
    engine::Engine engine;
    engine::HostMessages messages(engine);
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> orientations;
    std::vector<std::int32_t> indexes;
    bool onMainThread = true;
    auto orientation = messages.Register("AdControl", "setOrienTation", engine::HostMessages::StringHandler([&](const std::string& s) {
        orientations.push_back(s);
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }));
    auto rewarded = messages.Register("AdControl", "showControlRewardedAds",
                                      engine::HostMessages::IntHandler([&](std::int32_t v) { indexes.push_back(v); }));

    jmethodID send = m_Env->GetStaticMethodID(m_ActivityClass, "sendFromOtherThread",
                                              "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    // The message goes through NewString as UTF-16, so the emoji's two units arrive intact;
    // NewStringUTF is enough for the plain ASCII names. The references are deleted in the lambda,
    // so repeated posts do not fill the frame.
    const auto post = [&](const char* object, const char* method, const char16_t* message) {
        jstring o = m_Env->NewStringUTF(object);
        jstring m = m_Env->NewStringUTF(method);
        std::u16string text(message);
        jstring t = m_Env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
        m_Env->CallStaticVoidMethod(m_ActivityClass, send, o, m, t);
        ASSERT_FALSE(m_Env->ExceptionCheck());
        m_Env->DeleteLocalRef(t);
        m_Env->DeleteLocalRef(m);
        m_Env->DeleteLocalRef(o);
    };
    engine.Tick(0.02);
    post("AdControl", "setOrienTation", u"landscape 横屏 😀");
    post("AdControl", "showControlRewardedAds", u"3");
    post("Nobody", "setOrienTation", u"portrait");
    EXPECT_TRUE(orientations.empty() && indexes.empty()) << "nothing runs on the host's thread";
    // The call for "Nobody" waits as well: names are looked up when the frame runs, not when the
    // host posts. The count is read right after the Java calls, so each must have queued its
    // message before returning.
    EXPECT_EQ(engine::HostMessages::PendingCount(), 3u);
    engine.Tick(0.02);
    // The UTF-16 text reaches the handler as ordinary UTF-8, emoji included.
    EXPECT_EQ(orientations, (std::vector<std::string>{"landscape 横屏 😀"}));
    EXPECT_EQ(indexes, (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(m_Log.Count("no object 'Nobody'"), 1);
}

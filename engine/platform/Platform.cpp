/*
 * Ties the process to the engine: quit signals, the current input and preference store, the data
 * folders and the platform kind. The signal handler only records a number; BeginFrame turns it
 * into a quit request, then advances input, and EndFrame saves preferences. The constructor
 * installs all of this and the destructor undoes it.
 */
#include "engine/platform/Platform.h"

#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <csignal>
#include <cstdlib>

namespace engine {
namespace {

// An empty variable counts as unset. With only HOME=/home/u set, ".config" gives
// /home/u/.config/<app>; without HOME the base is the temporary folder.
std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* xdg = std::getenv(variable);
    const std::string& app = AppIdentity::Get().name;
    if (xdg && *xdg) return std::filesystem::path(xdg) / app;
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    return base / fallbackUnderHome / app;
}

constexpr std::array<int, 2> kQuitSignals = {SIGINT, SIGTERM};

/// The signal that asked to quit, 0 while none has: written by the handler, read each frame.
volatile std::sig_atomic_t g_QuitSignal = 0;

// Does nothing but store a sig_atomic_t, since logging or saving is not allowed inside a signal
// handler.
extern "C" void OnQuitSignal(int signal) { g_QuitSignal = signal; }

}  // namespace

Platform::Platform(Engine& engine, Options options)
    : m_Engine(engine), m_Prefs(options.prefsFile.empty() ? PrefsStore::DefaultFile() : options.prefsFile) {
    Input::SetCurrent(&m_Input);
    Prefs::Install(&m_Prefs);
    m_Engine.AddSystem(this);
    // Cleared before the handlers go in, so a signal left over from an earlier platform cannot
    // quit this one.
    g_QuitSignal = 0;
    struct sigaction quit {};
    quit.sa_handler = OnQuitSignal;
    sigemptyset(&quit.sa_mask);
    // The first one quits cleanly; the handler then goes, so a second one ends the game at once.
    quit.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) ::sigaction(kQuitSignals[i], &quit, &m_PreviousHandlers[i]);
}

Platform::~Platform() {
    // Index i here must match the constructor's, so each signal gets its own former handler back.
    for (std::size_t i = 0; i < kQuitSignals.size(); ++i) ::sigaction(kQuitSignals[i], &m_PreviousHandlers[i], nullptr);
    m_Engine.RemoveSystem(this);
    // Flush, unlike Save, does not wait out the delay after a failed write.
    m_Prefs.Flush();
    if (Input::Current() == &m_Input) Input::SetCurrent(nullptr);
    Prefs::Uninstall(&m_Prefs);
}

namespace {
constexpr PlatformKind kBuildKind =
#if defined(__ANDROID__)
    PlatformKind::Android;
#else
    PlatformKind::Desktop;
#endif
PlatformKind g_Kind = kBuildKind;
}  // namespace

PlatformKind Platform::Kind() { return g_Kind; }
void Platform::SetKindForTesting(PlatformKind kind) { g_Kind = kind; }
void Platform::ResetKindForTesting() { g_Kind = kBuildKind; }

std::filesystem::path Platform::ConfigDirectory() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path Platform::DataDirectory() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

void Platform::BeginFrame() {
    if (const int signal = g_QuitSignal; signal != 0) {
        // Reset so that one signal makes one quit request.
        g_QuitSignal = 0;
        Log::Info("Quitting on {}: saving first", signal == SIGINT ? "SIGINT" : "SIGTERM");
        m_Engine.RequestQuit();
    }
    m_Input.BeginFrame();
}
// Cheap on most frames: the store returns at once when nothing has changed.
void Platform::EndFrame() { m_Prefs.Save(); }

}  // namespace engine

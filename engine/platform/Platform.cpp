#include "engine/platform/Platform.h"

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"

#include <cstdlib>

namespace engine {
namespace {

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg) return std::filesystem::path(xdg) / "night-checkpoint";
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::temp_directory_path();
    return base / fallbackUnderHome / "night-checkpoint";
}

}  // namespace

Platform::Platform(Engine& engine, Options options)
    : m_Engine(engine), m_Prefs(options.prefsFile.empty() ? PrefsStore::DefaultFile() : options.prefsFile) {
    Input::SetCurrent(&m_Input);
    Prefs::Install(&m_Prefs);
    m_Engine.AddSystem(this);
}

Platform::~Platform() {
    m_Engine.RemoveSystem(this);
    m_Prefs.Save();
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

void Platform::BeginFrame() { m_Input.BeginFrame(); }
void Platform::EndFrame() { m_Prefs.Save(); }

}  // namespace engine

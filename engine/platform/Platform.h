#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"

#include <signal.h>

#include <array>
#include <filesystem>

namespace engine {

class Engine;

enum class PlatformKind { Desktop, Android };

/// What the engine needs of the machine it runs on: where data lives, the input state the
/// devices feed, and the preference store. Installs itself into the engine as a system: input
/// advances at the start of each frame and preferences are written at its end.
///
/// SIGINT and SIGTERM ask the engine to quit at the start of the next frame, so the game ends
/// as if its window were closed and saves what it has (a second one ends it at once). The
/// handlers are the platform's for its lifetime.
class Platform final : public EngineSystem {
public:
    struct Options {
        /// Empty: the default file under the user's configuration folder.
        std::filesystem::path prefsFile;
    };

    Platform(Engine& engine, Options options);
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    ~Platform() override;

    Input& GetInput() { return m_Input; }
    PrefsStore& GetPrefs() { return m_Prefs; }

    /// What this build runs on, unless a test pretends otherwise.
    static PlatformKind Kind();
    static bool IsAndroid() { return Kind() == PlatformKind::Android; }
    /// Lets tests take the phone's code paths on the desktop; reset with the build's own kind.
    static void SetKindForTesting(PlatformKind kind);
    static void ResetKindForTesting();
    /// $XDG_CONFIG_HOME/<app> (or ~/.config/<app>), <app> being AppIdentity's name.
    static std::filesystem::path ConfigDirectory();
    /// $XDG_DATA_HOME/<app> (or ~/.local/share/<app>): persistent data.
    static std::filesystem::path DataDirectory();

    SystemPhase Phase() const override { return SystemPhase::Input; }
    void BeginFrame() override;
    void EndFrame() override;

private:
    Engine& m_Engine;
    /// The SIGINT and SIGTERM handlers there were before this platform's, put back when it goes.
    std::array<struct sigaction, 2> m_PreviousHandlers{};
    Input m_Input;
    PrefsStore m_Prefs;
};

}  // namespace engine

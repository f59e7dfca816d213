#pragma once

#include "engine/audio/AudioSystem.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Engine.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Platform.h"
#include "engine/render/GlSurface.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <optional>

namespace engine {

class SdlInputDevices;

/// What a program built on the engine runs with: the same choices for the game, its tests and
/// its benchmarks.
struct AppHostOptions {
    /// The program's name and window title; in force from the host's making on.
    AppIdentity identity;
    EngineOptions engine;
    /// Empty: the user's own preference file.
    std::filesystem::path prefsFile;
    /// Frames: a window (Auto: offscreen when there is no display), offscreen only, or None (no GL
    /// at all: the render system still runs the cameras' callbacks).
    VideoBackend video = VideoBackend::None;
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    bool vsync = true;
    /// A sound device, a loopback device rendered in step with the frames, or none.
    AudioBackend audio = AudioBackend::None;
    /// SDL's keyboard, mouse, touch and gamepads; without them the pointer feed is published each
    /// frame as it is (tests push their own events into Pointers()).
    bool devices = false;
    /// A UI that lays out, draws and takes the pointers; without it there is none.
    bool ui = false;
    /// The UI's fonts and the like; its screen size and pointer feed are the host's.
    UiSystem::Options uiOptions;
};

/// Builds and owns the engine's systems from AppHostOptions and wires them as a program needs:
/// the devices feed the named controls and the UI's pointers, the UI answers what a pointer lands
/// on and draws over the 3D frame, the window keys reach the render system. The engine runs them
/// in the frame's phases (SystemPhase), so the game, its tests and its benchmarks run the very
/// same frame.
///
/// Made in two steps: the constructor makes the engine and the platform (the preference store
/// and its lock), so a caller can refuse to run before anything opens; Open() makes the rest.
class AppHost {
public:
    explicit AppHost(AppHostOptions options);
    /// Unloads every scene first, while the GPU and the sound device their objects use are there.
    virtual ~AppHost();
    AppHost(const AppHost&) = delete;
    AppHost& operator=(const AppHost&) = delete;

    /// Video, devices, UI and audio, as the options say, then Opened(). Once.
    void Open();
    bool IsOpen() const { return m_Open; }

    Engine& GetEngine() { return m_Engine; }
    Platform& GetPlatform() { return m_Platform; }
    HostMessages& GetHostMessages() { return m_HostMessages; }
    Input& GetInput() { return m_Platform.GetInput(); }
    PointerInput& Pointers() { return m_Pointers; }
    /// These need Open().
    RenderSystem& Render() { return *m_Render; }
    AudioSystem& Audio() { return *m_Audio; }
    /// Null without a UI or before Open().
    UiSystem* Ui() { return m_Ui.get(); }
    /// Null without SDL's devices or before Open().
    SdlInputDevices* Devices() { return m_Devices.get(); }
    const AppHostOptions& Options() const { return m_Options; }

    /// One frame of `realSeconds`.
    void Tick(double realSeconds) { m_Engine.Tick(realSeconds); }

protected:
    /// What a program adds once every system is open (its renderer asset, say); called by Open
    /// whoever calls it, through the base class too.
    virtual void Opened() {}

private:
    class PointerFeed;

    AppHostOptions m_Options;
    Engine m_Engine;
    Platform m_Platform;
    /// The hosting app's calls into the scene objects, run at the start of each frame.
    HostMessages m_HostMessages;
    PointerInput m_Pointers;
    std::optional<RenderSystem> m_Render;
    std::unique_ptr<SdlInputDevices> m_Devices;
    std::unique_ptr<PointerFeed> m_Feed;
    std::unique_ptr<UiSystem> m_Ui;
    std::optional<AudioSystem> m_Audio;
    bool m_Open = false;
};

}  // namespace engine

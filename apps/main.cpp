#include "content/PhraseTable.h"
#include "effects/GameRendererData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameData.h"
#include "player/AutoPlayer.h"
#include "scenes/GameScenes.h"

#include <CLI/CLI.hpp>

#include <SDL2/SDL.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: libdbus, which SDL opens on desktops, keeps a buffer until the process ends
// and SDL 2.26 gives no way to shut it down; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace {

/// A seed from the system's entropy source.
std::uint64_t EntropySeed() {
    std::random_device entropy;
    return (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
}

/// How long a windowed autoplay run keeps its result panel on screen before quitting.
constexpr double kAutoplayLingerSeconds = 5.0;

struct Settings {
    std::string scene;
    bool headless = false;
    long frames = -1;
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    bool fullscreen = false;
    bool windowed = false;
    int width = 1280;
    int height = 720;
    std::string screenshot;
    std::string mode = "normal";
    bool autoplay = false;
    float autoplayError = 0.0f;
};

int Run(int argc, char** argv) {
    Settings settings;
    CLI::App app{"Night Checkpoint: watch the yard, find what does not belong."};
    app.add_option("--scene", settings.scene, "Scene to start in (default: the first scene of the build)");
    app.add_option("--mode", settings.mode, "Game mode of the run until the menu exists: normal or hard")
        ->check(CLI::IsMember({"normal", "hard"}));
    app.add_flag("--autoplay", settings.autoplay, "A scripted lookout plays the run through the controls, then the game quits");
    app.add_option("--autoplay-error", settings.autoplayError, "Chance of a wrong decision each night, 0 to 1")->check(CLI::Range(0.0f, 1.0f));
    auto* headless = app.add_flag("--headless", settings.headless, "No window, no GL and no audio device");
    app.add_option("--frames", settings.frames, "Quit after this many frames");
    app.add_option("--dt", settings.dt, "Fixed frame delta in seconds (default: real time with a window, 1/60 headless)")
        ->check(CLI::Range(0.0001, 1.0));
    app.add_option("--seed", settings.seed, "Seed of the random source (default: a new one each launch, logged)");
    auto* fullscreen = app.add_flag("--fullscreen", settings.fullscreen, "Start fullscreen (F11 or Alt+Enter toggles)");
    auto* windowed = app.add_flag("--windowed", settings.windowed, "Start in a window (the default)");
    fullscreen->excludes(windowed);
    app.add_option("--width", settings.width, "Window width in pixels (default 1280)")->check(CLI::Range(64, 16384));
    app.add_option("--height", settings.height, "Window height in pixels (default 720)")->check(CLI::Range(64, 16384));
    auto* screenshot = app.add_option("--screenshot", settings.screenshot, "Write the last frame to this PNG file at exit");
    screenshot->excludes(headless);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "night-checkpoint: %s (see --help)\n", e.what());
        return 2;
    }
    if (app.count("--frames") && settings.frames < 0) {
        std::fprintf(stderr, "night-checkpoint: --frames must be 0 or more (see --help)\n");
        return 2;
    }
    if (app.count("--screenshot") && settings.screenshot.empty()) {
        std::fprintf(stderr, "night-checkpoint: --screenshot needs a file name (see --help)\n");
        return 2;
    }
    const bool fixedDelta = settings.headless || app.count("--dt") > 0;
    // Every launch a different run unless a seed is asked for; the log names it, so any run can
    // be played again with --seed.
    if (app.count("--seed") == 0) settings.seed = EntropySeed();

    engine::Engine engine(engine::EngineOptions{.seed = settings.seed});
    engine::Platform platform(engine, {});
    engine::PointerInput pointer;
    engine::PointerInput::SetCurrent(&pointer);
    engine::SurfaceOptions video;
    video.backend = settings.headless ? engine::VideoBackend::None : engine::VideoBackend::Auto;
    video.size = {settings.width, settings.height};
    video.fullscreen = settings.fullscreen;
    engine::RenderSystem render(engine, video);
    std::unique_ptr<engine::SdlInputDevices> devices;
    if (!settings.headless) {
        devices = std::make_unique<engine::SdlInputDevices>(engine, platform, pointer);
        devices->AddEventHook([&render](const SDL_Event& event) { return render.HandleEvent(event); });
        if (render.Surface()) devices->SetWindow(render.Surface()->Window());
    }
    engine::UiSystem::Options uiOptions;
    uiOptions.screenSize = render.ScreenSize();
    uiOptions.pointers = &pointer;
    engine::UiSystem ui(engine, uiOptions);
    // The UI reads the pointers the devices published and feeds its control buttons into Input
    // before the platform takes the frame's input snapshot.
    engine.RemoveSystem(&platform);
    engine.AddSystem(&platform);
    pointer.SetUiHitTest([&ui](glm::vec2 position) { return ui.TargetAt(position); });
    render.SetOverlaySource([&ui](glm::ivec2 screen) -> const engine::OverlayList& { return ui.OverlayFor(screen); });
    if (!settings.screenshot.empty()) render.SetKeepLastFrame(true);
    render.SetPipeline(GameRendererData());
    // Sound: the default device (a silent one without a sound card), or none at all headless.
    engine::AudioSystem audio(engine, settings.headless ? engine::AudioBackend::None : engine::AudioBackend::Device);

    engine::Localization::LoadPhrases(PhraseTableJson());
    RegisterGameScenes(engine.Scenes());

    if (settings.scene.empty()) settings.scene = *engine.Scenes().NameAt(0);
    if (!engine.Scenes().IsRegistered(settings.scene)) {
        std::fprintf(stderr, "night-checkpoint: no scene named '%s'\n", settings.scene.c_str());
        return 2;
    }
    engine::Log::Info("Starting scene '{}' (seed {})", settings.scene, settings.seed);
    GameData::GameMode = settings.mode == "hard" ? GameMode::HardCorde : GameMode::Normal;
    engine.Scenes().LoadScene(settings.scene);
    if (settings.autoplay) {
        auto* player = engine.Scenes().ActiveScene()->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        player->errorChance = settings.autoplayError;
        // In a window the result panel stays up a few seconds before the game quits, so the
        // watcher sees how the run ended; headless runs quit at once.
        const double linger = settings.headless ? 0.0 : kAutoplayLingerSeconds;
        player->onRunOver = [&engine, linger](bool) {
            if (linger <= 0.0) {
                engine.RequestQuit();
                return;
            }
            engine.GetTimers().Register(linger, [&engine] { engine.RequestQuit(); }, {.realTime = true});
        };
    }

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    for (long frame = 0; settings.frames < 0 || frame < settings.frames; ++frame) {
        double delta = settings.dt;
        if (!fixedDelta) {
            // The first frame has no previous one to measure from.
            const Uint64 now = SDL_GetPerformanceCounter();
            delta = frame == 0 ? settings.dt : static_cast<double>(now - last) / ticksPerSecond;
            last = now;
        }
        engine.Tick(delta);
        if (engine.QuitRequested()) break;
    }

    int status = 0;
    if (!settings.screenshot.empty() && !render.WriteLastFrame(settings.screenshot)) status = 1;
    engine.Scenes().UnloadAll();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = Run(argc, argv);
    // After every device has closed: SDL's helpers for the desktop go only with SDL_Quit.
    SDL_Quit();
    return status;
}

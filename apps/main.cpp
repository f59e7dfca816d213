#include "engine/app/ProcessTuning.h"
#include "engine/core/Engine.h"
#include "engine/core/FilePaths.h"
#include "engine/core/Log.h"
#include "engine/core/Wiring.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "player/AutoPlayer.h"
#include "scenes/AutoplayRuns.h"
#include "scenes/GameHost.h"
#include "scenes/GameScenes.h"
#include "scenes/YardScene.h"

#include <CLI/CLI.hpp>

#include <SDL2/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>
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

/// The game's scene, for the flags that start there.
constexpr std::string_view kYardScene = "13_3";
constexpr std::string_view kMenuScene = "MainMenu";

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
    /// 0: one run, as --autoplay alone plays it.
    int runs = 0;
    /// -1: the first night is drawn as any other.
    int anomaly = -1;
};

/// A flag's number, read whole and exactly: no sign where none may be, no NaN or infinity, nothing
/// beyond the type's range and none left over ("12abc"); then within [min, max].
template <typename T>
bool ReadNumber(const std::string& text, T min, T max, T& out) {
    T value{};
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if constexpr (std::is_unsigned_v<T>) {
        if (!text.empty() && text[0] == '-') return false;
    }
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || stop != end || text.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
    }
    if (value < min || value > max) return false;
    out = value;
    return true;
}

/// The numeric flags as the user typed them, read by ReadNumber once CLI11 has split them.
struct NumberFlags {
    std::string frames, dt, seed, width, height, autoplayError, anomaly, runs;
};

/// "night-checkpoint: <what> (see --help)" on one line; the exit status of a bad command line.
int BadFlag(const std::string& what) {
    std::fprintf(stderr, "night-checkpoint: %s (see --help)\n", what.c_str());
    return 2;
}

int Run(int argc, char** argv) {
    Settings settings;
    NumberFlags numbers;
    CLI::App app{"Night Checkpoint: watch the yard, find what does not belong."};
    app.add_option("--scene", settings.scene, "Scene to start in (default: Boot, which opens the menu; the yard, 13_3, with --autoplay or --anomaly)");
    app.add_option("--mode", settings.mode, "Game mode of a run started in the yard directly: normal or hard")
        ->check(CLI::IsMember({"normal", "hard"}));
    app.add_flag("--autoplay", settings.autoplay, "A scripted lookout plays the run through the controls, then the game quits");
    app.add_option("--autoplay-error", numbers.autoplayError, "Chance of a wrong decision each night, 0 to 1");
    app.add_option("--runs", numbers.runs,
                   "With --autoplay: play this many runs one after another, 1 to 1000000, restarting from the result panel; "
                   "modes and error chances vary from run to run (unless --mode or --autoplay-error fixes them)");
    auto* headless = app.add_flag("--headless", settings.headless, "No window, no GL and no audio device");
    app.add_option("--frames", numbers.frames, "Quit after this many frames");
    app.add_option("--dt", numbers.dt, "Fixed frame delta in seconds, 0.0001 to 1 (default: real time with a window, 1/60 headless)");
    app.add_option("--seed", numbers.seed, "Seed of the random source, 0 to 2^64-1 (default: a new one each launch, logged)");
    auto* fullscreen = app.add_flag("--fullscreen", settings.fullscreen, "Start fullscreen (F11 or Alt+Enter toggles)");
    auto* windowed = app.add_flag("--windowed", settings.windowed, "Start in a window (the default)");
    fullscreen->excludes(windowed);
    app.add_option("--width", numbers.width, "Window width in pixels, 64 to 16384 (default 1280)");
    app.add_option("--height", numbers.height, "Window height in pixels, 64 to 16384 (default 720)");
    app.add_option("--anomaly", numbers.anomaly, "The first night sets up this kind of anomaly, 0 to 36 (for testing and pictures)");
    bool listAnomalies = false;
    app.add_flag("--list-anomalies", listAnomalies, "Print the kinds of anomaly the yard can set up (for --anomaly), then quit");
    auto* screenshot = app.add_option("--screenshot", settings.screenshot, "Write the last frame to this PNG file at exit");
    screenshot->excludes(headless);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return BadFlag(e.what());
    }
    const auto given = [&app](const char* flag) { return app.count(flag) > 0; };
    const auto kindList = [] {
        std::string have;
        for (const AbnormalType k : YardSetUpKinds()) have += (have.empty() ? "" : ", ") + std::to_string(static_cast<int>(k));
        return have;
    };
    if (listAnomalies) {
        std::printf("%s\n", kindList().c_str());
        return 0;
    }
    if (given("--frames") && !ReadNumber<long>(numbers.frames, 0, std::numeric_limits<long>::max(), settings.frames))
        return BadFlag("--frames takes a whole number of frames, 0 or more, not '" + numbers.frames + "'");
    if (given("--dt") && !ReadNumber(numbers.dt, 0.0001, 1.0, settings.dt))
        return BadFlag("--dt takes seconds from 0.0001 to 1, not '" + numbers.dt + "'");
    if (given("--seed") && !ReadNumber<std::uint64_t>(numbers.seed, 0, std::numeric_limits<std::uint64_t>::max(), settings.seed))
        return BadFlag("--seed takes a whole number from 0 to 18446744073709551615, not '" + numbers.seed + "'");
    if (given("--width") && !ReadNumber(numbers.width, 64, 16384, settings.width))
        return BadFlag("--width takes pixels from 64 to 16384, not '" + numbers.width + "'");
    if (given("--height") && !ReadNumber(numbers.height, 64, 16384, settings.height))
        return BadFlag("--height takes pixels from 64 to 16384, not '" + numbers.height + "'");
    if (given("--autoplay-error") && !ReadNumber(numbers.autoplayError, 0.0f, 1.0f, settings.autoplayError))
        return BadFlag("--autoplay-error takes a chance from 0 to 1, not '" + numbers.autoplayError + "'");
    if (given("--runs") && !ReadNumber(numbers.runs, 1, 1000000, settings.runs))
        return BadFlag("--runs takes a number of runs from 1 to 1000000, not '" + numbers.runs + "'");
    if (given("--runs") && !settings.autoplay) return BadFlag("--runs counts the runs of --autoplay, which is not given");
    if (given("--scene") && settings.scene.empty()) return BadFlag("--scene needs a scene name");
    if (given("--anomaly") && !ReadNumber(numbers.anomaly, 0, 36, settings.anomaly))
        return BadFlag("--anomaly takes a kind from 0 to 36, not '" + numbers.anomaly + "'");
    if (given("--screenshot") && settings.screenshot.empty()) return BadFlag("--screenshot needs a file name");
    if (std::string why; !settings.screenshot.empty() && !engine::MayReplaceFile(settings.screenshot, why)) {
        // Not a bad command line but a file that must not be touched: the run would end without its picture.
        std::fprintf(stderr, "night-checkpoint: --screenshot %s: %s; a screenshot replaces only a regular file\n",
                     settings.screenshot.c_str(), why.c_str());
        return 1;
    }
    const bool fixedDelta = settings.headless || app.count("--dt") > 0;
    // Every launch a different run unless a seed is asked for; the log names it, so any run can
    // be played again with --seed.
    if (app.count("--seed") == 0) settings.seed = EntropySeed();

    // Before anything opens or prints: a wrong scene is one line, as every other bad flag.
    const auto scenes = GameSceneNames();
    // A scripted run and a chosen first night are the yard's; everything else starts at the boot.
    if (settings.scene.empty()) settings.scene = std::string(settings.autoplay || settings.anomaly >= 0 ? kYardScene : scenes.front());
    if (std::find(scenes.begin(), scenes.end(), settings.scene) == scenes.end()) return BadFlag("no scene named '" + settings.scene + "'");
    if (settings.anomaly >= 0) {
        if (settings.scene != kYardScene) return BadFlag("--anomaly sets up a night of the scene '" + std::string(kYardScene) + "' only");
        const auto kinds = YardSetUpKinds();
        if (std::find(kinds.begin(), kinds.end(), static_cast<AbnormalType>(settings.anomaly)) == kinds.end()) {
            const std::string kind = std::to_string(settings.anomaly);
            return BadFlag("--anomaly " + kind + ": this build has no set-up of that kind (it has " + kindList() + ")");
        }
    }

    if (settings.autoplay && settings.scene != kYardScene)
        return BadFlag("--autoplay plays a run in the scene '" + std::string(kYardScene) + "' only");

    engine::AppHostOptions options;
    options.engine.seed = settings.seed;
    options.video = settings.headless ? engine::VideoBackend::None : engine::VideoBackend::Auto;
    options.size = {settings.width, settings.height};
    options.fullscreen = settings.fullscreen;
    // Sound: the default device (a silent one without a sound card), or none at all headless.
    options.audio = settings.headless ? engine::AudioBackend::None : engine::AudioBackend::Device;
    options.devices = !settings.headless;
    options.ui = true;
    // A debug build of the game stops at a scene reference its builder forgot to set.
    engine::Wiring::SetStrict(true);
    GameHost host(options);
    if (host.GetPlatform().GetPrefs().GetAccess() == engine::PrefsStore::Access::InUse) {
        // Two copies writing one file would leave whichever saved last, a worse best time over a
        // better one: the second one does not run.
        std::fprintf(stderr, "night-checkpoint: another copy of the game is running with the settings in %s; close it first\n",
                     host.GetPlatform().GetPrefs().File().c_str());
        return 1;
    }
    // The window opens as the player left it unless the command line says otherwise.
    const bool storedFullscreen = !given("--fullscreen") && !given("--windowed") && GameData::Fullscreen();
    host.Open();
    engine::Engine& engine = host.GetEngine();
    engine::RenderSystem& render = host.Render();
    GameData::ApplyDisplaySettings(storedFullscreen);
    if (!settings.screenshot.empty()) render.SetKeepLastFrame(true);

    engine::Log::Info("Starting scene '{}' (seed {})", settings.scene, settings.seed);
    GameData::GameMode = settings.mode == "hard" ? GameMode::HardCorde : GameMode::Normal;
    if (settings.anomaly >= 0) GameManager::FirstNightKind = static_cast<AbnormalType>(settings.anomaly);
    // The first run plays the launch's seed (asked for or logged above), so that seed, and the one
    // a win panel shows, play the run again.
    GameData::SetNextRunSeed(settings.seed);
    // In a window the result panel stays up a few seconds before the game quits, so the watcher
    // sees how the run ended; headless runs quit at once.
    const double linger = settings.headless ? 0.0 : kAutoplayLingerSeconds;
    const auto quitAfterLinger = [&engine, linger] {
        if (linger <= 0.0) {
            engine.RequestQuit();
            return;
        }
        engine.GetTimers().Register(linger, [&engine] { engine.RequestQuit(); }, {.realTime = true});
    };
    if (settings.runs > 0) {
        // The pattern of modes and error chances comes from the run's seed too: the same seed
        // plays the same series again.
        AutoplayRunsDef def;
        def.runs = settings.runs;
        def.seed = settings.seed;
        if (given("--mode")) def.mode = GameData::GameMode;
        if (given("--autoplay-error")) def.errorChance = settings.autoplayError;
        AutoplayRuns* runs = AutoplayRuns::Begin(engine, def);
        runs->onAllOver = [quitAfterLinger](const AutoplayRuns::Summary&) { quitAfterLinger(); };
    } else {
        engine.Scenes().LoadScene(settings.scene);
    }
    if (settings.autoplay && settings.runs == 0) {
        auto* player = engine.Scenes().ActiveScene()->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        player->errorChance = settings.autoplayError;
        player->onRunOver = [quitAfterLinger](bool) { quitAfterLinger(); };
    }

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    bool menuDrawn = false;
    for (long frame = 0; settings.frames < 0 || frame < settings.frames; ++frame) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        double delta = settings.dt;
        if (!fixedDelta) {
            // The first frame has no previous one to measure from.
            const Uint64 now = SDL_GetPerformanceCounter();
            delta = frame == 0 ? settings.dt : static_cast<double>(now - last) / ticksPerSecond;
            last = now;
        }
        engine.Tick(delta);
        if (engine.QuitRequested()) break;
        if (!menuDrawn && engine.Scenes().ActiveScene() && engine.Scenes().ActiveScene()->Name() == kMenuScene) {
            // What a player waits for at every start; the start-up benchmark reads this line.
            menuDrawn = true;
            engine::Log::Info("Main menu drawn {:.0f} ms after start", engine::MillisecondsSinceProcessStart());
        }
        if (!fixedDelta) host.PaceFrame(frameStart);
    }

    int status = 0;
    if (!settings.screenshot.empty() && !render.WriteLastFrame(settings.screenshot)) status = 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    engine::TuneProcessForRendering();
    const int status = Run(argc, argv);
    // After every device has closed: SDL's helpers for the desktop go only with SDL_Quit.
    SDL_Quit();
    return status;
}

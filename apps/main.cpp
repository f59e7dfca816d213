#include "content/PhraseTable.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/i18n/Localization.h"
#include "engine/platform/Platform.h"
#include "scenes/GameScenes.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace {

struct Settings {
    std::string scene;
    bool headless = false;
    long frames = -1;
    double dt = 1.0 / 60.0;
    std::uint64_t seed = 1;
};

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    CLI::App app{"Night Checkpoint: watch the yard, find what does not belong."};
    app.add_option("--scene", settings.scene, "Scene to start in (default: the first scene of the build)");
    app.add_flag("--headless", settings.headless, "No window and no audio device");
    app.add_option("--frames", settings.frames, "Quit after this many frames");
    app.add_option("--dt", settings.dt, "Fixed frame delta in seconds")->check(CLI::Range(0.0001, 1.0));
    app.add_option("--seed", settings.seed, "Seed of the random source");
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

    engine::Engine engine(engine::EngineOptions{.seed = settings.seed});
    engine::Platform platform(engine, {});
    engine::Localization::LoadPhrases(PhraseTableJson());
    RegisterGameScenes(engine.Scenes());

    if (settings.scene.empty()) settings.scene = *engine.Scenes().NameAt(0);
    if (!engine.Scenes().IsRegistered(settings.scene)) {
        std::fprintf(stderr, "night-checkpoint: no scene named '%s'\n", settings.scene.c_str());
        return 2;
    }
    if (!settings.headless) engine::Log::Info("No window backend in this build yet; running headless.");
    engine::Log::Info("Starting scene '{}' (seed {})", settings.scene, settings.seed);
    engine.Scenes().LoadScene(settings.scene);

    for (long frame = 0; settings.frames < 0 || frame < settings.frames; ++frame) {
        engine.Tick(settings.dt);
        if (engine.QuitRequested()) break;
    }
    return 0;
}

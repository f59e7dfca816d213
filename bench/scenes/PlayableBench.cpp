#include "bench/Figures.h"
#include "effects/GameRendererData.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "player/AutoPlayer.h"
#include "scenes/GameScenes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// The game as a player sees it: the yard rendered at 1280x720 with its HUD, offscreen, with the
/// rasteriser on two threads.
class RenderedYard {
public:
    RenderedYard() {
        setenv("LP_NUM_THREADS", "2", 0);  // Mesa reads it when the first context is made
        engine::Log::SetEnabled(false);
        engine::SurfaceOptions options;
        options.size = {1280, 720};
        options.vsync = false;
        m_Render.emplace(engine, options);
        if (!m_Render->HasGpu()) return;
        m_Render->SetPipeline(GameRendererData());
        engine::UiSystem::Options uiOptions;
        uiOptions.screenSize = {1280, 720};
        m_Ui.emplace(engine, uiOptions);
        m_Render->SetOverlaySource([this](glm::ivec2 size) -> const engine::OverlayList& { return m_Ui->OverlayFor(size); });
        m_Audio.emplace(engine, engine::AudioBackend::None);
        RegisterGameScenes(engine.Scenes());
        engine.Scenes().LoadScene("13_3");
    }
    ~RenderedYard() {
        engine.Scenes().UnloadAll();
        engine::Log::SetEnabled(true);
    }
    bool HasGpu() const { return m_Render->HasGpu(); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Tick(1.0 / 60.0);
        glFinish();  // queued frames are not the next measured frame's
    }
    /// One frame, waited for until drawn, in milliseconds.
    double TimedFrame() {
        const auto start = Clock::now();
        engine.Tick(1.0 / 60.0);
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

    engine::Engine engine;
    engine::Platform platform{engine, {.prefsFile = std::filesystem::temp_directory_path() / "nc-bench-prefs.json"}};

private:
    std::optional<engine::RenderSystem> m_Render;
    std::optional<engine::UiSystem> m_Ui;
    std::optional<engine::AudioSystem> m_Audio;
};

/// The median frame during a walk back: the whole crowd moving.
void playable_frame_ms(benchmark::State& state) {
    RenderedYard yard;
    if (!yard.HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    yard.Run(10);  // shaders compile in the first frames
    GameManager* manager = GameManager::FindInstance();
    manager->SetAbnormal(nullptr);
    manager->ComeBack(true);
    yard.Run(60);
    std::vector<double> frames;
    for (auto _ : state) frames.push_back(yard.TimedFrame());
    std::sort(frames.begin(), frames.end());
    ReportFigure(state, frames[frames.size() / 2], "ms");
}
BENCHMARK(playable_frame_ms)->Iterations(120)->Repetitions(1);

/// The longest frame of a night with a pass: the first-person pass, the flare's launch, flight and
/// burst, and the start of the walk back. What a new light or effect costs the first time it
/// shows (a program to build, a buffer to grow) lands here.
void playable_pass_worst_frame_ms(benchmark::State& state) {
    RenderedYard yard;
    if (!yard.HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    yard.Run(30);  // the scene's own programs are built by now
    double worst = 0.0;
    for (auto _ : state) {
        yard.platform.GetInput().PressButton("Pass");
        yard.platform.GetInput().ReleaseButton("Pass");
        for (int i = 0; i < 60 * 8; ++i) worst = std::max(worst, yard.TimedFrame());
    }
    ReportFigure(state, worst, "ms");
}
BENCHMARK(playable_pass_worst_frame_ms)->Iterations(1)->Repetitions(1);

/// Game seconds per wall second of a headless 14-night run by the scripted lookout, with the
/// longest frame the engine accepts (0.1 s), as soak runs use it.
void autoplay_run_speedup(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    double ratio = 0.0;
    for (auto _ : state) {
        engine::Engine engine(engine::EngineOptions{.seed = 5});
        engine::Platform platform(engine, {.prefsFile = std::filesystem::temp_directory_path() / "nc-bench-autoplay.json"});
        engine::AudioSystem audio(engine, engine::AudioBackend::None);
        RegisterGameScenes(engine.Scenes());
        engine.Scenes().LoadScene("13_3");
        auto* player = engine.Scenes().ActiveScene()->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        std::optional<bool> won;
        player->onRunOver = [&won](bool result) { won = result; };
        const auto start = Clock::now();
        for (int frame = 0; frame < 200000 && !won; ++frame) engine.Tick(0.1);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const GameManager* manager = GameManager::FindInstance();
        ratio = manager && wall > 0.0 ? manager->GameTime() / wall : 0.0;
        engine.Scenes().UnloadAll();
    }
    ReportFigure(state, ratio, "x");
    engine::Log::SetEnabled(true);
}
BENCHMARK(autoplay_run_speedup)->Iterations(1)->Repetitions(1);

}  // namespace

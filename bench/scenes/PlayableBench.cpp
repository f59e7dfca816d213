#include "bench/Figures.h"
#include "bench/scenes/PassWorstFrame.h"
#include "bench/scenes/RenderedYard.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Platform.h"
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

/// The median frame during a walk back: the whole crowd moving.
void playable_frame_ms(benchmark::State& state) {
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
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
    if (SkipWithoutGpu(state, yard)) return;
    double worst = 0.0;
    for (auto _ : state) worst = PassWorstFrame(yard).milliseconds;
    ReportFigure(state, worst, "ms");
}
BENCHMARK(playable_pass_worst_frame_ms)->Iterations(1)->Repetitions(1);

/// Game seconds per wall second of a headless 14-night run by the scripted lookout, with the
/// longest frame the engine accepts (0.1 s), as soak runs use it.
void autoplay_run_speedup(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    double ratio = 0.0;
    for (auto _ : state) {
        GameHost host(BenchHostOptions(false, 5, "nc-bench-autoplay.json"));
        host.Open();
        engine::Engine& engine = host.GetEngine();
        engine.Scenes().LoadScene("13_3");
        auto* player = engine.Scenes().ActiveScene()->CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        std::optional<bool> won;
        player->onRunOver = [&won](bool result) { won = result; };
        const auto start = Clock::now();
        for (int frame = 0; frame < 200000 && !won; ++frame) host.Tick(0.1);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const GameManager* manager = GameManager::FindInstance();
        ratio = manager && wall > 0.0 ? manager->GameTime() / wall : 0.0;
    }
    ReportFigure(state, ratio, "x");
    engine::Log::SetEnabled(true);
}
BENCHMARK(autoplay_run_speedup)->Iterations(1)->Repetitions(1);

}  // namespace

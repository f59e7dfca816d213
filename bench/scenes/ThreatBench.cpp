// Figures of the nights with a placed threat: each threat's night seen with the lookout facing it,
// rendered and headless; the costliest one is the figure.

#include "bench/Figures.h"
#include "bench/scenes/BenchHost.h"
#include "bench/scenes/ThreatNight.h"
#include "engine/core/Log.h"
#include "scenes/GameHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

/// The median rendered frame (1280x720, HUD, two rasteriser threads) of the costliest threat's
/// night, the lookout facing the threat; each kind's own median on stderr.
void threat_worst_frame_ms(benchmark::State& state) {
    double worst = 0.0;
    for (auto _ : state) {
        for (const AbnormalType kind : kPlacedThreats) {
            const FirstNightOf night(kind);
            RenderedYard yard;
            if (SkipWithoutGpu(state, yard)) return;
            engine::Log::SetEnabled(false);
            yard.Run(10);  // shaders compile in the first frames
            LookAtThreat(yard);
            yard.Run(10);
            const double median = yard.MedianFrame(60);
            std::fprintf(stderr, "  kind %2d: %.1f ms rendered\n", static_cast<int>(kind), median);
            worst = std::max(worst, median);
        }
    }
    ReportFigure(state, worst, "ms");
}
BENCHMARK(threat_worst_frame_ms)->Iterations(1)->Repetitions(1);

/// The median headless frame of the costliest threat's night during a walk back (simulation only:
/// crowd, guards, physics, the threat itself); each kind's own median on stderr.
void threat_headless_worst_frame_ms(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    engine::Log::SetEnabled(false);
    double worst = 0.0;
    for (auto _ : state) {
        for (const AbnormalType kind : kPlacedThreats) {
            const FirstNightOf night(kind);
            GameHost host(BenchHostOptions(false, 1, "nc-bench-prefs.json"));
            host.Open();
            host.GetEngine().Scenes().LoadScene("13_3");
            for (int i = 0; i < 30; ++i) host.Tick(1.0 / 60.0);
            // Measured during a walk back, as yard_frame_headless_ms is: the whole crowd moving,
            // the threat still there.
            GameManager::FindInstance()->ComeBack(true);
            for (int i = 0; i < 120; ++i) host.Tick(1.0 / 60.0);
            std::vector<double> frames;
            for (int i = 0; i < 300; ++i) {
                const auto start = Clock::now();
                host.Tick(1.0 / 60.0);
                frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            std::sort(frames.begin(), frames.end());
            const double median = frames[frames.size() / 2];
            std::fprintf(stderr, "  kind %2d: %.2f ms headless\n", static_cast<int>(kind), median);
            worst = std::max(worst, median);
        }
    }
    ReportFigure(state, worst, "ms");
    engine::Log::SetEnabled(true);
}
BENCHMARK(threat_headless_worst_frame_ms)->Iterations(1)->Repetitions(1);

}  // namespace

#include "bench/Figures.h"
#include "bench/scenes/BenchHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "scenes/AutoplayRuns.h"
#include "scenes/GameHost.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

/// Runs of the soak, after which nothing may have grown.
constexpr int kSoakRuns = 200;
/// Runs before the baseline: caches, pools and the allocator reach their working size.
constexpr int kWarmUpRuns = 5;
/// The longest frame the engine accepts, as the soak plays it (`--dt 0.1`).
constexpr double kSoakFrame = 0.1;

/// Resident memory of this process now, in bytes (0 if it cannot be read).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0.0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

struct SoakResult {
    AutoplayRuns::Summary done;
    double rssGrowthMb = 0.0;
    /// Resident bytes after the warm-up runs and after the last run.
    double rssWarm = 0.0, rssEnd = 0.0;
    /// What is alive at the settled moment of the last run with a clean first night minus the
    /// same at the first such run after the warm-up.
    double objectsGrowth = 0.0;
    /// The runs compared for it.
    int firstCompared = 0, lastCompared = 0;
    double wallSeconds = 0.0;
};

/// One soak for every figure below: 200 runs as `--autoplay --runs 200 --dt 0.1` plays them.
const SoakResult& Soak() {
    static std::optional<SoakResult> result;
    if (result) return *result;
    result.emplace();
    GameHost host(BenchHostOptions(false, 11, "nc-bench-soak.json"));
    host.Open();
    engine::Engine& engine = host.GetEngine();
    const auto start = Clock::now();
    AutoplayRuns* runs = AutoplayRuns::Begin(engine, {.runs = kSoakRuns, .seed = 11});
    // Settled moments of runs whose first night is clean hold the same things whether the yard
    // was loaded afresh or restarted in place, in either mode; nights with an anomaly on hold its
    // objects besides.
    std::optional<LiveCounts> first, last;
    runs->onSettled = [&engine, &first, &last, &soak = *result](const AutoplayRuns::Moment& at) {
        if (at.run <= kWarmUpRuns || !at.cleanNight) return;
        last = CountLive(engine);
        soak.lastCompared = at.run;
        if (first) return;
        first = last;
        soak.firstCompared = at.run;
    };
    double rssWarm = 0.0, rssEnd = 0.0;
    runs->onRunOver = [&rssWarm, &rssEnd](int run, bool) {
        if (run == kWarmUpRuns) rssWarm = ResidentBytes();
        if (run == kSoakRuns) rssEnd = ResidentBytes();
    };
    bool over = false;
    runs->onAllOver = [&over](const AutoplayRuns::Summary&) { over = true; };
    // Ninety real seconds a night, fourteen nights a run: a bound far beyond any real series.
    const long frameBound = static_cast<long>(kSoakRuns * 14 * 90.0 / kSoakFrame);
    // The game's host turns SIGINT and SIGTERM into a quit request: a soak cut short stops.
    for (long frame = 0; !over && !engine.QuitRequested() && frame < frameBound; ++frame) host.Tick(kSoakFrame);
    result->wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    result->done = runs->Done();
    result->rssWarm = rssWarm;
    result->rssEnd = rssEnd;
    result->rssGrowthMb = (rssEnd - rssWarm) / (1024.0 * 1024.0);
    if (first && last) result->objectsGrowth = static_cast<double>(last->Total()) - static_cast<double>(first->Total());
    std::fprintf(stderr, "soak: %d runs, %d won, %d nights in %.0f s; alive compared at runs %d and %d; resident %.1f MB after the warm-up, %.1f MB at the end\n",
                 result->done.runs, result->done.won, result->done.nights, result->wallSeconds, result->firstCompared, result->lastCompared,
                 rssWarm / (1024.0 * 1024.0), rssEnd / (1024.0 * 1024.0));
    return *result;
}

bool SkipUnlessComplete(benchmark::State& state, const SoakResult& soak) {
    if (soak.done.runs != kSoakRuns) {
        state.SkipWithError("the soak stopped before its last run");
        return true;
    }
    // A resident size that could not be read would make a growth of nothing.
    if (soak.rssWarm <= 0.0 || soak.rssEnd <= 0.0) {
        state.SkipWithError("the resident size could not be read");
        return true;
    }
    // Two moments far apart, or a growth of nothing would say nothing.
    if (soak.lastCompared - soak.firstCompared < kSoakRuns / 2) {
        state.SkipWithError("too few runs with a clean first night to compare");
        return true;
    }
    return false;
}

/// Resident memory after the last of 200 headless runs minus that after the warm-up runs.
void soak_rss_growth_mb(benchmark::State& state) {
    for (auto _ : state) Soak();
    if (SkipUnlessComplete(state, Soak())) return;
    ReportFigure(state, Soak().rssGrowthMb, "MB");
}
BENCHMARK(soak_rss_growth_mb)->Iterations(1)->Repetitions(1);

/// Objects, components, sound sources, timers, tweens and routines alive at the same moment of
/// the last run and of the first after the warm-up: anything that grows from run to run.
void soak_objects_growth(benchmark::State& state) {
    for (auto _ : state) Soak();
    if (SkipUnlessComplete(state, Soak())) return;
    ReportFigure(state, Soak().objectsGrowth, "objects");
}
BENCHMARK(soak_objects_growth)->Iterations(1)->Repetitions(1);

/// Nights the 200 runs of the soak played: over 2,000, or the soak is too short to show growth.
void soak_nights(benchmark::State& state) {
    for (auto _ : state) Soak();
    if (SkipUnlessComplete(state, Soak())) return;
    ReportFigure(state, Soak().done.nights, "nights");
}
BENCHMARK(soak_nights)->Iterations(1)->Repetitions(1);

}  // namespace

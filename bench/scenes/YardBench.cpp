#include "bench/Figures.h"
#include "bench/scenes/BenchHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavWorld.h"
#include "game/GameManager.h"
#include "scenes/GameHost.h"
#include "scenes/YardScene.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// A yard headless, as `night-checkpoint --headless --scene 13_3` runs it: the game's own scene, or
/// a larger yard of the same plan (a scene only this benchmark registers).
struct HeadlessYard {
    GameHost host{BenchHostOptions(false, 1, "nc-bench-prefs.json")};
    engine::Engine& engine = host.GetEngine();
    double loadMs = 0.0;

    HeadlessYard() { Load("13_3"); }
    explicit HeadlessYard(const YardShape& shape) {
        engine.Scenes().Register("BenchYard", [shape](engine::Scene& scene) { BuildYardOfShape(scene, shape); });
        Load("BenchYard");
    }

    void Load(const char* scene) {
        host.Open();
        const auto start = Clock::now();
        engine.Scenes().LoadScene(scene);
        host.Tick(1.0 / 60.0);
        loadMs = Ms(Clock::now() - start);
    }

    void StartWalkBack() {
        GameManager* manager = GameManager::FindInstance();
        manager->SetAbnormal(nullptr);
        manager->ComeBack(true);
        for (int i = 0; i < 120; ++i) engine.Tick(1.0 / 60.0);  // everyone under way
    }
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

/// Milliseconds of the headless frames of a walk back to the gate, and of a bare crowd step of the
/// same agents right after them.
struct WalkBack {
    double median = 0.0;
    double p99 = 0.0;
    double crowdMedian = 0.0;
};

WalkBack MeasureWalkBack(HeadlessYard& yard) {
    yard.StartWalkBack();
    std::vector<double> frames, crowd;
    for (int i = 0; i < 600; ++i) {
        const auto start = Clock::now();
        yard.engine.Tick(1.0 / 60.0);
        frames.push_back(Ms(Clock::now() - start));
    }
    // The floor: a bare crowd step of the same agents, nothing else of the frame.
    engine::NavWorld* nav = engine::NavWorld::Find(*yard.engine.Scenes().ActiveScene());
    for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        nav->Step(1.0f / 60.0f);
        crowd.push_back(Ms(Clock::now() - start));
    }
    return {Percentile(frames, 0.5), Percentile(frames, 0.99), Percentile(crowd, 0.5)};
}

void yard_frame_headless(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    HeadlessYard yard;
    WalkBack walk;
    for (auto _ : state) walk = MeasureWalkBack(yard);
    state.counters["median"] = walk.median;
    state.counters["p99"] = walk.p99;
    state.counters["crowd"] = walk.crowdMedian;
    state.counters["ratio"] = walk.median / std::max(1e-6, walk.crowdMedian);
    engine::Log::SetEnabled(true);
}

void yard_frame_headless_ms(benchmark::State& state) {
    yard_frame_headless(state);
    ReportFigure(state, state.counters["median"], "ms");
}
void yard_frame_headless_p99_ms(benchmark::State& state) {
    yard_frame_headless(state);
    ReportFigure(state, state.counters["p99"], "ms");
}
void yard_bare_crowd_step_ms(benchmark::State& state) {
    yard_frame_headless(state);
    ReportFigure(state, state.counters["crowd"], "ms");
}
void yard_frame_vs_bare_crowd(benchmark::State& state) {
    yard_frame_headless(state);
    ReportFigure(state, state.counters["ratio"], "x");
}
BENCHMARK(yard_frame_headless_ms)->Iterations(1)->Repetitions(3);
BENCHMARK(yard_frame_headless_p99_ms)->Iterations(1)->Repetitions(1);
BENCHMARK(yard_bare_crowd_step_ms)->Iterations(1)->Repetitions(3);
BENCHMARK(yard_frame_vs_bare_crowd)->Iterations(1)->Repetitions(3);

/// How the headless frame grows with the crowd: yards of the game's plan scaled so that each
/// holds its crowd at the game's density (150 evacuees in the game's yard, four times as many in
/// one twice as long and as wide), each measured in the middle of a walk back.
constexpr int kBaseCrowd = 150;
constexpr int kScaleCrowds[] = {kBaseCrowd, 600, 2400};

/// Microseconds of the median headless frame per evacuee in a yard of `evacuees`.
double FramePerAgentUs(int evacuees) {
    const YardShape shape{.evacuees = evacuees,
                          .scale = std::sqrt(static_cast<float>(evacuees) / static_cast<float>(kBaseCrowd))};
    HeadlessYard yard(shape);
    return MeasureWalkBack(yard).median * 1000.0 / static_cast<double>(evacuees);
}

const bool kScaleBenchmarks = [] {
    for (const int evacuees : kScaleCrowds)
        benchmark::RegisterBenchmark(("yard_frame_per_agent_us/" + std::to_string(evacuees)).c_str(),
                                     [evacuees](benchmark::State& state) {
                                         engine::Log::SetEnabled(false);
                                         double us = 0.0;
                                         for (auto _ : state) us = FramePerAgentUs(evacuees);
                                         ReportFigure(state, us, "us");
                                         engine::Log::SetEnabled(true);
                                     })
            ->Iterations(1)
            ->Repetitions(3);
    // Both yards in each repetition, so that the ratio compares frames of the same moment.
    benchmark::RegisterBenchmark("yard_frame_per_agent_2400_vs_150", [](benchmark::State& state) {
        engine::Log::SetEnabled(false);
        double ratio = 0.0;
        for (auto _ : state) {
            const double small = FramePerAgentUs(kBaseCrowd);
            ratio = FramePerAgentUs(2400) / std::max(1e-9, small);
        }
        ReportFigure(state, ratio, "x");
        engine::Log::SetEnabled(true);
    })
        ->Iterations(1)
        ->Repetitions(3);
    return true;
}();

void yard_load_ms(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    double ms = 0.0;
    for (auto _ : state) {
        HeadlessYard yard;
        ms += yard.loadMs;
    }
    ReportFigure(state, ms / static_cast<double>(state.iterations()), "ms");
    engine::Log::SetEnabled(true);
}
BENCHMARK(yard_load_ms)->Iterations(3)->Repetitions(1);

/// The peak resident set of process `pid` so far (VmHWM), in kB; 0 once it is gone.
long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

/// Peak resident memory of the headless game itself, a fresh process that plays a whole run of
/// the yard (the game binary beside this one), so nothing this process loaded counts. The peak is
/// read from the child's own address space while it runs: the rusage of a forked child also
/// counts the pages it shared with this (much larger) process before its exec.
void yard_headless_peak_mb(benchmark::State& state) {
    const std::filesystem::path game = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "apps" / "night-checkpoint";
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("the game binary is not built");
        return;
    }
    double mb = 0.0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            const std::string prefs = (std::filesystem::temp_directory_path() / "nc-bench-peak").string();
            setenv("XDG_CONFIG_HOME", prefs.c_str(), 1);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            execl(game.c_str(), game.c_str(), "--headless", "--scene", "13_3", "--autoplay", "--seed", "5", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until the exec, the child's figure is this process' own: only read after it changed image.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        long peakKb = 0;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            std::error_code error;
            if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error).string() != self)
                peakKb = std::max(peakKb, PeakResidentKb(child));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) mb = static_cast<double>(peakKb) / 1024.0;
    }
    ReportFigure(state, mb, "MB");
}
BENCHMARK(yard_headless_peak_mb)->Iterations(1)->Repetitions(1);

}  // namespace

// Figures of a machine's first run of the game: Mesa's shader cache empty, so each program the
// game draws is compiled by the driver the first time it is drawn in a state (from the second run
// on the cache has them). Mesa reads MESA_SHADER_CACHE_DISABLE when it starts and this process has
// drawn before, so each figure is measured by a fresh copy of this binary that runs only the
// benchmark that measures it, with the cache off and the rasteriser on two threads.

#include "bench/Figures.h"
#include "bench/scenes/PassWorstFrame.h"
#include "bench/scenes/RenderedYard.h"
#include "bench/scenes/ThreatNight.h"
#include "actors/Bomb.h"
#include "engine/render/Renderer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

/// Set in the fresh process: the measuring benchmarks run only there.
constexpr const char* kColdChild = "NC_BENCH_COLD_CHILD";

bool InColdChild() { return std::getenv(kColdChild) != nullptr; }

/// Runs `benchmark` in a fresh copy of this binary, cache off, and returns the figure it printed.
/// Its other output (a line of detail on stderr) passes through.
std::optional<double> FigureOfColdRun(const std::string& benchmark) {
    // Everything the child needs is made before the fork: between fork and exec a process with
    // threads (the rasteriser's, from earlier benchmarks) may only make async-signal-safe calls.
    std::vector<std::string> variables = {"MESA_SHADER_CACHE_DISABLE=true", "LP_NUM_THREADS=2", std::string(kColdChild) + "=1"};
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("MESA_SHADER_CACHE_DISABLE=") && !entry.starts_with("LP_NUM_THREADS=") &&
            !entry.starts_with(std::string(kColdChild) + "="))
            variables.emplace_back(entry);
    }
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    std::string program = "nc_bench";
    std::string filter = "--benchmark_filter=^" + benchmark + "/";
    std::string repetitions = "--benchmark_repetitions=1";
    char* arguments[] = {program.data(), filter.data(), repetitions.data(), nullptr};

    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execve("/proc/self/exe", arguments, environment.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    const std::string prefix = benchmark + ": ";
    const std::size_t at = text.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(text.c_str() + at + prefix.size(), nullptr);
}

void ReportColdRun(benchmark::State& state, const char* measuring, const char* unit) {
    double figure = 0.0;
    for (auto _ : state) {
        const std::optional<double> value = FigureOfColdRun(measuring);
        if (!value) {
            state.SkipWithError("the fresh process gave no figure");
            return;
        }
        figure = *value;
    }
    ReportFigure(state, figure, unit);
}

bool SkipOutsideColdChild(benchmark::State& state) {
    if (InColdChild()) return false;
    state.SkipWithError("measures in a fresh process only (see the *_cold_* figures)");
    return true;
}

/// In the fresh process: the longest frame of a night with a pass, as playable_pass_worst_frame_ms.
void cold_run_pass_worst_frame(benchmark::State& state) {
    if (SkipOutsideColdChild(state)) return;
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
    for (auto _ : state) {
        const PassWorstFrame night(yard);
        std::fprintf(stderr, "  cold pass: worst frame %.1f ms, frame %d of the night (first draws: %d in it, %d in the night)\n",
                     night.milliseconds, night.frame, night.firstDrawsInWorst, night.firstDraws);
        ReportFigure(state, night.milliseconds, "ms");
    }
}
BENCHMARK(cold_run_pass_worst_frame)->Iterations(1)->Repetitions(1);

/// In the fresh process: the rendered load of the yard, first frame and warm-up included.
void cold_run_yard_load_rendered(benchmark::State& state) {
    if (SkipOutsideColdChild(state)) return;
    for (auto _ : state) {
        RenderedYard yard;
        if (SkipWithoutGpu(state, yard)) return;
        const engine::Renderer* renderer = yard.Render().GetRenderer();
        std::fprintf(stderr, "  cold load: %.0f ms (scene built in %.0f, warm-up %.0f); %lld programs built, %lld first draws\n",
                     yard.LoadMilliseconds(), yard.BuildMilliseconds(), renderer->WarmupMilliseconds(),
                     static_cast<long long>(renderer->ProgramsBuilt()), static_cast<long long>(renderer->FirstDraws()));
        ReportFigure(state, yard.LoadMilliseconds(), "ms");
    }
}
BENCHMARK(cold_run_yard_load_rendered)->Iterations(1)->Repetitions(1);

/// In the fresh process: the longest frame from a time bomb going off, the lookout facing it (the
/// fireball, its light, the scene's flash and the fail panel's entrance).
void cold_run_explosion_worst_frame(benchmark::State& state) {
    if (SkipOutsideColdChild(state)) return;
    const FirstNightOf night(AbnormalType::定时炸弹);
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
    for (auto _ : state) {
        yard.Run(30);
        LookAtThreat(yard);
        yard.Run(10);
        engine::Object* placed = PlacedObject();
        Bomb* bomb = placed ? placed->GetComponent<Bomb>() : nullptr;
        if (!bomb) {
            state.SkipWithError("no bomb on the bomb's night");
            return;
        }
        bomb->bombTime = 0.01f;  // goes off in the next frame
        double worst = 0.0;
        int at = -1, firstDraws = 0, firstDrawsInWorst = 0;
        for (int i = 0; i < 60 * 6; ++i) {
            const double ms = yard.TimedFrame();
            const int drawn = yard.Render().Stats().firstDraws;
            firstDraws += drawn;
            if (ms <= worst) continue;
            worst = ms;
            at = i;
            firstDrawsInWorst = drawn;
        }
        std::fprintf(stderr, "  cold explosion: worst frame %.1f ms, frame %d after it (first draws: %d in it, %d in all)\n", worst, at,
                     firstDrawsInWorst, firstDraws);
        ReportFigure(state, worst, "ms");
    }
}
BENCHMARK(cold_run_explosion_worst_frame)->Iterations(1)->Repetitions(1);

/// The longest frame of a time bomb going off on a machine's first run (see the top of this file).
void threat_explosion_worst_frame_cold_ms(benchmark::State& state) { ReportColdRun(state, "cold_run_explosion_worst_frame", "ms"); }
BENCHMARK(threat_explosion_worst_frame_cold_ms)->Iterations(1)->Repetitions(3);

/// The longest frame of a night with a pass on a machine's first run (see the top of this file):
/// 1280x720 with the HUD, two rasteriser threads.
void playable_pass_worst_frame_cold_ms(benchmark::State& state) { ReportColdRun(state, "cold_run_pass_worst_frame", "ms"); }
BENCHMARK(playable_pass_worst_frame_cold_ms)->Iterations(1)->Repetitions(3);

/// Loading the yard on a machine's first run: building the scene, the renderer's warm-up and the
/// first frame, until drawn.
void yard_load_rendered_cold_ms(benchmark::State& state) { ReportColdRun(state, "cold_run_yard_load_rendered", "ms"); }
BENCHMARK(yard_load_rendered_cold_ms)->Iterations(1)->Repetitions(3);

}  // namespace

// How long a player waits at every start: from the moment the game's process is started to the
// first drawn frame of the main menu, through the boot scene, rendered offscreen on this machine
// with Mesa's shader cache disabled (a first run) and two rasteriser threads.

#include "bench/Figures.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

/// The game prints this line when the menu's first frame has been drawn.
constexpr const char* kMenuDrawn = "Main menu drawn";

void start_to_menu_ms(benchmark::State& state) {
    const std::filesystem::path game = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "apps" / "night-checkpoint";
    if (!std::filesystem::exists(game)) {
        state.SkipWithError("the game binary is not built");
        return;
    }
    const std::filesystem::path folders = std::filesystem::temp_directory_path() / ("nc-bench-start-" + std::to_string(getpid()));
    double ms = 0.0;
    for (auto _ : state) {
        // A fresh settings folder each time: no stored quality, a first start.
        std::filesystem::remove_all(folders);
        std::filesystem::create_directories(folders / "config");
        std::filesystem::create_directories(folders / "data");
        int log[2];
        if (pipe(log) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            setenv("XDG_CONFIG_HOME", (folders / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (folders / "data").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            setenv("LP_NUM_THREADS", "2", 1);
            close(log[0]);
            dup2(log[1], 2);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) dup2(devnull, 1);
            execl(game.c_str(), game.c_str(), "--frames", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(log[1]);
        FILE* lines = fdopen(log[0], "r");
        char line[1024];
        bool drawn = false;
        while (lines && std::fgets(line, sizeof line, lines))
            if (std::string(line).find(kMenuDrawn) != std::string::npos) {
                drawn = true;
                break;
            }
        const auto seen = std::chrono::steady_clock::now();
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (lines) std::fclose(lines);
        if (!drawn) {
            state.SkipWithError("the game never drew its menu");
            break;
        }
        ms = std::chrono::duration<double, std::milli>(seen - started).count();
    }
    std::filesystem::remove_all(folders);
    ReportFigure(state, ms, "ms");
}
BENCHMARK(start_to_menu_ms)->Iterations(1)->Repetitions(3);

}  // namespace

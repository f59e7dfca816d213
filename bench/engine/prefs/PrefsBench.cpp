#include "bench/Figures.h"
#include "engine/core/AppIdentity.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

/// A preference file of `keys` ints (a hand-edited or generated file far beyond what the game
/// writes, yet within the size rule): loading and saving it must stay about linear in its size.
fs::path ManyKeysFile(int keys) {
    const fs::path folder = fs::temp_directory_path() / ("nc-bench-prefs-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "prefs.json";
    std::ofstream out(file);
    // In the format of whoever the program is now: the store takes a file of another program's
    // format as not its own (and reads it as empty), which would measure nothing.
    out << R"({"format":")" << engine::AppIdentity::Get().name << R"(-prefs","version":1,"int":{)";
    for (int i = 0; i < keys; ++i) out << (i ? "," : "") << "\"k" << i << "\":1";
    out << "}}";
    return file;
}

double Milliseconds(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void prefs_load_90000_keys_ms(benchmark::State& state) {
    const fs::path file = ManyKeysFile(90000);
    engine::Log::SetEnabled(false);
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        engine::PrefsStore store(file);
        ms = Milliseconds(start);
        if (store.GetInt("k89999", 0) != 1) state.SkipWithError("the file was not read");
    }
    engine::Log::SetEnabled(true);
    ReportFigure(state, ms, "ms");
    fs::remove_all(file.parent_path());
}
BENCHMARK(prefs_load_90000_keys_ms)->Iterations(3)->Repetitions(1)->Unit(benchmark::kMillisecond);

void prefs_save_90000_keys_ms(benchmark::State& state) {
    const fs::path file = ManyKeysFile(90000);
    engine::Log::SetEnabled(false);
    double ms = 0.0;
    {
        engine::PrefsStore store(file);
        if (store.GetInt("k89999", 0) != 1) state.SkipWithError("the file was not read");
        int next = 0;
        for (auto _ : state) {
            store.SetInt("NormalBest", ++next);
            const auto start = Clock::now();
            benchmark::DoNotOptimize(store.Save());
            ms = Milliseconds(start);
        }
    }
    engine::Log::SetEnabled(true);
    ReportFigure(state, ms, "ms");
    fs::remove_all(file.parent_path());
}
BENCHMARK(prefs_save_90000_keys_ms)->Iterations(3)->Repetitions(1)->Unit(benchmark::kMillisecond);

}  // namespace

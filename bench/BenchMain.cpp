#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

/// Prints one line per figure, "name: value unit", from the median aggregate (or the single run
/// when there are no repetitions).
class FigureReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median") continue;
            if (run.error_occurred) {
                // A figure that could not be taken says so, rather than leaving a gap in the list.
                std::fprintf(stderr, "%s: not measured: %s\n", run.run_name.function_name.c_str(), run.error_message.c_str());
                continue;
            }
            if (!aggregate && run.repetitions > 1) continue;
            auto it = run.counters.find("figure");
            if (it == run.counters.end()) continue;
            std::string name = run.run_name.function_name;
            std::printf("%s: %.4g %s\n", name.c_str(), static_cast<double>(it->second), run.report_label.c_str());
            std::fflush(stdout);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    bool userSetRepetitions = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0) userSetRepetitions = true;
    if (!userSetRepetitions) args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

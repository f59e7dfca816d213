#pragma once

#include <benchmark/benchmark.h>

#include <string>

/// A benchmark reports its figure through this counter and its unit through the label; the
/// reporter in BenchMain prints "name: value unit" from the median over repetitions.
inline void ReportFigure(benchmark::State& state, double value, const char* unit) {
    state.counters["figure"] = benchmark::Counter(value);
    state.SetLabel(unit);
}

/// Microseconds per iteration as a counter benchmark computes from its own elapsed time.
inline benchmark::Counter MicrosecondsPerIteration(benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

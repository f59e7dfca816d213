list(APPEND NC_BENCH_SOURCES engine/core/CoreBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::Core)

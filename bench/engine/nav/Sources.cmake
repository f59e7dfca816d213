list(APPEND NC_BENCH_SOURCES engine/nav/NavBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::Nav)

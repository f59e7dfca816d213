list(APPEND NC_BENCH_SOURCES engine/anim/AnimBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::Anim)

list(APPEND NC_BENCH_SOURCES engine/ui/UiBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::UI)

list(APPEND NC_BENCH_SOURCES engine/prefs/PrefsBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::Prefs Engine::Core)

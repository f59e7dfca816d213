list(APPEND NC_BENCH_SOURCES engine/render/RenderBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::Render Engine::Core)

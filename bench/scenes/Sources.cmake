list(APPEND NC_BENCH_SOURCES scenes/YardBench.cpp)
list(APPEND NC_BENCH_DEPS Game::Scenes)

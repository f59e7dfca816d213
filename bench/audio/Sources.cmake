list(APPEND NC_BENCH_SOURCES audio/AudioBench.cpp)
list(APPEND NC_BENCH_DEPS Game::Audio Game::Content Engine::Audio)

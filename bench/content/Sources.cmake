list(APPEND NC_BENCH_SOURCES content/CharacterKitBench.cpp)
list(APPEND NC_BENCH_DEPS Game::Content Engine::Render)

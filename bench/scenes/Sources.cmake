list(APPEND NC_BENCH_SOURCES scenes/YardBench.cpp scenes/PlayableBench.cpp scenes/ColdBench.cpp scenes/EffectsBench.cpp scenes/NightVisionBench.cpp scenes/ThreatBench.cpp scenes/StartupBench.cpp scenes/SoakBench.cpp)
list(APPEND NC_BENCH_DEPS Game::Scenes Engine::App Engine::Render Engine::UI)

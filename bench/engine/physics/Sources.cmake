list(APPEND NC_BENCH_SOURCES engine/physics/PhysicsBench.cpp)
list(APPEND NC_BENCH_DEPS Engine::Physics)

/*
 * Times building a navigation mesh for a walled yard, and stepping a crowd of 150 agents across
 * it. Both benchmarks load the scene made by BuildYard, whose NavMeshSource boxes are the input to
 * NavWorld::Build. The crowd benchmark builds the mesh once, before it creates the agents, and
 * then keeps sending them to new points.
 */
#include "bench/Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavWorld.h"

#include <chrono>
#include <vector>

namespace {

using namespace engine;

// The size is the full extent around the center, and yaw is in degrees about the vertical axis.
void AddSource(Scene& scene, NavMeshSourceKind kind, const glm::vec3& center, const glm::vec3& size, float yaw = 0.0f) {
    Object* object = scene.CreateObject(kind == NavMeshSourceKind::Walkable ? "Ground" : "Obstacle");
    object->GetTransform().SetPosition(center);
    object->GetTransform().SetEulerAngles({0, yaw, 0});
    object->AddComponent<NavMeshSource>(kind, size);
}

/// A yard-sized test ground: 120 x 60 m, walled all round, an inner wall across it with a 6 m
/// gate, the tower's four legs, a few crates and a parked truck.
void BuildYard(Scene& scene) {
    using K = NavMeshSourceKind;
    // The ground is 1 m thick and centred at -0.5, which puts its top at y = 0, where the walls
    // stand and the agents start.
    AddSource(scene, K::Walkable, {0, -0.5f, 0}, {120, 1, 60});
    AddSource(scene, K::Obstacle, {0, 2, 30}, {120, 4, 0.5f});
    AddSource(scene, K::Obstacle, {0, 2, -30}, {120, 4, 0.5f});
    AddSource(scene, K::Obstacle, {60, 2, 0}, {0.5f, 4, 60});
    AddSource(scene, K::Obstacle, {-60, 2, 0}, {0.5f, 4, 60});
    // Centred at -31.5 and 57 wide, this half runs from x = -60 to -3; its mirror image runs from
    // 3 to 60.
    AddSource(scene, K::Obstacle, {-31.5f, 1.5f, 10}, {57, 3, 0.5f});  // inner wall, gate at |x| < 3
    AddSource(scene, K::Obstacle, {31.5f, 1.5f, 10}, {57, 3, 0.5f});
    for (const glm::vec2 leg : {glm::vec2(-2, -22), glm::vec2(2, -22), glm::vec2(-2, -26), glm::vec2(2, -26)})
        AddSource(scene, K::Obstacle, {leg.x, 4, leg.y}, {0.4f, 8, 0.4f});
    const glm::vec3 crates[] = {{-20, 0.5f, -10}, {-18.5f, 0.5f, -10.5f}, {25, 0.75f, -5}, {40, 0.6f, 20}, {-45, 0.5f, 22}};
    // The crates grow from 1.0 to 1.8 m high and turn by 17 degrees more each, so the build also
    // meets boxes off the axes.
    for (int i = 0; i < 5; ++i) AddSource(scene, K::Obstacle, crates[i], {1.2f, 1.0f + 0.2f * static_cast<float>(i), 1.2f}, 17.0f * static_cast<float>(i));
    AddSource(scene, K::Obstacle, {15, 1.5f, -18}, {2.5f, 3, 7}, 30.0f);
}

void navmesh_build_ms(benchmark::State& state) {
    Log::SetEnabled(false);
    Engine engine;
    engine.Scenes().Register("Bench", BuildYard);
    engine.Scenes().LoadScene("Bench");
    Scene& scene = *engine.Scenes().ActiveScene();
    for (auto _ : state) {
        // A failed build marks the run as an error, which the reporter prints as "not measured".
        if (!NavWorld::Build(scene)) state.SkipWithError("navmesh build failed");
    }
    // The same inverted rate as MicrosecondsPerIteration, scaled to milliseconds: 100 builds in 1
    // s give 10 ms.
    state.counters["figure"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-3,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("ms");
    Log::SetEnabled(true);
}
BENCHMARK(navmesh_build_ms)->MinTime(1.0);

/// 150 people walking across the yard between random points, some through the gate; whoever
/// gets there is sent on to a new point. One engine frame per iteration: the crowd step, the
/// agents' transforms, and the re-targeting game code would do.
void crowd_step_150_ms(benchmark::State& state) {
    Log::SetEnabled(false);
    Engine engine;
    engine.Scenes().Register("Bench", BuildYard);
    engine.Scenes().LoadScene("Bench");
    Scene& scene = *engine.Scenes().ActiveScene();
    if (!NavWorld::Build(scene)) state.SkipWithError("navmesh build failed");
    Random::InitState(3);
    // Points stay within the outer walls at 60 and 30. Those with z above 10 lie behind the inner
    // wall.
    auto randomPoint = [] { return glm::vec3(Random::Range(-50.0f, 50.0f), 0.0f, Random::Range(-25.0f, 25.0f)); };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 150; ++i) {
        Object* person = scene.CreateObject("Evacuee");
        // A block of 15 by 10 people, 1 m apart, with z from -5 to 4: all start on the same side
        // of the inner wall.
        person->GetTransform().SetPosition({-15.0f + static_cast<float>(i % 15), 0, -5.0f + static_cast<float>(i / 15)});
        auto* agent = person->AddComponent<NavMeshAgent>();
        // Four walking speeds, from 1.2 to 2.4, make people catch up with and pass one another.
        agent->SetSpeed(1.2f + 0.4f * static_cast<float>(i % 4));
        agents.push_back(agent);
    }
    auto retarget = [&] {
        // The remaining distance counts only when the agent has a path and no new one is pending;
        // below 1 m it is taken as arrived.
        for (NavMeshAgent* agent : agents)
            if (!agent->HasPath() || (!agent->PathPending() && agent->RemainingDistance() < 1.0f))
                agent->SetDestination(randomPoint());
    };
    for (int i = 0; i < 120; ++i) {  // two seconds: everyone under way
        retarget();
        engine.Tick(1.0 / 60.0);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        // The clock starts before retarget, so setting destinations is part of the figure.
        const auto start = std::chrono::steady_clock::now();
        retarget();
        engine.Tick(1.0 / 60.0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFigure(state, seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
    Log::SetEnabled(true);
}
BENCHMARK(crowd_step_150_ms)->Iterations(1200)->UseRealTime();

}  // namespace

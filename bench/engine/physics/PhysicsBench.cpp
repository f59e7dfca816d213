#include "bench/Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <vector>

namespace {

using namespace engine;

/// The yard as the lookout sees it: ground, four walls, and 150 people capsules standing in a
/// loose block (kinematic, moved by their agents in the game; still here).
void BuildCrowdYard(Scene& scene) {
    Object* ground = scene.CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(glm::vec3(120, 1, 60));
    const struct {
        glm::vec3 center, size;
    } walls[] = {{{0, 2, 30}, {120, 4, 0.5f}}, {{0, 2, -30}, {120, 4, 0.5f}},
                 {{60, 2, 0}, {0.5f, 4, 60}},  {{-60, 2, 0}, {0.5f, 4, 60}}};
    for (const auto& wall : walls) {
        Object* w = scene.CreateObject("Wall");
        w->GetTransform().SetPosition(wall.center);
        w->AddComponent<BoxCollider>(wall.size);
    }
    Object* crowd = scene.CreateObject("Crowd");
    for (int i = 0; i < 150; ++i) {
        Object* person = scene.CreateObject("Evacuee", crowd);
        // 15 columns by 10 rows, 1.1 m apart, every other row shifted: rays meet several people.
        const float x = -8.0f + static_cast<float>(i % 15) * 1.1f + static_cast<float>(i / 15 % 2) * 0.55f;
        const float z = -5.0f + static_cast<float>(i / 15) * 1.1f;
        person->GetTransform().SetPosition({x, 0, z});
        auto* capsule = person->AddComponent<CapsuleCollider>(0.3f, 1.8f, glm::vec3(0, 0.9f, 0));
        // Ray targets that touch nothing but falling bodies, as an application's people layer would.
        capsule->SetCollisionFilter({CollisionFilter::kFirstUserGroup, CollisionFilter::kDynamic});
        person->AddComponent<RigidBody>()->SetIsKinematic(true);
    }
}

/// One ray from the lookout's tower into the crowd per iteration, cycling through aim points
/// spread over the block: each passes the bounds of several capsules before it hits one.
void ray_through_crowd_us(benchmark::State& state) {
    Log::SetEnabled(false);
    Engine engine;
    engine.Scenes().Register("Bench", BuildCrowdYard);
    engine.Scenes().LoadScene("Bench");
    for (int i = 0; i < 5; ++i) engine.Tick(1.0 / 60.0);
    PhysicsWorld& world = PhysicsWorld::Of(*engine.Scenes().ActiveScene());
    const glm::vec3 tower{0, 14, -28};
    std::vector<glm::vec3> directions;
    for (int i = 0; i < 64; ++i) {
        const glm::vec3 aim{-8.0f + static_cast<float>(i % 16) * 1.05f, 0.6f + static_cast<float>(i % 5) * 0.25f,
                            0.0f + static_cast<float>(i / 16) * 1.6f};
        directions.push_back(aim - tower);
    }
    std::size_t next = 0;
    int hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        hits += world.Raycast(tower, directions[next], hit) ? 1 : 0;
        next = (next + 1) % directions.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["figure"] = MicrosecondsPerIteration(state);
    state.SetLabel("us");
    Log::SetEnabled(true);
}
BENCHMARK(ray_through_crowd_us)->MinTime(0.5);

}  // namespace

#pragma once

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavWorld.h"
#include "tests/support/SceneTest.h"

#include <string>

namespace testing_support {

/// A walled yard like the game's, smaller: 60 x 40 m of ground whose top is at y = 0, split along
/// z = 0 by a wall 0.5 m thick and 3 m high with a gate 4 m wide around x = 0.
class NavTest : public SceneTest {
protected:
    static constexpr float kWallThickness = 0.5f;
    static constexpr float kGateHalfWidth = 2.0f;

    engine::NavWorld& Nav() { return engine::NavWorld::Of(ActiveScene()); }

    engine::Object* AddSource(const char* name, engine::NavMeshSourceKind kind, const glm::vec3& center,
                              const glm::vec3& size) {
        engine::Object* object = Create(name);
        object->GetTransform().SetPosition(center);
        object->AddComponent<engine::NavMeshSource>(kind, size);
        return object;
    }

    void AddYard() {
        using engine::NavMeshSourceKind;
        AddSource("Ground", NavMeshSourceKind::Walkable, {0, -0.5f, 0}, {60, 1, 40});
        const float wallLength = 30.0f - kGateHalfWidth;
        AddSource("WallWest", NavMeshSourceKind::Obstacle, {-30.0f + wallLength * 0.5f, 1.5f, 0},
                  {wallLength, 3, kWallThickness});
        AddSource("WallEast", NavMeshSourceKind::Obstacle, {30.0f - wallLength * 0.5f, 1.5f, 0},
                  {wallLength, 3, kWallThickness});
    }

    /// True when (x, z) lies within the wall's footprint grown by `margin`.
    static bool InsideWall(const glm::vec3& p, float margin) {
        return std::abs(p.z) < kWallThickness * 0.5f + margin && std::abs(p.x) > kGateHalfWidth - margin &&
               std::abs(p.x) < 30.0f + margin;
    }

    engine::NavMeshAgent* AddAgent(std::string name, const glm::vec3& position) {
        engine::Object* person = Create(std::move(name));
        person->GetTransform().SetPosition(position);
        return person->AddComponent<engine::NavMeshAgent>();
    }

    static float Horizontal(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
};

}  // namespace testing_support

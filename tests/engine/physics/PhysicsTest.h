#pragma once

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/SceneTest.h"

#include <optional>
#include <string>

namespace testing_support {

/// A scene with a physics world; helpers build the usual pieces: a ground whose top is at y = 0,
/// people capsules standing on it.
class PhysicsTest : public SceneTest {
protected:
    engine::PhysicsWorld& World() { return engine::PhysicsWorld::Of(ActiveScene()); }

    engine::Object* AddGround(float size = 40.0f) {
        engine::Object* ground = Create("Ground");
        ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider>(glm::vec3(size, 1.0f, size));
        return ground;
    }

    /// A person-sized capsule whose feet are at `feet`.
    engine::Object* AddCapsule(std::string name, const glm::vec3& feet, float radius = 0.3f, float height = 1.8f) {
        engine::Object* person = Create(std::move(name));
        person->GetTransform().SetPosition(feet);
        person->AddComponent<engine::CapsuleCollider>(radius, height, glm::vec3(0.0f, height * 0.5f, 0.0f));
        return person;
    }

    std::optional<engine::RaycastHit> Ray(const glm::vec3& origin, const glm::vec3& direction,
                                          float maxDistance = engine::PhysicsWorld::kDefaultMaxDistance,
                                          std::uint32_t mask = engine::PhysicsWorld::kDefaultRaycastLayers,
                                          engine::QueryTriggers triggers = engine::QueryTriggers::Collide) {
        engine::RaycastHit hit;
        if (!World().Raycast(origin, direction, hit, maxDistance, mask, triggers)) return std::nullopt;
        return hit;
    }

    /// Name of what a ray hits, or "" for a miss: reads well in tables.
    std::string HitName(const glm::vec3& origin, const glm::vec3& direction,
                        std::uint32_t mask = engine::PhysicsWorld::kDefaultRaycastLayers) {
        auto hit = Ray(origin, direction, engine::PhysicsWorld::kDefaultMaxDistance, mask);
        return hit ? hit->object->Name() : std::string();
    }
};

}  // namespace testing_support

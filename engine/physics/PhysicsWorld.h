#pragma once

#include "engine/core/Scene.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/RaycastHit.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;

namespace engine {

class Collider;
class Object;
class RigidBody;

/// The Bullet world of one scene: created by the first collider or body that needs it (or by
/// Of), stepped once per fixed step after FixedUpdate, destroyed with the scene.
///
/// Rays test candidates nearest first with Bullet's GJK ray test and stop as soon as no further
/// candidate can beat the hit in hand (RayBounds.h).
///
/// Before each ray, colliders whose transform (or an ancestor's) changed since the last look are
/// moved in Bullet; checking an unmoved collider costs a few nanoseconds. Before each step, so
/// are bodies, and the colliders without a body too while a dynamic body is in the world (they
/// touch nothing else in a step).
/// After each step, dynamic bodies write their pose back to their object.
class PhysicsWorld final : public SceneService {
public:
    /// Objects on this layer are skipped by rays with the default mask.
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
    static constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
    /// Metres; rays are cut here when no length is given (well beyond a scene of a few hundred metres).
    static constexpr float kDefaultMaxDistance = 1000.0f;

    /// The scene's world, created on first use.
    static PhysicsWorld& Of(Scene& scene);
    /// The scene's world if it has one.
    static PhysicsWorld* Find(const Scene& scene) { return scene.GetService<PhysicsWorld>(); }

    explicit PhysicsWorld(Scene& scene);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    void FixedStep(double seconds) override;

    /// Metres per second squared; (0, -9.81, 0) unless set.
    glm::vec3 Gravity() const { return m_Gravity; }
    void SetGravity(const glm::vec3& gravity);

    /// The closest collider along the ray from `origin` in `direction` (need not be unit length)
    /// within `maxDistance` metres whose object's layer is in `layerMask`.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = kDefaultMaxDistance, std::uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::Collide);

    /// Moves every collider whose transform changed; Raycast does it on its own, FixedStep for what
    /// the step needs.
    void SyncTransforms();

    std::size_t ColliderCount() const { return m_Colliders.size(); }
    std::size_t BodyCount() const { return m_Bodies.size(); }
    Scene& GetScene() const { return m_Scene; }

    /// Used inside Raycast only (named here for the broadphase walker in the source file): a
    /// collider whose bounds the ray crosses, and the distance before which it cannot touch it.
    struct RayCandidate {
        float bound;
        btCollisionObject* object;
    };

private:
    friend class Collider;
    friend class RigidBody;
    struct Bullet;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    /// Decides, for one object, which collider is its body's shape and what is in Bullet; called
    /// whenever a collider or body of that object enters or leaves the world.
    void Rebind(Object& object);
    void AddToBullet(Collider& collider);
    void RemoveFromBullet(Collider& collider);
    /// After a collider moved outside a step: rays and the broadphase see it at once.
    void UpdateBounds(btCollisionObject& object);
    /// Colliders and bodies whose object moved to another scene go to that scene's world.
    void HandOverMovedComponents();

    Scene& m_Scene;
    std::unique_ptr<Bullet> m_Bullet;
    glm::vec3 m_Gravity{0.0f, -9.81f, 0.0f};
    // Enabled colliders and bodies of this world. Entries are added in OnEnable and removed in
    // OnDisable, which the lifecycle always sends before it frees a component.
    std::vector<Collider*> m_Colliders;
    std::vector<RigidBody*> m_Bodies;
    std::vector<RayCandidate> m_RayCandidates;  // reused by every ray: no allocation once warm
};

}  // namespace engine

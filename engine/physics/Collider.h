#pragma once

#include "engine/core/Component.h"
#include "engine/physics/CollisionFilter.h"
#include "engine/physics/TransformWatch.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>

class btCollisionObject;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class RigidBody;

/// A shape that follows its object's world transform in its scene's PhysicsWorld. Without a
/// RigidBody on the object it is a static collider (the ground, a wall, a person moved by its
/// agent): moving its object moves it. With an enabled RigidBody on the same object, the first
/// collider of that object becomes the body's shape.
///
/// Sizes are in the object's local units and follow the object's lossy scale; the centre is an
/// offset in the object's local space. Enabled with the component, like any component; a
/// disabled collider or one on an inactive object is not in the world.
class Collider : public Component {
public:
    ~Collider() override;

    const glm::vec3& Center() const { return m_Center; }
    void SetCenter(const glm::vec3& center);
    /// A trigger is reported by rays (unless they ignore triggers) but never pushes bodies.
    bool IsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool isTrigger);

    /// The filter in use: the explicit one, else the automatic one of the collider's current kind.
    CollisionFilter Filter() const;
    void SetCollisionFilter(const CollisionFilter& filter);
    void UseAutomaticCollisionFilter();
    bool HasExplicitFilter() const { return m_Filter.has_value(); }

    /// The enabled body this collider is the shape of, or nullptr (valid for the current call).
    RigidBody* AttachedRigidBody() const { return m_Body; }
    /// True while the collider is part of a physics world.
    bool InWorld() const { return m_InWorld != nullptr; }

protected:
    Collider();

    /// Builds the Bullet shape for the collider's current size at `scale` (the object's lossy scale).
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;
    /// Subclasses call this when their size changed.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class RigidBody;

    /// Pushes the object's pose (and a changed scale) to Bullet when the transform moved.
    void SyncIfMoved();
    /// Leaves Bullet and enters again with the current flags and filter (and a new shape).
    void ReenterWorld(bool newShape);
    glm::vec3 ScaledCenter() const;
    btCollisionShape* Shape() const { return m_Shape.get(); }

    glm::vec3 m_Center{0.0f};
    bool m_IsTrigger = false;
    std::optional<CollisionFilter> m_Filter;

    std::unique_ptr<btCollisionShape> m_Shape;
    glm::vec3 m_ShapeScale{1.0f};
    /// The collider's own Bullet object, used while it is not a body's shape.
    std::unique_ptr<btCollisionObject> m_Static;
    TransformWatch m_Watch;

    // Set while registered (enabled); the world unregisters every collider before it goes.
    PhysicsWorld* m_World = nullptr;
    RigidBody* m_Body = nullptr;
    btCollisionObject* m_InWorld = nullptr;
    std::size_t m_WorldIndex = 0;
};

}  // namespace engine

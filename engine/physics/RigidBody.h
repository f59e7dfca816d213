#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <memory>

class btRigidBody;

namespace engine {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    /// Newtons, applied over the next physics step.
    Force,
    /// Newton-seconds, applied at once.
    Impulse,
};

/// Makes its object's first collider a simulated body. A kinematic body follows its object's
/// transform (it pushes dynamic bodies but nothing pushes it); a dynamic body is moved by the
/// simulation, which writes its pose back to the object's transform after each physics step.
/// Either kind can be switched to the other at any time (a walking person turns into a falling
/// one). A body needs a collider on its own object; without one it waits for one.
class RigidBody final : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    /// Kilograms; at least 1 g.
    float Mass() const { return m_Mass; }
    void SetMass(float kilograms);
    bool IsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool isKinematic);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool useGravity);
    /// Linear and angular damping, fractions of velocity lost per second (0..1).
    float Drag() const { return m_Drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return m_AngularDrag; }
    void SetAngularDrag(float drag);

    /// Metres per second, world space. For a kinematic body, what its transform's motion implies
    /// over the last step.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    /// Radians per second about world axes.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    /// World space, through the centre of mass; no effect on kinematic bodies.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

    /// True when Bullet put the body to sleep (it rests); kinematic bodies never sleep.
    bool IsSleeping() const;
    void WakeUp();

    /// The collider that is this body's shape (valid for the current call), or nullptr.
    Collider* AttachedCollider() const { return m_Collider; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    /// Moves the object to the simulated pose (dynamic bodies, after each step).
    void WriteBack();
    /// Puts the body's mass, flags and gravity in line with the settings while out of the world.
    void ApplyKind();
    void ApplyGravity();
    bool Dynamic() const { return !m_IsKinematic; }

    float m_Mass = 1.0f;
    bool m_IsKinematic = false;
    bool m_UseGravity = true;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    // Kept while the body is not in a world, applied when it enters.
    glm::vec3 m_PendingVelocity{0.0f};
    glm::vec3 m_PendingAngularVelocity{0.0f};

    std::unique_ptr<btRigidBody> m_Body;
    // Set while registered (enabled); the world clears both before it goes.
    PhysicsWorld* m_World = nullptr;
    Collider* m_Collider = nullptr;
    std::size_t m_WorldIndex = 0;
};

}  // namespace engine

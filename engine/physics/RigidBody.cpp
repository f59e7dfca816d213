/*
 * Keeps a body's settings and passes them on to Bullet. Setters store the value first, so one made
 * while the body is out of the world is not lost; ApplyKind later puts mass, damping and the
 * gravity flag on the body together. Velocities set out of the world, or on a kinematic body, wait
 * in the pending fields. WriteBack carries a dynamic body's simulated pose to its object's
 * transform.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Object.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace engine {

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

void RigidBody::OnEnable() { PhysicsWorld::Of(GetScene()).Register(*this); }

void RigidBody::OnDisable() {
    if (m_World) m_World->Unregister(*this);
}

namespace {

// The Bullet body can exist while its collider is out of the world, so the pointer alone is not
// enough.
bool InBullet(const std::unique_ptr<btRigidBody>& body, const Collider* collider) {
    return body && collider && collider->InWorld();
}

}  // namespace

void RigidBody::SetMass(float kilograms) {
    // Bullet treats mass 0 as a static body, so 0 or a negative value is raised to 0.001 kg.
    m_Mass = std::max(kilograms, 1e-3f);
    // A kinematic body has mass 0 in Bullet; the new mass waits in m_Mass until ApplyKind makes
    // the body dynamic.
    if (!InBullet(m_Body, m_Collider) || m_IsKinematic) return;
    btVector3 inertia(0, 0, 0);
    m_Body->getCollisionShape()->calculateLocalInertia(m_Mass, inertia);
    m_Body->setMassProps(m_Mass, inertia);
    m_Body->updateInertiaTensor();
    ApplyGravity();  // Bullet keeps gravity as a force, which scales with the mass
}

void RigidBody::SetIsKinematic(bool isKinematic) {
    if (m_IsKinematic == isKinematic) return;
    m_IsKinematic = isKinematic;
    // Flipping flags on a body that stays in the world leaves it hovering: the world keeps it in
    // the wrong lists. Take it out, change its kind, put it back, wake it.
    if (m_Collider && m_World) m_Collider->ReenterWorld(false);
}

void RigidBody::SetUseGravity(bool useGravity) {
    m_UseGravity = useGravity;
    if (InBullet(m_Body, m_Collider)) {
        ApplyGravity();
        // Bullet applies no gravity to a sleeping body, so one at rest would ignore the change.
        m_Body->activate(true);
    }
}

void RigidBody::SetDrag(float drag) {
    m_Drag = std::clamp(drag, 0.0f, 1.0f);
    // setDamping takes both values, so the angular one is passed again unchanged. A drag of 0.05
    // leaves 95% of the velocity after one second.
    if (m_Body) m_Body->setDamping(m_Drag, m_AngularDrag);
}

void RigidBody::SetAngularDrag(float drag) {
    m_AngularDrag = std::clamp(drag, 0.0f, 1.0f);
    if (m_Body) m_Body->setDamping(m_Drag, m_AngularDrag);
}

glm::vec3 RigidBody::Velocity() const {
    return InBullet(m_Body, m_Collider) ? FromBullet(m_Body->getLinearVelocity()) : m_PendingVelocity;
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    if (InBullet(m_Body, m_Collider) && Dynamic()) {
        m_Body->setLinearVelocity(ToBullet(velocity));
        m_Body->activate(true);
    } else {
        m_PendingVelocity = velocity;
    }
}

glm::vec3 RigidBody::AngularVelocity() const {
    return InBullet(m_Body, m_Collider) ? FromBullet(m_Body->getAngularVelocity()) : m_PendingAngularVelocity;
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
    if (InBullet(m_Body, m_Collider) && Dynamic()) {
        m_Body->setAngularVelocity(ToBullet(velocity));
        m_Body->activate(true);
    } else {
        m_PendingAngularVelocity = velocity;
    }
}

void RigidBody::AddForce(const glm::vec3& force, ForceMode mode) {
    // Unlike a velocity, a force given out of the world is dropped, not kept for later.
    if (!InBullet(m_Body, m_Collider) || !Dynamic()) return;
    if (mode == ForceMode::Impulse) {
        m_Body->applyCentralImpulse(ToBullet(force));
    } else {
        m_Body->applyCentralForce(ToBullet(force));  // Bullet clears forces after each step
    }
    m_Body->activate(true);
}

bool RigidBody::IsSleeping() const {
    return InBullet(m_Body, m_Collider) && Dynamic() && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
    if (InBullet(m_Body, m_Collider)) m_Body->activate(true);
}

// Needs m_Body with its shape set. Either kind starts with zero velocity and no leftover force.
void RigidBody::ApplyKind() {
    btRigidBody& body = *m_Body;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.clearForces();
    if (m_IsKinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0.0f, btVector3(0, 0, 0));  // also marks it static-or-kinematic
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(m_Mass, inertia);
        body.setMassProps(m_Mass, inertia);
        body.updateInertiaTensor();
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        // setActivationState would leave a DISABLE_DEACTIVATION state in place; forcing replaces
        // it.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
    }
    body.setDamping(m_Drag, m_AngularDrag);
    // The flag is enough here: Bullet gives a dynamic body the world's gravity on adding it,
    // unless this flag is set.
    if (m_UseGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }
}

void RigidBody::ApplyGravity() {
    if (!m_Body || !m_World) return;
    if (m_UseGravity) {
        m_Body->setFlags(m_Body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(ToBullet(m_World->Gravity()));
    } else {
        m_Body->setFlags(m_Body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
}

void RigidBody::WriteBack() {
    // A sleeping body has not moved, so its transform is left alone.
    if (!m_Body || !m_Collider || !m_Collider->InWorld() || m_IsKinematic || !m_Body->isActive()) return;
    const btTransform& pose = m_Body->getWorldTransform();
    const glm::quat rotation = FromBullet(pose.getRotation());
    // Bullet's origin is the collider's centre, not the object's. With a centre of (0, 1, 0), a
    // body at (0, 5, 0) turned 90 degrees about x has the offset (0, 0, 1), so the object goes to
    // (0, 5, -1).
    const glm::vec3 position = FromBullet(pose.getOrigin()) - rotation * m_Collider->ScaledCenter();
    Transform& transform = GetTransform();
    transform.SetPositionAndRotation(position, rotation);
    // Our own write is not a move for the next sync.
    m_Collider->m_Watch.Capture(transform);
}

}  // namespace engine

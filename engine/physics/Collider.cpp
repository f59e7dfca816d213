#include "engine/physics/Collider.h"

#include "engine/core/Object.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

Collider::Collider() = default;
Collider::~Collider() = default;

void Collider::OnEnable() { PhysicsWorld::Of(GetScene()).Register(*this); }

void Collider::OnDisable() {
    if (m_World) m_World->Unregister(*this);
}

void Collider::SetCenter(const glm::vec3& center) {
    m_Center = center;
    m_Watch.Invalidate();  // the next sync (before any step or ray) moves the shape
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (m_IsTrigger == isTrigger) return;
    m_IsTrigger = isTrigger;
    ReenterWorld(false);
}

CollisionFilter Collider::Filter() const {
    if (m_Filter) return *m_Filter;
    if (m_Body && !m_Body->IsKinematic()) return {CollisionFilter::kDynamic, CollisionFilter::kEverything};
    return {CollisionFilter::kScenery, CollisionFilter::kEverything ^ CollisionFilter::kScenery};
}

void Collider::SetCollisionFilter(const CollisionFilter& filter) {
    if (m_Filter == filter) return;
    m_Filter = filter;
    ReenterWorld(false);
}

void Collider::UseAutomaticCollisionFilter() {
    if (!m_Filter) return;
    m_Filter.reset();
    ReenterWorld(false);
}

void Collider::ShapeChanged() { ReenterWorld(true); }

void Collider::ReenterWorld(bool newShape) {
    // Filters and flags are set when an object enters Bullet, and a new shape must not be swapped
    // under cached contacts: leave and come back. Out of the world, the next entry picks it all up.
    if (!m_InWorld) {
        if (newShape) m_Shape.reset();
        return;
    }
    m_World->RemoveFromBullet(*this);
    if (newShape) m_Shape.reset();  // only now that Bullet no longer refers to it
    m_World->AddToBullet(*this);
}

glm::vec3 Collider::ScaledCenter() const { return m_Center * m_ShapeScale; }

void Collider::SyncIfMoved() {
    if (!m_InWorld || !m_Watch.Update(GetTransform())) return;
    const Transform& transform = GetTransform();
    if (transform.LossyScale() != m_ShapeScale) {
        ReenterWorld(true);
        return;
    }
    const btTransform pose = ShapePose(transform.Position(), transform.Rotation(), ScaledCenter());
    m_InWorld->setWorldTransform(pose);
    if (m_Body && !m_Body->IsKinematic()) {
        // Game code moved a dynamic body: it jumps there and wakes up.
        m_InWorld->setInterpolationWorldTransform(pose);
        m_InWorld->activate(true);
    } else if (!m_Body) {
        m_InWorld->setInterpolationWorldTransform(pose);
    }
    // A kinematic body keeps its previous pose as the interpolation pose: Bullet derives its
    // velocity from the two at the next step.
    m_World->UpdateBounds(*m_InWorld);
}

}  // namespace engine

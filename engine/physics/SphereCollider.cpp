/*
 * Keeps a sphere's radius free of a sign and builds the Bullet sphere from it at a given scale.
 */
#include "engine/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace engine {

SphereCollider::SphereCollider(float radius, const glm::vec3& center) : m_Radius(std::abs(radius)) { SetCenter(center); }

void SphereCollider::SetRadius(float radius) {
    m_Radius = std::abs(radius);
    ShapeChanged();
}

float SphereCollider::ScaledRadius(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    // Radius 0.5 at scale (1, -3, 2) gives 1.5; a zero radius or scale still gives 0.0001.
    return std::max(m_Radius * std::max({s.x, s.y, s.z}), 1e-4f);
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const glm::vec3& scale) const {
    return std::make_unique<btSphereShape>(ScaledRadius(scale));
}

}  // namespace engine

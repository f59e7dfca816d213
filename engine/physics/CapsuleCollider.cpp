/*
 * Keeps a capsule's size as absolute values and builds its Bullet shape on demand; both size
 * setters end in ShapeChanged, which drops the old shape so the new size takes effect.
 */
#include "engine/physics/CapsuleCollider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>

namespace engine {

CapsuleCollider::CapsuleCollider(float radius, float height, const glm::vec3& center)
    : m_Radius(std::abs(radius)), m_Height(std::abs(height)) {
    SetCenter(center);
}

void CapsuleCollider::SetRadius(float radius) {
    m_Radius = std::abs(radius);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    m_Height = std::abs(height);
    ShapeChanged();
}

glm::vec2 CapsuleCollider::ScaledSize(const glm::vec3& scale) const {
    const glm::vec3 s = glm::abs(scale);
    const float radius = std::max(m_Radius * std::max(s.x, s.z), 1e-4f);
    const float height = m_Height * s.y;
    // A height below the diameter clamps to a sphere: radius 0.5 and height 0.8 give 0.4 - 0.5, so
    // 0.
    return {radius, std::max(height * 0.5f - radius, 0.0f)};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const glm::vec3& scale) const {
    const glm::vec2 size = ScaledSize(scale);
    // Bullet's height is the distance between the two cap centres.
    return std::make_unique<btCapsuleShape>(size.x, 2.0f * size.y);
}

}  // namespace engine

#include "engine/physics/BoxCollider.h"

#include "engine/physics/BulletConvert.h"
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <algorithm>

namespace engine {

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center) : m_Size(glm::abs(size)) { SetCenter(center); }

void BoxCollider::SetSize(const glm::vec3& size) {
    m_Size = glm::abs(size);
    ShapeChanged();
}

glm::vec3 BoxCollider::HalfExtents(const glm::vec3& scale) const {
    return glm::max(m_Size * glm::abs(scale) * 0.5f, glm::vec3(1e-4f));
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
    const glm::vec3 half = HalfExtents(scale);
    auto shape = std::make_unique<btBoxShape>(ToBullet(half));
    // Bullet keeps the margin inside the box; thin boxes (wall panels, signs) need a thinner one.
    const float thinnest = std::min({half.x, half.y, half.z});
    shape->setMargin(std::min(0.04f, thinnest * 0.5f));
    return shape;
}

}  // namespace engine

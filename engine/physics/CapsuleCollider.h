#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A capsule along the object's local Y axis: `height` is the whole length, caps included, and
/// is never less than the diameter. The radius scales with the larger of the X and Z scales, the
/// height with the Y scale.
class CapsuleCollider final : public Collider {
public:
    explicit CapsuleCollider(float radius = 0.5f, float height = 2.0f, const glm::vec3& center = glm::vec3(0.0f));

    float Radius() const { return m_Radius; }
    void SetRadius(float radius);
    float Height() const { return m_Height; }
    void SetHeight(float height);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    /// Radius and half the distance between the cap centres, at `scale`.
    glm::vec2 ScaledSize(const glm::vec3& scale) const;
    float m_Radius;
    float m_Height;
};

}  // namespace engine

#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// A sphere of `radius` metres, scaled by the largest axis of the object's scale.
class SphereCollider final : public Collider {
public:
    explicit SphereCollider(float radius = 0.5f, const glm::vec3& center = glm::vec3(0.0f));

    float Radius() const { return m_Radius; }
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    float ScaledRadius(const glm::vec3& scale) const;
    float m_Radius;
};

}  // namespace engine

#pragma once

#include "engine/physics/Collider.h"

namespace engine {

/// An oriented box: `size` is the full edge length along the object's local axes, in metres.
class BoxCollider final : public Collider {
public:
    explicit BoxCollider(const glm::vec3& size = glm::vec3(1.0f), const glm::vec3& center = glm::vec3(0.0f));

    const glm::vec3& Size() const { return m_Size; }
    void SetSize(const glm::vec3& size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    glm::vec3 HalfExtents(const glm::vec3& scale) const;
    glm::vec3 m_Size;
};

}  // namespace engine

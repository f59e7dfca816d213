/*
 * Finds the main camera and converts between world space and the pixels of a camera's image. Both
 * matrices are built afresh on each call from the object's transform and the camera's fields;
 * WorldToScreenPoint multiplies by them, while ScreenPointToRay goes back by trigonometry, without
 * a matrix inverse. Pixels count down from the top, so both flip y.
 */
#include "engine/render/Camera.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

Camera* Camera::Main() {
    Camera* best = nullptr;
    // The strict comparison keeps the first camera found when depths are equal.
    for (Camera* c : All())
        if (c->GetObject().CompareTag(kMainCameraTag) && (!best || c->m_Depth < best->m_Depth)) best = c;
    return best;
}

void Camera::SetFieldOfView(float degrees) { m_FieldOfView = std::clamp(degrees, 0.01f, 179.0f); }

glm::mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's rotation and translation; its scale never squashes the view.
    const Transform& t = GetTransform();
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.Rotation()));
    return glm::translate(rotation, -t.Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(m_FieldOfView), Aspect(), m_Near, m_Far);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    const float w = std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    const glm::vec2 size(m_PixelSize);
    return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, view.z};
}

ViewRay Camera::ScreenPointToRay(const glm::vec2& pixel) const {
    const glm::vec2 size(m_PixelSize);
    const glm::vec2 ndc(pixel.x / size.x * 2.0f - 1.0f, 1.0f - pixel.y / size.y * 2.0f);
    const float tanHalf = std::tan(glm::radians(m_FieldOfView) * 0.5f);
    // At 90 degrees tanHalf is 1, so the top centre pixel gives (0, 1, 1).
    const glm::vec3 local(ndc.x * tanHalf * Aspect(), ndc.y * tanHalf, 1.0f);
    const Transform& t = GetTransform();
    return {t.Position(), glm::normalize(t.Rotation() * local)};
}

}  // namespace engine

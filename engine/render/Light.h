#pragma once

#include "engine/core/Tween.h"

#include "engine/core/Component.h"
#include "engine/render/ComponentRegistry.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

enum class LightType { Directional, Point, Spot };

/// A light shining along its object's +Z (directional and spot). Unshadowed. Every property may
/// change every frame (tweens drive intensities); the renderer reads them when it draws. Up to
/// 16 lights light a camera's frame; beyond that the faintest at the camera are left out.
class Light final : public Component {
public:
    ~Light() override { ComponentRegistry<Light>::Remove(m_Slot); }

    static const std::vector<Light*>& All() { return ComponentRegistry<Light>::Members(); }

    LightType Type() const { return m_Type; }
    void SetType(LightType type) { m_Type = type; }
    /// Linear RGB.
    const glm::vec3& Color() const { return m_Color; }
    void SetColor(const glm::vec3& color) { m_Color = color; }
    float Intensity() const { return m_Intensity; }
    void SetIntensity(float intensity) { m_Intensity = intensity < 0.0f ? 0.0f : intensity; }
    /// Metres; point and spot lights fade to nothing there. Between, the light falls off as
    /// (1 - (d/range)^4)^2 / (1 + 25 (d/range)^2), the curve night scenes are tuned for.
    /// Tweens the intensity to `to` over `seconds`; dies with the light's object.
    Tweener TweenIntensity(float to, float seconds);

    float Range() const { return m_Range; }
    void SetRange(float metres) { m_Range = metres > 0.01f ? metres : 0.01f; }
    /// Full cone angle in degrees (1..179).
    float SpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float degrees);
    /// Full angle of the fully lit core, in degrees; at most SpotAngle.
    float InnerSpotAngle() const { return m_InnerSpotAngle < m_SpotAngle ? m_InnerSpotAngle : m_SpotAngle; }
    void SetInnerSpotAngle(float degrees) { m_InnerSpotAngle = degrees < 0.0f ? 0.0f : degrees; }

    std::size_t& RegistrySlot() { return m_Slot; }

protected:
    void OnEnable() override { ComponentRegistry<Light>::Add(this, m_Slot); }
    void OnDisable() override { ComponentRegistry<Light>::Remove(m_Slot); }

private:
    LightType m_Type = LightType::Point;
    glm::vec3 m_Color{1.0f};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_InnerSpotAngle = 21.8f;
    std::size_t m_Slot = ComponentRegistry<Light>::kNone;
};

}  // namespace engine

#pragma once

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/support/SceneTest.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

/// A scene test with an offscreen renderer (small frames unless a test asks for more) and
/// helpers to place a camera and primitives and to read back what was drawn.
class RenderTest : public SceneTest {
protected:
    static constexpr glm::ivec2 kSmall{256, 144};

    void SetUp() override;
    void TearDown() override;

    /// Replaces the render system (a different size or backend).
    void StartRenderer(glm::ivec2 size = kSmall, engine::VideoBackend backend = engine::VideoBackend::Auto);
    engine::RenderSystem& Render() { return *m_Render; }
    engine::Renderer& GpuRenderer() { return *m_Render->GetRenderer(); }
    const engine::FrameStats& Stats() { return m_Render->Stats(); }

    /// A camera at `position` looking at `target`, tagged MainCamera, clearing to black.
    engine::Camera* AddCamera(const glm::vec3& position, const glm::vec3& target, float fieldOfView = 60.0f);
    /// A primitive with its own lit material of `color`.
    engine::MeshRenderer* AddShape(engine::PrimitiveType type, const glm::vec3& position, const glm::vec4& color,
                                   const glm::vec3& scale = glm::vec3(1.0f), engine::Object* parent = nullptr);
    /// Unlit, so the colour on screen is the colour set (no lights needed).
    engine::MeshRenderer* AddFlatShape(engine::PrimitiveType type, const glm::vec3& position, const glm::vec4& color,
                                       const glm::vec3& scale = glm::vec3(1.0f));
    engine::Light* AddLight(engine::LightType type, const glm::vec3& position, const glm::vec3& target, float intensity,
                            float range = 20.0f);
    engine::RenderSettings& Environment() { return engine::RenderSettings::Of(ActiveScene()); }

    /// Ground, boxes and capsules under two spot lights in fog, and the night sky (its twinkling
    /// stars only when asked for, since they change from frame to frame): most of what a camera
    /// draws.
    void BuildNightScene(bool stars = true) {
        engine::Camera* camera = AddCamera({0.0f, 3.0f, -9.0f}, {0.0f, 0.8f, 2.0f}, 55.0f);
        camera->SetClearFlags(engine::CameraClear::Skybox);
        AddShape(engine::PrimitiveType::Plane, {0, 0, 0}, {0.35f, 0.33f, 0.3f, 1.0f}, glm::vec3(4.0f));
        const glm::vec4 colours[] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.9f, 0.8f, 0.3f, 1}};
        for (int i = 0; i < 3; ++i) {
            const float x = -3.0f + 3.0f * static_cast<float>(i);
            AddShape(engine::PrimitiveType::Box, {x, 0.5f, 2.0f}, colours[i]);
            AddShape(engine::PrimitiveType::Capsule, {x + 1.0f, 1.0f, 4.0f}, colours[(i + 1) % 3]);
        }
        AddLight(engine::LightType::Spot, {-3, 6, -2}, {-2, 0, 3}, 6.0f, 25.0f)->SetSpotAngle(50.0f);
        AddLight(engine::LightType::Spot, {4, 6, -1}, {2, 0, 4}, 6.0f, 25.0f)->SetSpotAngle(40.0f);
        Environment().fog.mode = engine::FogMode::Exponential;
        Environment().fog.density = 0.03f;
        if (!stars) Environment().sky.starCount = 0;
    }

    /// Renders one frame and reads it back.
    void RenderFrame();
    /// RGBA of the last frame read back; (0, 0) is the top left.
    glm::u8vec4 Pixel(int x, int y) const;
    glm::u8vec4 PixelAt(glm::vec2 fraction) const;
    /// Mean of (r + g + b) / 3 over a rectangle given as fractions of the frame.
    float Brightness(glm::vec2 from, glm::vec2 to) const;
    int CountPixels(bool (*predicate)(glm::u8vec4)) const;
    glm::ivec2 FrameSize() const { return m_FrameSize; }
    const std::vector<std::uint8_t>& FramePixels() const { return m_Frame; }

    std::unique_ptr<engine::RenderSystem> m_Render;
    std::vector<std::uint8_t> m_Frame;
    glm::ivec2 m_FrameSize{0};
};

}  // namespace testing_support

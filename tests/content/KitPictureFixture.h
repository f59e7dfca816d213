#pragma once

#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/content/KitTest.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace testing_support {

/// Figures of the kit rendered offscreen on the kit pictures' stage: the yard's ground under its
/// night, seen by one camera.
class KitPictureFixture : public KitTest {
public:
    /// RGBA8 pixels, rows top first.
    struct Frame {
        glm::ivec2 size{0};
        std::vector<std::uint8_t> rgba;

        glm::u8vec4 At(int x, int y) const {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4;
            return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
        }
        /// Sum of the r, g and b differences (0..765).
        static int Difference(glm::u8vec4 a, glm::u8vec4 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }
    };

protected:
    void TearDown() override {
        // Scene objects first, while the context that uploaded their meshes is still there.
        m_Engine->Scenes().UnloadAll();
        m_Render.reset();
        KitTest::TearDown();
    }

    /// An offscreen renderer of `size` pixels, in place of the one before.
    void StartRenderer(glm::ivec2 size) {
        m_Render.reset();
        engine::SurfaceOptions options;
        options.size = size;
        options.vsync = false;
        m_Render = std::make_unique<engine::RenderSystem>(GetEngine(), options);
        ASSERT_TRUE(m_Render->HasGpu()) << "no offscreen GL context";
    }

    /// The kit pictures' night: bare ground, the yard's two floodlights from behind the camera and a
    /// faint moon, no ambient light, the night's fog. Returns the lights, for a test that switches
    /// to another light.
    std::vector<engine::Object*> BuildNight() {
        std::vector<engine::Object*> lights;
        engine::Object* ground = Create("Ground");
        auto* renderer = ground->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(engine::Primitives::Plane({60.0f, 120.0f}));
        renderer->GetMaterial().SetColor("_BaseColor", {0.30f, 0.29f, 0.27f, 1.0f});
        for (float x : {-9.0f, 9.0f}) {
            engine::Object* o = Create("Floodlight");
            o->GetTransform().SetPosition({x, 9.0f, -7.0f});
            o->GetTransform().LookAt({x * 0.55f, 0.0f, 0.5f});
            auto* light = o->AddComponent<engine::Light>();
            light->SetType(engine::LightType::Spot);
            light->SetColor({1.0f, 0.88f, 0.68f});
            light->SetIntensity(2.2f);
            light->SetRange(32.0f);
            light->SetSpotAngle(90.0f);
            light->SetInnerSpotAngle(55.0f);
            lights.push_back(o);
        }
        engine::Object* moon = Create("Moon");
        moon->GetTransform().SetEulerAngles({40.0f, 30.0f, 0.0f});
        auto* moonLight = moon->AddComponent<engine::Light>();
        moonLight->SetType(engine::LightType::Directional);
        moonLight->SetColor({0.55f, 0.62f, 0.85f});
        moonLight->SetIntensity(0.10f);
        lights.push_back(moon);
        engine::RenderSettings& env = engine::RenderSettings::Of(ActiveScene());
        env.ambient = {};
        env.fog.mode = engine::FogMode::Exponential;
        env.fog.density = 0.006f;
        return lights;
    }

    /// The main camera at `position` looking at `target`; `fieldOfView` in degrees, vertical.
    engine::Camera* PlaceCamera(const glm::vec3& position, const glm::vec3& target, float fieldOfView) {
        engine::Object* o = Create("Camera");
        o->SetTag(engine::Camera::kMainCameraTag);
        o->GetTransform().SetPosition(position);
        o->GetTransform().LookAt(target);
        auto* camera = o->AddComponent<engine::Camera>();
        camera->SetFieldOfView(fieldOfView);
        camera->SetClearFlags(engine::CameraClear::Skybox);
        return camera;
    }

    /// The picture after `frames` more steps.
    Frame Render(int frames = 1) {
        for (int i = 0; i < frames; ++i) Step();
        Frame frame;
        EXPECT_TRUE(m_Render->GetRenderer()->ReadPixels(frame.rgba, frame.size));
        return frame;
    }

    std::unique_ptr<engine::RenderSystem> m_Render;
};

}  // namespace testing_support

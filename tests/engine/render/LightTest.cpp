#include "tests/engine/render/RenderTest.h"

namespace testing_support {
namespace {

class LightTest : public RenderTest {
protected:
    /// A grey floor seen from straight above, filling the frame.
    void FloorFromAbove() {
        engine::Camera* camera = AddCamera({0, 20, 0}, {0, 0, 0.001f}, 60.0f);
        camera->GetTransform().SetEulerAngles({90, 0, 0});
        Environment().ambient.sky = glm::vec3(0.0f);
        Environment().ambient.ground = glm::vec3(0.0f);
        AddShape(engine::PrimitiveType::Plane, {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1.0f}, glm::vec3(6.0f));
    }
    /// Brightness of the floor around a world point.
    float Around(const glm::vec3& world) {
        const glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        const glm::vec2 f(s.x / static_cast<float>(FrameSize().x), s.y / static_cast<float>(FrameSize().y));
        return Brightness(f - glm::vec2(0.01f), f + glm::vec2(0.01f));
    }
};

TEST_F(LightTest, EightPointLightsEachLightTheirOwnPatch) {
    FloorFromAbove();
    std::vector<glm::vec3> spots;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 p(static_cast<float>(i % 4) * 7.0f - 10.5f, 1.5f, i < 4 ? -4.0f : 4.0f);
        spots.push_back({p.x, 0.0f, p.z});
        engine::Light* light = AddLight(engine::LightType::Point, p, p, 3.0f, 3.0f);
        light->SetColor({1.0f, 0.9f, 0.8f});
    }
    RenderFrame();
    EXPECT_EQ(Stats().lights, 8);
    for (std::size_t i = 0; i < spots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(Around(spots[i]), 40.0f);
    }
    // Between the patches, beyond every light's range, the floor stays dark.
    EXPECT_LT(Around({-7.0f, 0.0f, 0.0f}), 2.0f);
    EXPECT_LT(Around({7.0f, 0.0f, 0.0f}), 2.0f);
}

TEST_F(LightTest, IntensitySetEachFrameChangesTheNextImage) {
    FloorFromAbove();
    engine::Light* light = AddLight(engine::LightType::Point, {0, 2, 0}, {0, 2, 0}, 0.0f, 8.0f);
    float previous = -1.0f;
    for (float intensity : {0.0f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(intensity);
        light->SetIntensity(intensity);
        RenderFrame();
        const float now = Around({0, 0, 0});
        EXPECT_GT(now, previous + (intensity > 0.0f ? 5.0f : -1.0f));
        previous = now;
    }
    light->SetIntensity(0.0f);
    RenderFrame();
    EXPECT_LT(Around({0, 0, 0}), 1.0f);
}

TEST_F(LightTest, ASpotLightsInsideItsConeOnly) {
    FloorFromAbove();
    engine::Light* spot = AddLight(engine::LightType::Spot, {0, 6, 0}, {0, 0, 0}, 4.0f, 20.0f);
    spot->SetSpotAngle(40.0f);  // a pool of about 2.2 m radius
    RenderFrame();
    EXPECT_GT(Around({0, 0, 0}), 60.0f);
    EXPECT_GT(Around({1.5f, 0, 0}), 30.0f);
    EXPECT_LT(Around({3.5f, 0, 0}), 1.0f);
    EXPECT_LT(Around({0, 0, -3.5f}), 1.0f);
    // Pointing it elsewhere moves the pool.
    spot->GetTransform().LookAt({6, 0, 0});
    RenderFrame();
    EXPECT_LT(Around({0, 0, 0}), 1.0f);
    EXPECT_GT(Around({6, 0, 0}), 10.0f);
}

TEST_F(LightTest, ADirectionalLightLightsFacesTurnedTowardsIt) {
    AddCamera({0, 3, -3}, {0, 0, 0});
    Environment().ambient.sky = glm::vec3(0.0f);
    Environment().ambient.ground = glm::vec3(0.0f);
    AddShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(2.0f));
    // Straight down: the top face is lit, the front face facing the camera is not.
    AddLight(engine::LightType::Directional, {0, 5, 0}, {0, 0, 0}, 1.0f);
    RenderFrame();
    const glm::vec3 top = engine::Camera::Main()->WorldToScreenPoint({0, 1, 0});
    const glm::vec3 front = engine::Camera::Main()->WorldToScreenPoint({0, 0, -1});
    EXPECT_GT(Pixel(static_cast<int>(top.x), static_cast<int>(top.y)).r, 240);
    EXPECT_LT(Pixel(static_cast<int>(front.x), static_cast<int>(front.y)).r, 3);
}

}  // namespace
}  // namespace testing_support

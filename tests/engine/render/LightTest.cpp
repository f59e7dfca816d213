#include "tests/engine/render/RenderTest.h"

#include <cmath>

#include <algorithm>
#include <vector>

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
    /// As Around, in linear units: each pixel's level squared (the display's curve below its
    /// shoulder) before averaging, so that sums of lights can be compared.
    float LinearAround(const glm::vec3& world) {
        const glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        const glm::ivec2 from(glm::vec2(s.x, s.y) - glm::vec2(FrameSize()) * 0.01f);
        const glm::ivec2 to(glm::vec2(s.x, s.y) + glm::vec2(FrameSize()) * 0.01f);
        float sum = 0.0f;
        int n = 0;
        for (int y = std::max(0, from.y); y <= std::min(FrameSize().y - 1, to.y); ++y)
            for (int x = std::max(0, from.x); x <= std::min(FrameSize().x - 1, to.x); ++x) {
                const glm::u8vec4 p = Pixel(x, y);
                const float level = (static_cast<float>(p.r) + static_cast<float>(p.g) + static_cast<float>(p.b)) / (3.0f * 255.0f);
                sum += level * level;
                ++n;
            }
        return n ? sum / static_cast<float>(n) : 0.0f;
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

TEST_F(LightTest, DimLightsSummedPerVertexAddUpWithTheBrightOnesSummedPerPixel) {
    // Dim lights go to the vertex stage and the bright ones to the fragment stage: whichever way
    // a set is split, the floor must show the sum of the lights one by one (no light lost, none
    // counted twice, none read from another's slot). Directional lights light a flat floor
    // evenly, so per vertex or per pixel gives the same level. Light adds up in linear units and
    // the screen shows their square root (below the display's shoulder), so levels are compared
    // in linear.
    FloorFromAbove();
    std::vector<engine::Light*> lights;
    std::vector<float> intensities;
    const glm::vec3 kMoons[] = {{3, 10, 1}, {-4, 8, 2}, {1, 6, -5}, {-2, 9, -3}, {5, 7, 4}};
    for (const glm::vec3& from : kMoons) {
        lights.push_back(AddLight(engine::LightType::Directional, from, {0, 0, 0}, 0.0f));
        intensities.push_back(0.12f);  // dim: summed per vertex
    }
    lights.push_back(AddLight(engine::LightType::Point, {1, 1, 0}, {1, 1, 0}, 0.0f, 5.0f));
    intensities.push_back(0.8f);
    lights.push_back(AddLight(engine::LightType::Spot, {-1, 4, 1}, {-1, 0, 1}, 0.0f, 12.0f));
    lights.back()->SetSpotAngle(60.0f);
    intensities.push_back(1.2f);
    const glm::vec3 kSamples[] = {{0, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {2.5f, 0, -1.5f}, {-3, 0, 2}};
    const struct {
        const char* name;
        std::vector<int> on;
    } kCases[] = {
        {"one dim light and one bright", {0, 5}},
        {"dim lights only", {0, 1}},
        {"bright lights only", {5, 6}},
        {"two dim and two bright", {1, 2, 5, 6}},
        {"more dim lights than the vertex stage takes", {0, 1, 2, 3, 4, 6}},
        {"every light", {0, 1, 2, 3, 4, 5, 6}},
    };
    auto render = [&](const std::vector<int>& on) {
        for (std::size_t i = 0; i < lights.size(); ++i)
            lights[i]->SetIntensity(std::find(on.begin(), on.end(), static_cast<int>(i)) != on.end() ? intensities[i] : 0.0f);
        RenderFrame();
        std::vector<float> levels;
        for (const glm::vec3& at : kSamples) levels.push_back(LinearAround(at));
        return levels;
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<float> sum(std::size(kSamples), 0.0f);
        for (int light : c.on) {
            const std::vector<float> alone = render({light});
            for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += alone[k];
        }
        const std::vector<float> together = render(c.on);
        for (std::size_t k = 0; k < sum.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_GT(together[k], 1e-4f);
            ASSERT_LT(together[k], 0.64f) << "below the display's shoulder, where light adds up";
            // Each level read is within about half a level: in linear, 2 x level x 0.5 / 255.
            const float slack = 0.6f * static_cast<float>(c.on.size()) * 2.0f * std::sqrt(together[k]) / 255.0f + 1e-4f;
            EXPECT_NEAR(together[k], sum[k], slack);
        }
    }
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

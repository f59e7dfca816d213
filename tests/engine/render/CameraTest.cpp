/*
 * Renders small scenes and checks the pixels against the camera's own arithmetic: projection,
 * picking rays, choice of the main camera, sky and fog. A test adds a camera and flat-coloured
 * shapes, renders a frame, then reads pixels at places worked out by hand or through
 * WorldToScreenPoint. Flat colours make exact comparisons possible where no fog or sky is
 * involved.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"

namespace testing_support {
namespace {

class CameraTest : public RenderTest {};

TEST_F(CameraTest, TheViewIsLeftHandedRightIsRightAndUpIsUp) {
    // A camera at the origin looking along +Z: +X shows on the right, +Y at the top.
    AddCamera({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* where;
        glm::vec3 position;
        glm::vec2 screen;  // fraction of the frame, from the top left
    };
    // The expected places assume a 60 degree vertical field of view, whose half is the 30 here,
    // and a 16:9 frame. At depth 10 the view reaches 10 * tan(30) = 5.77 up and 10.26 sideways.
    // For "right", 6 / 10.26 = 0.585 of the half width, so x = 0.5 + 0.292 = 0.792. For "up", 3 /
    // 5.77 = 0.52, so y = 0.5 - 0.26 = 0.24, as y counts down from the top.
    const Case kCases[] = {{"ahead", {0, 0, 10}, {0.5f, 0.5f}},
                           {"right", {6, 0, 10}, {0.5f + 6.0f / (10.0f * std::tan(glm::radians(30.0f)) * 16.0f / 9.0f) * 0.5f, 0.5f}},
                           {"up", {0, 3, 10}, {0.5f, 0.5f - 3.0f / (10.0f * std::tan(glm::radians(30.0f))) * 0.5f}},
                           {"down left", {-4, -3, 10}, {0.5f - 4.0f / (10.0f * std::tan(glm::radians(30.0f)) * 16.0f / 9.0f) * 0.5f,
                                                        0.5f + 3.0f / (10.0f * std::tan(glm::radians(30.0f))) * 0.5f}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.where);
        engine::MeshRenderer* box = AddFlatShape(engine::PrimitiveType::Box, c.position, {1, 1, 1, 1}, glm::vec3(0.3f));
        RenderFrame();
        const glm::vec3 predicted = engine::Camera::Main()->WorldToScreenPoint(c.position);
        EXPECT_NEAR(predicted.x / kSmall.x, c.screen.x, 0.01f);
        EXPECT_NEAR(predicted.y / kSmall.y, c.screen.y, 0.01f);
        // The z is depth along the view axis, not distance from the camera: it stays 10 for the
        // off-centre boxes too.
        EXPECT_NEAR(predicted.z, 10.0f, 1e-3f);
        EXPECT_EQ(PixelAt(c.screen), glm::u8vec4(255, 255, 255, 255));
        // And not mirrored: the point opposite the centre stays black.
        if (c.screen != glm::vec2(0.5f)) {
            // For "right" this looks at (0.208, 0.5). The centred case is left out because it is
            // its own opposite.
            EXPECT_EQ(PixelAt(glm::vec2(1.0f) - c.screen), glm::u8vec4(0, 0, 0, 255));
        }
        box->GetObject().Destroy();
        Step();
    }
}

TEST_F(CameraTest, ARayThroughAPixelPassesThroughWhatIsDrawnThere) {
    engine::Camera* camera = AddCamera({2, 3, -5}, {0, 1, 4}, 50.0f);
    RenderFrame();
    for (const glm::vec2 pixel : {glm::vec2(10, 10), glm::vec2(128, 72), glm::vec2(250, 140)}) {
        SCOPED_TRACE(testing::Message() << pixel.x << "," << pixel.y);
        const engine::ViewRay ray = camera->ScreenPointToRay(pixel);
        // Every point along the ray must project to the same pixel, so the distance of 12 is
        // arbitrary as long as it lies in front of the camera.
        const glm::vec3 there = ray.origin + ray.direction * 12.0f;
        const glm::vec3 back = camera->WorldToScreenPoint(there);
        EXPECT_NEAR(back.x, pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, pixel.y, 1e-2f);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    }
}

TEST_F(CameraTest, TheMainCameraIsTheOneTaggedMainCamera) {
    engine::Object* other = Create("Other");
    other->AddComponent<engine::Camera>();
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    engine::Camera* main = AddCamera({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(engine::Camera::Main(), main);
    // The untagged camera is still there, yet disabling the tagged one leaves no main camera:
    // there is no falling back to another.
    main->SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), nullptr);
}

TEST_F(CameraTest, ASkyboxCameraDrawsANightSkyBehindEverything) {
    engine::Camera* camera = AddCamera({0, 1, 0}, {0, 1, 10});
    camera->SetClearFlags(engine::CameraClear::Skybox);
    Environment().sky.top = {0.0f, 0.0f, 0.1f};
    Environment().sky.horizon = {0.1f, 0.1f, 0.2f};
    AddFlatShape(engine::PrimitiveType::Box, {0, 1, 10}, {1, 0, 0, 1});
    camera->GetTransform().SetEulerAngles({-30, 0, 0});  // tilted up: more sky
    RenderFrame();
    // Lighter at the horizon (bottom of the frame) than overhead (top), and stars on top.
    EXPECT_GT(Brightness({0.0f, 0.9f}, {1.0f, 1.0f}), Brightness({0.0f, 0.0f}, {1.0f, 0.1f}) + 5.0f);
    // The box is pure red, so asking for green as well keeps it out of the count.
    EXPECT_GT(CountPixels([](glm::u8vec4 p) { return p.r > 60 && p.g > 60; }), 3);
    // The sky never covers geometry.
    camera->GetTransform().SetEulerAngles({0, 0, 0});
    RenderFrame();
    EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 0, 0, 255));
}

TEST_F(CameraTest, FogFadesDistantObjectsTowardsTheFogColour) {
    AddCamera({0, 0, 0}, {0, 0, 1});
    Environment().fog.color = {0.0f, 0.0f, 1.0f};
    struct Case {
        engine::FogMode mode;
        float density;
    };
    // Linear fog works from start and end, so its density can be 0; the exponential modes work
    // from density. By the usual linear formula the near face keeps (70 - 3.5) / 68 = 0.98 of its
    // colour and the far one (70 - 55) / 68 = 0.22.
    const Case kCases[] = {{engine::FogMode::Linear, 0.0f}, {engine::FogMode::Exponential, 0.05f}, {engine::FogMode::ExponentialSquared, 0.05f}};
    AddFlatShape(engine::PrimitiveType::Box, {-1, 0, 4}, {1, 0, 0, 1});
    AddFlatShape(engine::PrimitiveType::Box, {12, 0, 60}, {1, 0, 0, 1}, glm::vec3(10.0f));
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Environment().fog.mode = c.mode;
        Environment().fog.density = c.density;
        Environment().fog.start = 2.0f;
        Environment().fog.end = 70.0f;
        RenderFrame();
        const glm::u8vec4 n = Pixel(static_cast<int>(engine::Camera::Main()->WorldToScreenPoint({-1, 0, 3.5f}).x), kSmall.y / 2);
        // The far box is 10 deep and centred at z = 60, so its front face, the one seen, is at 55.
        // Both boxes sit at camera height, hence the middle row.
        const glm::u8vec4 f = Pixel(static_cast<int>(engine::Camera::Main()->WorldToScreenPoint({12, 0, 55}).x), kSmall.y / 2);
        EXPECT_GT(n.r, f.r + 60);
        EXPECT_GT(f.b, n.b + 60);
    }
    // Colour, density and range stay set, so a pure red pixel shows that the mode alone turns fog
    // off.
    Environment().fog.mode = engine::FogMode::Off;
    RenderFrame();
    EXPECT_EQ(Pixel(static_cast<int>(engine::Camera::Main()->WorldToScreenPoint({12, 0, 55}).x), kSmall.y / 2), glm::u8vec4(255, 0, 0, 255));
}

}  // namespace
}  // namespace testing_support

/*
 * Compares the two offscreen backends byte for byte and checks that a surface can be resized while
 * in use. Each test starts its own renderer, because the backend or size is what it varies. The
 * scene belongs to the fixture, not the renderer, so the same objects are drawn again after a
 * renderer is replaced.
 */
#include "tests/engine/render/RenderTest.h"

namespace testing_support {
namespace {

class SurfaceTest : public RenderTest {
protected:
    // Skips RenderTest::SetUp, which would start a renderer with the default backend.
    void SetUp() override { SceneTest::SetUp(); }
    void ShapesUnderASpot() {
        engine::Camera* camera = AddCamera({0, 2, -6}, {0, 0, 0});
        camera->SetClearFlags(engine::CameraClear::Skybox);
        AddShape(engine::PrimitiveType::Sphere, {-1, 0.5f, 0}, {0.9f, 0.3f, 0.2f, 1});
        AddShape(engine::PrimitiveType::Box, {1, 0.5f, 0}, {0.2f, 0.5f, 0.9f, 1});
        AddShape(engine::PrimitiveType::Plane, {0, 0, 0}, {0.4f, 0.4f, 0.4f, 1});
        AddLight(engine::LightType::Spot, {0, 4, -2}, {0, 0, 0}, 5.0f, 15.0f);
        Environment().fog.mode = engine::FogMode::Exponential;
        // Stars twinkle with time, and the two frames are drawn at different times.
        Environment().sky.starCount = 0;
    }
};

TEST_F(SurfaceTest, BothOffscreenPathsDrawTheSameImage) {
    ShapesUnderASpot();
    std::vector<std::uint8_t> images[2];
    const engine::VideoBackend kPaths[] = {engine::VideoBackend::SdlOffscreen, engine::VideoBackend::EglSurfaceless};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(engine::VideoBackendName(kPaths[i]));
        StartRenderer(kSmall, kPaths[i]);
        EXPECT_EQ(Render().Backend(), kPaths[i]);
        EXPECT_EQ(Render().ScreenSize(), kSmall);
        RenderFrame();
        images[i] = FramePixels();
        EXPECT_TRUE(m_Log.Contains(std::string("through ") + (i == 0 ? "the " : "") + engine::VideoBackendName(kPaths[i])));
    }
    ASSERT_EQ(images[0].size(), images[1].size());
    std::size_t differing = 0;
    // Each unequal channel byte adds one, so a single pixel can add up to four; no tolerance is
    // allowed.
    for (std::size_t i = 0; i < images[0].size(); ++i) differing += images[0][i] != images[1][i];
    EXPECT_EQ(differing, 0u);
}

TEST_F(SurfaceTest, AnOffscreenSurfaceTakesANewSizeAtOnce) {
    StartRenderer({320, 200}, engine::VideoBackend::EglSurfaceless);
    ShapesUnderASpot();
    RenderFrame();
    EXPECT_EQ(FrameSize(), glm::ivec2(320, 200));
    // Resizes the live surface without StartRenderer; FrameSize changes only once RenderFrame
    // reads pixels back.
    Render().Surface()->Resize({160, 90});
    RenderFrame();
    EXPECT_EQ(FrameSize(), glm::ivec2(160, 90));
    EXPECT_EQ(engine::Camera::Main()->PixelSize(), glm::ivec2(160, 90));
    EXPECT_FALSE(Render().IsFullscreen());
}

}  // namespace
}  // namespace testing_support

#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture.h"

#include <cstdlib>

namespace testing_support {
namespace {

/// A red box ahead of the main camera, a green one far to its right (a small yellow one on top),
/// out of its view, and a hidden camera that looks at the green one.
class StillTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        AddCamera({0, 0, -5}, {0, 0, 0}, 50.0f);
        AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 0, 0, 1});
        AddFlatShape(engine::PrimitiveType::Box, {30, 0, 0}, {0, 1, 0, 1});
        AddFlatShape(engine::PrimitiveType::Box, {30, 0.9f, 0}, {1, 1, 0, 1}, glm::vec3(0.3f));
        engine::Object* o = Create("StillCamera");
        o->GetTransform().SetPosition({30, 0, -5});
        o->GetTransform().LookAt({30, 0, 0});
        m_Still = o->AddComponent<engine::Camera>();
        m_Still->SetFieldOfView(30.0f);
        m_Still->SetClearFlags(engine::CameraClear::SolidColor);
        m_Still->SetBackgroundColor({0, 0, 1, 1});
        o->SetActive(false);
    }

    glm::u8vec4 At(const engine::Texture& t, int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.Width()) + static_cast<std::size_t>(x)) * 4;
        return {t.Pixels()[i], t.Pixels()[i + 1], t.Pixels()[i + 2], t.Pixels()[i + 3]};
    }

    engine::Camera* m_Still = nullptr;
};

}  // namespace

TEST_F(StillTest, AStillDrawsItsOwnCameraBetweenFramesAndLeavesTheFramesAsTheyWere) {
    // The cameras draw into the window, or into a smaller offscreen frame that is stretched onto
    // it: a still larger than that frame comes out smaller, of the same shape.
    const struct {
        float renderScale;
        glm::ivec2 asked;
        glm::ivec2 picture;
    } kCases[] = {{1.0f, {96, 54}, {96, 54}}, {0.5f, {192, 108}, {128, 72}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.renderScale);
        Render().SetRenderScale(c.renderScale);
        RenderFrame();
        RenderFrame();
        const std::vector<std::uint8_t> before = FramePixels();
        const engine::FrameStats stats = Stats();
        EXPECT_EQ(Pixel(FrameSize().x / 2, FrameSize().y / 2), glm::u8vec4(255, 0, 0, 255)) << "the main camera sees the red box";

        engine::Texture picture;
        ASSERT_TRUE(Render().RenderStill(*m_Still, c.asked, picture));
        EXPECT_EQ(glm::ivec2(picture.Width(), picture.Height()), c.picture);
        EXPECT_EQ(m_Still->PixelSize(), c.picture) << "the camera's image is the picture, for its screen points";
        EXPECT_EQ(At(picture, picture.Width() / 2, picture.Height() / 2), glm::u8vec4(0, 255, 0, 255)) << "the green box in the middle";
        EXPECT_EQ(At(picture, 1, 1), glm::u8vec4(0, 0, 255, 255)) << "the still camera's own clear";
        // The yellow box is on top: the rows were read the right way up.
        const glm::vec3 top = m_Still->WorldToScreenPoint({30, 0.9f, 0});
        ASSERT_GE(top.y, 0.0f);
        ASSERT_LT(top.y, static_cast<float>(picture.Height()) * 0.4f);
        EXPECT_EQ(At(picture, static_cast<int>(top.x), static_cast<int>(top.y)), glm::u8vec4(255, 255, 0, 255));
        EXPECT_EQ(Stats().drawCalls, stats.drawCalls) << "the frame's figures stay the frame's";
        EXPECT_FALSE(m_Still->GetObject().ActiveSelf()) << "the camera stays hidden";

        RenderFrame();
        EXPECT_EQ(FramePixels(), before) << "the next frame is what it would have been";
    }
    EXPECT_FALSE(Render().RenderStill(*m_Still, {0, 10}, *std::make_unique<engine::Texture>())) << "no picture of no pixels";
}

TEST_F(StillTest, HeadlessNothingIsDrawnAndThePictureIsLeftAlone) {
    StartRenderer(kSmall, engine::VideoBackend::None);
    engine::Texture picture(4, 4, engine::Texture::Format::RGBA8);
    const std::uint64_t version = picture.Version();
    EXPECT_FALSE(Render().RenderStill(*m_Still, {64, 36}, picture));
    EXPECT_EQ(picture.Version(), version);
    EXPECT_EQ(picture.Width(), 4);
}

}  // namespace testing_support

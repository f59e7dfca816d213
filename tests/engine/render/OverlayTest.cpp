/*
 * Checks the 2D layer drawn over the 3D frame, and the keys the renderer handles itself. The
 * fixture registers a callback that hands the renderer m_List, so a test fills the list, renders a
 * frame and reads pixels back. Key presses are built by hand and passed straight to HandleEvent(),
 * whose result tells whether the renderer took them. One test instead follows textures used by the
 * overlay through the deletion of their GPU copies.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/render/OverlayList.h"
#include "engine/render/Texture.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

namespace testing_support {
namespace {

class OverlayTest : public RenderTest {
protected:
    // The base SetUp() comes first because Render() is used right after it. The callback returns a
    // reference to the fixture's own list, so quads added or cleared between frames show up in the
    // next one without registering again.
    void SetUp() override {
        RenderTest::SetUp();
        Render().SetOverlaySource([this](glm::ivec2 size) -> const engine::OverlayList& {
            m_AskedSize = size;
            return m_List;
        });
    }
    engine::OverlayList m_List;
    // Starts at zero, so finding the frame size here later proves that the callback was asked.
    glm::ivec2 m_AskedSize{0};
};

TEST_F(OverlayTest, QuadsLandWherePlacedCountingFromTheTopLeft) {
    // A 40x20 red block 10 px from the left and 5 px from the top, over a white 3D frame.
    AddCamera({0, 0, -1}, {0, 0, 0});
    // Ten units wide and one unit from the camera, so white fills the view and a pixel missed by
    // the overlay reads white.
    AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(10.0f));
    m_List.AddQuad({10, 5}, {50, 25}, {0, 0}, {1, 1}, {1, 0, 0, 1}, nullptr);
    RenderFrame();
    EXPECT_EQ(m_AskedSize, kSmall);
    struct Probe {
        int x, y;
        bool red;
    };
    // The far corner is exclusive: x runs 10..49 and y 5..24, so (49, 24) is red while x = 50 or y
    // = 25 is not. The last probe mirrors y = 5 from the bottom and would turn red if rows were
    // counted upwards.
    const Probe kProbes[] = {{10, 5, true},  {49, 24, true},  {30, 15, true}, {9, 5, false},
                             {10, 4, false}, {50, 15, false}, {30, 25, false}, {30, kSmall.y - 6, false}};
    for (const Probe& p : kProbes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const glm::u8vec4 c = Pixel(p.x, p.y);
        if (p.red) EXPECT_EQ(c, glm::u8vec4(255, 0, 0, 255));
        else EXPECT_EQ(c, glm::u8vec4(255, 255, 255, 255));
    }
}

TEST_F(OverlayTest, LaterQuadsDrawOverEarlierOnesWithStraightAlpha) {
    m_List.AddQuad({0, 0}, {100, 100}, {0, 0}, {1, 1}, {0, 0, 1, 1}, nullptr);
    m_List.AddQuad({0, 0}, {50, 100}, {0, 0}, {1, 1}, {1, 1, 1, 0.5f}, nullptr);
    RenderFrame();
    const glm::u8vec4 mixed = Pixel(25, 50);
    // Half of white over blue gives red 0.5 x 255 = 127.5, and blue 0.5 + 0.5 = full. Colour
    // treated as already multiplied by alpha would leave red at 255.
    EXPECT_NEAR(mixed.r, 128, 2);
    EXPECT_NEAR(mixed.b, 255, 1);
    EXPECT_EQ(Pixel(75, 50), glm::u8vec4(0, 0, 255, 255));
}

TEST_F(OverlayTest, ClipRectanglesCutQuadsAndAlpha8TexturesAreCoverage) {
    auto glyph = std::make_shared<engine::Texture>(2, 1, engine::Texture::Format::Alpha8);
    // Unfiltered, so coverage changes sharply at x = 40, halfway across the quad, and the probes
    // at 20 and 60 read exact values.
    glyph->m_Filtered = false;
    glyph->MutablePixels() = {255, 0};  // left half covered, right half empty
    glyph->MarkChanged();
    m_List.AddQuad({0, 0}, {80, 40}, {0, 0}, {1, 1}, {0, 1, 0, 1}, glyph.get());
    // Clipped to x 100..120, y 60..70.
    m_List.AddQuad({90, 50}, {200, 100}, {0, 0}, {1, 1}, {1, 0, 0, 1}, nullptr, {100, 60, 20, 10});
    RenderFrame();
    // The tint supplies the colour and the texel the alpha: 255 gives solid green, and 0 leaves
    // the black background.
    EXPECT_EQ(Pixel(20, 20), glm::u8vec4(0, 255, 0, 255));
    EXPECT_EQ(Pixel(60, 20), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(Pixel(110, 65), glm::u8vec4(255, 0, 0, 255));
    // This point and the two below lie inside the quad, which spans x 90..200 and y 50..100, so
    // the clip rectangle alone keeps them black.
    EXPECT_EQ(Pixel(95, 65), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(Pixel(110, 75), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(Pixel(110, 55), glm::u8vec4(0, 0, 0, 255));
}

TEST_F(OverlayTest, F3ShowsTheFrameStatisticsOverTheUi) {
    RenderFrame();
    // Opposite corners as fractions of the frame: the middle half across, the lower half down.
    const glm::vec2 bottomCentre[2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    const float before = Brightness(bottomCentre[0], bottomCentre[1]);
    const float cornersBefore[2] = {Brightness({0.8f, 0.0f}, {1.0f, 0.25f}), Brightness({0.0f, 0.75f}, {0.2f, 1.0f})};
    SDL_Event f3{};
    f3.type = SDL_KEYDOWN;
    f3.key.keysym.sym = SDLK_F3;
    EXPECT_TRUE(Render().HandleEvent(f3));
    EXPECT_TRUE(Render().StatsOverlayVisible());
    // The key changes a flag, and the text appears with the next frame drawn.
    RenderFrame();
    // Green text at the bottom centre; the corners, where a game's pause and action buttons sit,
    // stay as they were.
    EXPECT_GT(Brightness(bottomCentre[0], bottomCentre[1]), before + 5.0f);
    EXPECT_NEAR(Brightness({0.8f, 0.0f}, {1.0f, 0.25f}), cornersBefore[0], 0.5f);
    EXPECT_NEAR(Brightness({0.0f, 0.75f}, {0.2f, 1.0f}), cornersBefore[1], 0.5f);
    // The same press again hides the text, and the frame must return to its earlier brightness.
    EXPECT_TRUE(Render().HandleEvent(f3));
    RenderFrame();
    EXPECT_NEAR(Brightness(bottomCentre[0], bottomCentre[1]), before, 0.5f);
    SDL_Event letter{};
    letter.type = SDL_KEYDOWN;
    letter.key.keysym.sym = SDLK_a;
    EXPECT_FALSE(Render().HandleEvent(letter));
}

TEST_F(OverlayTest, TexturesGiveBackTheirGpuCopyWhenTheyOrTheRendererGo) {
    auto kept = std::make_shared<engine::Texture>(4, 4, engine::Texture::Format::RGBA8);
    auto dropped = std::make_shared<engine::Texture>(4, 4, engine::Texture::Format::Alpha8);
    m_List.AddQuad({0, 0}, {10, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}, kept.get());
    m_List.AddQuad({20, 0}, {30, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}, dropped.get());
    RenderFrame();
    const engine::GpuResources& gpu = GpuRenderer().Resources();
    // The id is copied now because the texture object is gone by the time its GPU copy is looked
    // up again.
    const std::uint64_t droppedId = dropped->Id();
    const GLuint keptName = gpu.FindTexture(kept->Id());
    const GLuint droppedName = gpu.FindTexture(droppedId);
    ASSERT_NE(keptName, 0u);
    ASSERT_NE(droppedName, 0u);
    EXPECT_EQ(glIsTexture(droppedName), GL_TRUE);
    // Gone with the renderer still running: deleted at its next frame.
    m_List.Clear();
    // The quads were given plain pointers that keep no texture alive, so the list is emptied
    // before the last owner lets go.
    dropped.reset();
    RenderFrame();
    EXPECT_EQ(glIsTexture(droppedName), GL_FALSE);
    EXPECT_EQ(gpu.FindTexture(droppedId), 0u);
    // Not drawn in this frame either, yet its copy stays under the same name: what frees a copy is
    // the end of the texture, not a frame without it.
    EXPECT_EQ(glIsTexture(keptName), GL_TRUE);
    EXPECT_EQ(gpu.FindTexture(kept->Id()), keptName);
    // The renderer goes first: the texture outlives every context and dies quietly later.
    m_Render.reset();
    // Neither call may need the renderer or its GL context any more. The reference gpu came from
    // that renderer, so nothing from here on reads it.
    kept->MarkChanged();
    kept.reset();
}

TEST_F(OverlayTest, AltEnterIsAWindowKeyAndPlainEnterIsNot) {
    SDL_Event enter{};
    enter.type = SDL_KEYDOWN;
    enter.key.keysym.sym = SDLK_RETURN;
    enter.key.keysym.scancode = SDL_SCANCODE_RETURN;
    EXPECT_FALSE(Render().HandleEvent(enter));
    // The same event is reused with Alt added, so the modifier is the sole difference between the
    // refused press and the accepted one.
    enter.key.keysym.mod = KMOD_LALT;
    EXPECT_TRUE(Render().HandleEvent(enter));
    // Offscreen there is no fullscreen to go to: the frame keeps its size.
    RenderFrame();
    EXPECT_EQ(FrameSize(), kSmall);
    EXPECT_FALSE(Render().IsFullscreen());
}

}  // namespace
}  // namespace testing_support

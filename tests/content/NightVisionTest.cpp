/*
 * Renders frames with the night vision device on and off and judges it by the pixels read back, by
 * pass counts and by the shader's own compile logs. The first group of tests puts the device in a
 * pipeline of its own over flat shapes, so the brightness of the view is known and the tone, gain,
 * grain and eyepiece can each be measured. Because the gain settles over several frames, those
 * tests render a run of frames before they read a level. The last test plays the real yard scene
 * on the game's host and follows the player's switch through to the device, the figures' materials
 * and a change of scene.
 */
#include "tests/engine/render/RenderTest.h"

#include "actors/Observer.h"
#include "effects/GameRendererData.h"
#include "effects/NightVisionFeature.h"
#include "effects/NightVisionShader.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/i18n/Localization.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Gl.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RendererData.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShaderLibrary.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "scenes/GameHost.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {
namespace {

// The directory comes from a compile definition, and the test that writes a picture creates it
// first.
const std::filesystem::path kArtifacts = NC_ARTIFACT_DIR;

/// Mean green level (0..255, the phosphor's brightness) of `frame` over a rectangle given as
/// fractions of the frame.
float GreenLevel(const std::vector<std::uint8_t>& frame, glm::ivec2 size, glm::vec2 from, glm::vec2 to) {
    // Pixels are four bytes each in row order, so the + 1 below picks green. The far edges are
    // left out: on a 320 x 180 frame, x from 0.58 to 0.72 reads columns 185 to 229. A rectangle
    // that covers no pixel gives 0 instead of a division by zero.
    double sum = 0.0;
    int count = 0;
    for (int y = static_cast<int>(from.y * static_cast<float>(size.y)); y < static_cast<int>(to.y * static_cast<float>(size.y)); ++y)
        for (int x = static_cast<int>(from.x * static_cast<float>(size.x)); x < static_cast<int>(to.x * static_cast<float>(size.x)); ++x) {
            sum += frame[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size.x) + static_cast<std::size_t>(x)) * 4 + 1];
            ++count;
        }
    return count ? static_cast<float>(sum / count) : 0.0f;
}

/// The device in a pipeline of its own, over a view of flat (unlit) shapes, so every level on
/// the screen is set by the test.
class NightVisionTest : public RenderTest {
protected:
    // Tests below turn this size into pixel positions, so a change here moves every place they
    // sample.
    static constexpr glm::ivec2 kSize{320, 180};
    /// Where the levels are read: right of the centre, inside the eyepiece's full brightness.
    static constexpr glm::vec2 kPatchFrom{0.58f, 0.40f};
    static constexpr glm::vec2 kPatchTo{0.72f, 0.60f};

    void SetUp() override {
        RenderTest::SetUp();
        // The renderer has to run before a pipeline can be handed to it. The device starts
        // inactive, so each test decides when its first active frame comes.
        StartRenderer(kSize);
        m_Pipeline = std::make_shared<engine::RendererData>();
        m_Device = &m_Pipeline->AddFeature<NightVisionFeature>();
        m_Device->SetActive(false);
        Render().SetPipeline(m_Pipeline);
        AddCamera({0, 0, -4}, {0, 0, 0});
    }
    void TearDown() override {
        // The time scale is shared by everything in the process, and the gain test leaves it at 3.
        // Resetting it here, where it runs even after a fatal failure, keeps later tests at normal
        // speed.
        engine::Time::SetTimeScale(1.0f);
        RenderTest::TearDown();
    }

    /// A flat wall behind everything, filling the view.
    engine::MeshRenderer* AddWall(float level) {
        // At z = 3 the wall is farther from the camera than the shapes the tests add at z = 1 and
        // 2, so those cover it wherever they stand.
        return AddFlatShape(engine::PrimitiveType::Box, {0, 0, 3}, {level, level, level, 1}, {40, 40, 0.1f});
    }
    // Reads the last rendered frame, 45 x 36 pixels of it, so a call needs a RenderFrame before
    // it. Averaging over that many pixels evens out the grain.
    float Patch() const { return GreenLevel(FramePixels(), FrameSize(), kPatchFrom, kPatchTo); }

    std::shared_ptr<engine::RendererData> m_Pipeline;
    // Belongs to m_Pipeline, so it is valid only as long as that pipeline lives.
    NightVisionFeature* m_Device = nullptr;
};

// The reference picture comes from a pipeline with no features at all. An inactive device has to
// match it byte for byte, both before it is first used and after it has been switched on and off
// again.
TEST_F(NightVisionTest, WhileOffTheDeviceAddsNoPassAndLeavesThePictureAsItWas) {
    AddWall(0.2f);
    AddFlatShape(engine::PrimitiveType::Sphere, {0.5f, 0.2f, 1}, {0.9f, 0.3f, 0.2f, 1});
    engine::RendererData empty;
    engine::RenderPassQueue queue;
    engine::CameraFrame frame;
    // Asks the pipeline for its passes directly, without drawing, so a pass that was queued but
    // left the picture unchanged would still be caught.
    m_Pipeline->AddRenderPasses(queue, frame);
    EXPECT_TRUE(queue.Passes().empty());

    Render().SetPipeline(std::make_shared<engine::RendererData>());
    RenderFrame();
    // Held by value, since it is compared with frames rendered later.
    const std::vector<std::uint8_t> without = FramePixels();
    Render().SetPipeline(m_Pipeline);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 0);
    EXPECT_EQ(FramePixels(), without) << "switched off, the device draws nothing";

    m_Device->SetActive(true);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 1);
    // Shows that the comparison can fail: without it, the equal pictures would also pass for a
    // device that never draws.
    EXPECT_NE(FramePixels(), without);
    m_Device->SetActive(false);
    RenderFrame();
    EXPECT_EQ(Stats().passes, 0);
    EXPECT_EQ(FramePixels(), without) << "and switched off again, nothing of it is left";
}

// The first three patches differ widely in colour but weigh nearly the same: the grey is 0.31, the
// red 0.240 + 0.059 + 0.012 = 0.311, the blue 0.051 + 0.148 + 0.110 = 0.309. They must come out
// within 4 levels of each other, while the 0.12 grey must fall at least 15 below.
TEST_F(NightVisionTest, ThePictureIsTheLuminanceOnAGreenRampWhateverTheColour) {
    AddWall(0.1f);
    // Three patches of one luminance (0.30 0.59 0.11 weights), and a darker grey beside them.
    const struct {
        glm::vec4 colour;
        glm::vec2 at;
    } kPatches[] = {
        {{0.31f, 0.31f, 0.31f, 1}, {-1.2f, 0.6f}},
        {{0.80f, 0.10f, 0.11f, 1}, {0.0f, 0.6f}},
        {{0.17f, 0.25f, 1.00f, 1}, {1.2f, 0.6f}},
        {{0.12f, 0.12f, 0.12f, 1}, {0.0f, -0.6f}},
    };
    // Each box is 0.9 wide and the centres are 1.2 apart, so wall shows between them and no sample
    // can touch a neighbouring patch.
    for (const auto& p : kPatches) AddFlatShape(engine::PrimitiveType::Box, {p.at.x, p.at.y, 2}, p.colour, {0.9f, 0.9f, 0.1f});
    m_Device->SetActive(true);
    // The gain follows the view a few frames late, so the first frames are not measured.
    for (int i = 0; i < 4; ++i) RenderFrame();
    engine::Camera* camera = engine::Camera::Main();
    std::vector<glm::vec3> seen;
    for (const auto& p : kPatches) {
        const glm::vec3 s = camera->WorldToScreenPoint({p.at.x, p.at.y, 2});
        glm::vec3 sum(0.0f);
        // The mean of 7 x 7 = 49 pixels round the patch's centre, since a single pixel would carry
        // the grain's random offset.
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) sum += glm::vec3(Pixel(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy));
        seen.push_back(sum / 49.0f);
    }
    for (const glm::vec3& c : seen) {
        SCOPED_TRACE(testing::Message() << "rgb " << c.r << " " << c.g << " " << c.b);
        EXPECT_GT(c.g, 2.0f * c.r) << "phosphor green";
        EXPECT_GT(c.g, 2.0f * c.b);
    }
    EXPECT_NEAR(seen[1].g, seen[0].g, 4.0f) << "red shows as the grey of its luminance";
    EXPECT_NEAR(seen[2].g, seen[0].g, 4.0f) << "and so does blue";
    EXPECT_LT(seen[3].g, seen[0].g - 15.0f) << "a darker grey is darker green";
}

TEST_F(NightVisionTest, TheGainDropsWhenABrightBeamSweepsIntoViewAndComesBackInAboutHalfASecond) {
    AddWall(0.03f);
    // The beam: a bright band over the left of the view, switched on and off.
    engine::MeshRenderer* beam = AddFlatShape(engine::PrimitiveType::Box, {-1.7f, 0, 2}, {1, 1, 1, 1}, {2.2f, 6, 0.1f});
    // The same frame limits hold at both scales, which ties the gain to real time. A gain driven
    // by scaled time would cover nine frames' worth of change in three at scale 3.
    for (const float timeScale : {1.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "time scale " << timeScale);
        engine::Time::SetTimeScale(timeScale);
        // Last used on the beam, then switched off and turned to the dark.
        beam->GetObject().SetActive(true);
        m_Device->SetActive(true);
        // Forty frames, two thirds of a second, settle the gain on the bright view, so a stale
        // gain would show when the device comes back on.
        for (int i = 0; i < 40; ++i) RenderFrame();
        m_Device->SetActive(false);
        beam->GetObject().SetActive(false);
        // One frame drawn with the device off and the beam gone, so the dark view is what it finds
        // when it is switched on again.
        RenderFrame();
        m_Device->SetActive(true);
        // Switched on, the tube starts at the gain the view wants, not at the one it had when it
        // was switched off: no fade.
        RenderFrame();
        RenderFrame();
        RenderFrame();
        const float firstFrames = Patch();
        // A second and a half more, well past the half second the gain is given to settle, so this
        // level serves as the reference.
        for (int i = 0; i < 90; ++i) RenderFrame();
        const float dark = Patch();
        EXPECT_NEAR(firstFrames, dark, 0.08f * dark) << "switched on at the view's gain";

        // Seconds of real time (60 frames a second) after each change, and the share of the way
        // the patch's level has gone from the one before the change to the settled one.
        auto follow = [&](bool on, float from) {
            // Changes the beam, then records the patch for 90 frames and takes the last level as
            // settled. The patch lies on the other side of the centre from the beam, so its level
            // moves through the gain and not through the beam's own light.
            beam->GetObject().SetActive(on);
            std::vector<float> levels;
            for (int i = 0; i < 90; ++i) {
                RenderFrame();
                levels.push_back(Patch());
            }
            const float settled = levels.back();
            std::vector<float> share;
            // Both differences change sign together, so one formula serves the drop and the
            // recovery. Going from 100 to a settled 60, a level of 70 gives -30 / -40 = 0.75 of
            // the way.
            for (float l : levels) share.push_back((l - from) / (settled - from));
            return std::pair{settled, share};
        };
        const auto [lit, down] = follow(true, dark);
        EXPECT_LT(lit, dark - 12.0f) << "the beam in view holds the gain back";
        // Index 0 is the level after the first frame, so index n stands for n + 1 frames: 2 is
        // 0.05 s, 5 is 0.1 s, 17 is 0.3 s and 29 is half a second.
        EXPECT_LT(down[2], 0.6f) << "not at once: a tube's gain lags";
        EXPECT_LT(down[5], 0.9f) << "a tenth of a second later it is still on its way";
        EXPECT_GT(down[17], 0.9f) << "0.3 s after the beam came it has nearly settled";
        // Has to follow the call above, as it starts from the beam in view and the gain settled on
        // it.
        const auto [back, up] = follow(false, lit);
        std::printf("time scale %.0f: patch %.1f dark, %.1f with the beam; share of the drop after 1, 3, 6, 12, 30 frames %.2f %.2f %.2f %.2f %.2f, "
                    "of the recovery %.2f %.2f %.2f %.2f %.2f\n",
                    timeScale, dark, lit, down[0], down[2], down[5], down[11], down[29], up[0], up[2], up[5], up[11], up[29]);
        EXPECT_NEAR(back, dark, 3.0f) << "with the beam gone the view is as bright as before";
        EXPECT_LT(up[2], 0.6f);
        EXPECT_LT(up[8], 0.9f) << "recovering takes a little longer than dropping";
        EXPECT_GT(up[29], 0.9f) << "and is done within half a second";
    }
}

TEST_F(NightVisionTest, TheGrainIsFineAndNewEveryFrameAndLeavesTheLevelAlone) {
    AddWall(0.1f);
    m_Device->SetActive(true);
    // Lets the gain settle first, so that what differs between the next two frames is the grain.
    for (int i = 0; i < 10; ++i) RenderFrame();
    const std::vector<std::uint8_t> first = FramePixels();
    RenderFrame();
    const std::vector<std::uint8_t>& second = FramePixels();
    int changed = 0;
    int neighbours = 0;
    double across = 0.0;
    const int x0 = kSize.x * 2 / 5;
    const int x1 = kSize.x * 3 / 5;
    for (int y = kSize.y / 3; y < kSize.y * 2 / 3; ++y)
        for (int x = x0; x < x1; ++x) {
            // Indexes the green byte, and i + 4 is the green of the pixel to the right. The last
            // column read is 191 of 320, so that neighbour is still in the same row.
            const std::size_t i = (static_cast<std::size_t>(y) * kSize.x + static_cast<std::size_t>(x)) * 4 + 1;
            // Adds 1 for a pixel whose green moved by at least 2 levels, so a rounding difference
            // of one does not count as change.
            changed += std::abs(int{first[i]} - int{second[i]}) >= 2;
            across += std::abs(int{second[i]} - int{second[i + 4]});
            ++neighbours;
        }
    EXPECT_GT(changed, neighbours / 2) << "most pixels change from one frame to the next";
    EXPECT_GT(across / neighbours, 2.0) << "neighbouring pixels differ: grain, not blotches";
    EXPECT_NEAR(GreenLevel(first, kSize, {0.4f, 0.33f}, {0.6f, 0.66f}), GreenLevel(second, kSize, {0.4f, 0.33f}, {0.6f, 0.66f}), 1.0f)
        << "the mean level holds still";
}

TEST_F(NightVisionTest, TheEyepieceIsRoundAndBlackBeyondItsRim) {
    AddWall(0.12f);
    m_Device->SetActive(true);
    for (int i = 0; i < 10; ++i) RenderFrame();
    // Levels at a radius, in halves of the view's height, straight left, right, up and down.
    auto at = [&](float radius, glm::vec2 direction) {
        const glm::vec2 centre = glm::vec2(kSize) * 0.5f;
        // Both axes are scaled by half the height, 90 pixels, so equal radii are equal distances
        // on the screen. Radius 0.95 is 85.5 pixels, which keeps the 5 x 5 block inside the frame
        // above and below as well.
        const glm::vec2 p = centre + direction * radius * centre.y;
        double sum = 0.0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) sum += Pixel(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy).g;
        return static_cast<float>(sum / 25.0);
    };
    const float middle = at(0.0f, {1, 0});
    for (const float radius : {0.5f, 0.95f}) {
        SCOPED_TRACE(testing::Message() << "radius " << radius);
        const float left = at(radius, {-1, 0});
        for (const glm::vec2 direction : {glm::vec2(1, 0), glm::vec2(0, -1), glm::vec2(0, 1)})
            EXPECT_NEAR(at(radius, direction), left, 5.0f) << "the same at every side: a circle, not the view's oval";
    }
    EXPECT_LT(at(0.95f, {1, 0}), middle - 10.0f) << "darker towards the rim";
    // Tried only sideways: 1.2 is 108 pixels, which fits in the 160 to the right of the centre but
    // would leave the frame above or below it.
    EXPECT_LT(at(1.2f, {1, 0}), 8.0f) << "black beyond the rim";
}

TEST_F(NightVisionTest, TheShaderBuildsAsGlsles300) {
    // The renderer's desktop context compiles "#version 300 es" as well (ES3 compatibility).
    using Lib = engine::ShaderLibrary;
    const std::shared_ptr<const engine::Shader>& shader = night_vision::Shader();
    ASSERT_EQ(shader->PassCount(), 1);
    // Returns the shader with an empty string on success, or with the log and the source on
    // failure, so comparing the text with "" prints all that is needed to find the error. Warnings
    // from a shader that compiled are dropped.
    auto compile = [](GLenum stage, const std::string& source) {
        const GLuint id = glCreateShader(stage);
        const char* text = source.c_str();
        glShaderSource(id, 1, &text, nullptr);
        glCompileShader(id);
        GLint ok = 0;
        glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
        std::string log(4096, '\0');
        GLsizei length = 0;
        glGetShaderInfoLog(id, static_cast<GLsizei>(log.size()), &length, log.data());
        // The length GL reports leaves out the closing null, so this cuts the buffer to the text
        // itself.
        log.resize(static_cast<std::size_t>(length));
        return std::pair{id, ok ? std::string() : log + "\n" + source};
    };
    const auto [vertex, vertexLog] =
        compile(GL_VERTEX_SHADER, Lib::Compose(Lib::Dialect::Es300, Lib::Stage::Vertex, Lib::Frame::FullScreen, 0, {}));
    ASSERT_EQ(vertexLog, "");
    for (int pass = 0; pass < shader->PassCount(); ++pass) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        const std::string source =
            Lib::Compose(Lib::Dialect::Es300, Lib::Stage::Fragment, Lib::Frame::FullScreen, 0, shader->Pass(pass).FragmentSource());
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. GLSL ES requires the version line before anything else in the source.
        ASSERT_EQ(source.rfind("#version 300 es\n", 0), 0u);
        const auto [fragment, fragmentLog] = compile(GL_FRAGMENT_SHADER, source);
        EXPECT_EQ(fragmentLog, "");
        const GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // Linking also checks that the inputs of the fragment stage match the outputs of the
        // vertex stage, which compiling each alone cannot show.
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        // The vertex shader is shared by every pass, so only the program and its fragment shader
        // go here; the vertex shader is deleted after the loop.
        glDeleteProgram(program);
        glDeleteShader(fragment);
    }
    glDeleteShader(vertex);
    // And drawn by the renderer in its own dialect, without an error.
    AddWall(0.1f);
    m_Device->SetActive(true);
    RenderFrame();
    for (const std::string& e : GpuRenderer().ShaderErrors()) ADD_FAILURE() << e;
}

/// The game's yard on the game's host at 1280 x 720, as the lookout sees it.
class NightVisionYardTest : public SceneTest {
protected:
    std::optional<engine::AppHostOptions> HostOptions() const override {
        engine::AppHostOptions options;
        options.video = engine::VideoBackend::Auto;
        options.size = {1280, 720};
        options.vsync = false;
        options.ui = true;
        return options;
    }
    std::unique_ptr<engine::AppHost> MakeHost(engine::AppHostOptions options) override {
        return std::make_unique<GameHost>(std::move(options));
    }
    void BeforeSceneLoad() override { engine::Localization::SetCurrentLanguage("English"); }
};

TEST_F(NightVisionYardTest, TheLookoutsSwitchTurnsTheDevicesPictureAndThePeoplesGlowOnAndOff) {
    engine::RenderSystem& render = GetHost().Render();
    // Stops here without a GPU, because the pass counts, program counts and pixels below all come
    // from the renderer.
    ASSERT_TRUE(render.HasGpu());
    GetEngine().Scenes().LoadScene("13_3");
    Simulate(0.5, 0.05);
    GameManager* manager = GameManager::FindInstance();
    ASSERT_NE(manager, nullptr);
    Player* player = manager->player.Get();
    ASSERT_NE(player, nullptr);
    engine::RendererFeature* device = render.Pipeline().Feature(NightVisionFeature::kName);
    ASSERT_NE(device, nullptr) << "the game's renderer asset holds the device";
    // The manager must hold the very pipeline that is being drawn, otherwise its switch would act
    // on a device that never reaches the screen.
    ASSERT_EQ(manager->forwardRendererData.get(), &render.Pipeline());
    EXPECT_FALSE(device->IsActive());
    Observer* someone = manager->observers[0].Get();

    // Zooming in comes before the counters are read, so anything built for the zoomed view is not
    // counted against the device.
    player->SetIsZoom(true);
    Simulate(0.6, 0.05);
    const std::int64_t built = render.GetRenderer()->ProgramsBuilt();
    const std::int64_t firstDrawn = render.GetRenderer()->FirstDraws();
    player->SetIsNightVision(true);
    // Checked before any further frame runs: the switch itself sets the device and the skin's glow
    // at once.
    EXPECT_TRUE(device->IsActive());
    EXPECT_TRUE(someone->m_Renderer->SharedMaterial(1)->IsKeywordEnabled("_EMISSION")) << "the skin glows in it";
    // Frames have to be drawn before the counters are compared, since programs are built and first
    // used when something is drawn.
    Simulate(0.6, 0.05);
    // The warm-up drew the device's pass and the glowing forms of every figure (the far crowd's
    // stand-ins too): switching it on builds nothing, so the first look through it does not freeze.
    EXPECT_EQ(render.GetRenderer()->ProgramsBuilt(), built);
    EXPECT_EQ(render.GetRenderer()->FirstDraws(), firstDrawn);
    EXPECT_EQ(render.Stats().passes, 1);
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size;
    ASSERT_TRUE(render.GetRenderer()->ReadPixels(pixels, size));
    std::filesystem::create_directories(kArtifacts);
    std::string error;
    EXPECT_TRUE(engine::Screenshot::WritePng(kArtifacts / "night_vision_yard.png", pixels, size, error)) << error;
    // The crowd's middle, through the device: green, and not black.
    const float level = GreenLevel(pixels, size, {0.4f, 0.65f}, {0.6f, 0.85f});
    EXPECT_GT(level, 20.0f);
    for (const std::string& e : render.GetRenderer()->ShaderErrors()) ADD_FAILURE() << e;

    player->SetIsNightVision(false);
    EXPECT_FALSE(device->IsActive());
    EXPECT_FALSE(someone->m_Renderer->SharedMaterial(1)->IsKeywordEnabled("_EMISSION"));
    // Switched on again so that leaving the scene has something to switch off.
    player->SetIsNightVision(true);
    // An empty scene under the menu's name, so the change of scene needs none of the real menu's
    // content.
    GetEngine().Scenes().Register("Menu", [](engine::Scene&) {});
    GetEngine().Scenes().LoadSceneAsync("Menu");
    // The load is asynchronous, so the engine has to step before the yard is left. After it only
    // the device is read, not the manager, player or observer that came from the yard.
    Step();
    Step();
    EXPECT_FALSE(device->IsActive()) << "leaving the yard switches the device off";
}

}  // namespace
}  // namespace testing_support

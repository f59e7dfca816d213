#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderResolution.h"
#include "engine/render/RendererData.h"
#include "engine/render/Screenshot.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace testing_support {
namespace {

/// Paints the camera target with a grid of the camera frame's own pixels (red on every other
/// column, green on every other row, blue full) and notes the size the frame was handed.
class PixelGridPass final : public engine::RenderPass {
public:
    PixelGridPass()
        : engine::RenderPass("PixelGrid", engine::RenderPassEvent::AfterTransparent),
          m_Material(engine::Shader::Create("PixelGrid", engine::Shader::Geometry::FullScreen, R"(
void main() {
    vec2 cell = mod(floor(gl_FragCoord.xy), 2.0);
    o_Color = vec4(cell.x, cell.y, 1.0, 1.0);
}
)")) {}
    glm::ivec2 m_Size{0};

    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame& frame) override {
        m_Size = frame.size;
        commands.SetRenderTarget(engine::RenderTargetId::Camera());
        commands.DrawFullScreen(m_Material);
    }

private:
    engine::Material m_Material;
};

/// What screen effects do with the camera's colour: copy it out to a temporary (of its size, or a
/// quarter of it) and back after wiping it (a framebuffer copy each way), or draw it tinted
/// through the copy passes read ("_CameraColorTexture" behind a blit from the camera target).
class CameraColourPass final : public engine::RenderPass {
public:
    enum class Mode { RoundTrip, RoundTripHalfSize, Tint };

    CameraColourPass()
        : engine::RenderPass("CameraColour", engine::RenderPassEvent::AfterTransparent),
          m_Tint(engine::Shader::Create("ScaleTint", engine::Shader::Geometry::FullScreen, R"(
uniform sampler2D _MainTex;
void main() { o_Color = texture(_MainTex, v_Uv) * vec4(0.0, 1.0, 0.5, 1.0); }
)")) {}
    Mode m_Mode = Mode::RoundTrip;

    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame&) override {
        const auto camera = engine::RenderTargetId::Camera();
        if (m_Mode == Mode::Tint) {
            commands.Blit(camera, camera, &m_Tint);
            return;
        }
        const auto aside = engine::RenderTargetId::Temporary("_ScaleAside");
        engine::RenderTextureDesc desc;
        desc.downsample = m_Mode == Mode::RoundTripHalfSize ? 2 : 1;
        commands.GetTemporaryRT("_ScaleAside", desc);
        commands.Blit(camera, aside);
        commands.SetRenderTarget(camera);
        commands.ClearRenderTarget(false, true, {1, 0, 1, 1});
        commands.Blit(aside, camera);
        commands.ReleaseTemporaryRT("_ScaleAside");
    }

private:
    engine::Material m_Tint;
};

template <typename Pass>
class PassFeature final : public engine::RendererFeature {
public:
    explicit PassFeature(const char* name) : engine::RendererFeature(name) {}
    Pass m_Pass;
    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame&) override { queue.Enqueue(m_Pass); }
};

class RenderScaleTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        SetOverlay();
    }
    /// The UI: whatever m_Ui holds, at the window's size.
    void SetOverlay() {
        Render().SetOverlaySource([this](glm::ivec2) -> const engine::OverlayList& { return m_Ui; });
    }
    PixelGridPass& AddPixelGrid() { return Render().Pipeline().AddFeature<PassFeature<PixelGridPass>>("PixelGrid").m_Pass; }


    /// Rises of `channel` through mid-grey along row `y` (or column `x` when `alongRow` is false):
    /// a pattern of one frame pixel on, one off shows this many times per line of the frame.
    int Rises(int channel, bool alongRow, int line) const {
        const int n = alongRow ? FrameSize().x : FrameSize().y;
        int rises = 0;
        bool high = false;
        for (int i = 0; i < n; ++i) {
            const glm::u8vec4 p = alongRow ? Pixel(i, line) : Pixel(line, i);
            const bool now = p[channel] >= 128;
            if (now && !high && i > 0) ++rises;
            high = now;
        }
        return rises;
    }
    /// Pixels of row `y` whose `channel` is neither 0 nor 255.
    int Blended(int channel, int y) const {
        int count = 0;
        for (int x = 0; x < FrameSize().x; ++x) {
            const int v = Pixel(x, y)[channel];
            count += v != 0 && v != 255;
        }
        return count;
    }
    static bool NoGlError() { return glGetError() == GL_NO_ERROR; }

    engine::OverlayList m_Ui;
};

TEST_F(RenderScaleTest, AtScaleOneTheWindowIsDrawnExactlyAsWithoutAScale) {
    BuildNightScene(false);
    // Passes that read the camera's colour are part of what must not change.
    Render().Pipeline().AddFeature<PassFeature<CameraColourPass>>("CameraColour");
    m_Ui.AddQuad({10, 10}, {60, 30}, {0, 0}, {1, 1}, {1, 0.5f, 0, 0.8f}, nullptr);
    RenderFrame();
    const std::vector<std::uint8_t> before = FramePixels();
    EXPECT_EQ(Render().RenderSize(), kSmall);

    struct Case {
        const char* name;
        /// Drawn with first, for a frame.
        float detourScale;
        int detourLimit;
        /// Then drawn with and compared.
        int limit;
    };
    const Case kCases[] = {{"scale 1 again", 1.0f, 0, 0},
                           {"a limit of more rows than the window", 1.0f, 0, 1000},
                           {"back from half scale", 0.5f, 0, 0},
                           {"back from a limit", 1.0f, 72, 0}};
    bool detoured = false;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Render().SetRenderScale(c.detourScale);
        Render().SetRenderHeightLimit(c.detourLimit);
        RenderFrame();
        detoured = detoured || c.detourScale < 1.0f || c.detourLimit > 0;
        // Until a detour, the frame never left the window: no offscreen frame, no copy.
        EXPECT_EQ(m_Log.Contains("stretched onto"), detoured);
        Render().SetRenderScale(1.0f);
        Render().SetRenderHeightLimit(c.limit);
        RenderFrame();
        EXPECT_EQ(Render().RenderSize(), kSmall);
        ASSERT_EQ(FramePixels().size(), before.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < before.size(); ++i) differing += FramePixels()[i] != before[i];
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_TRUE(NoGlError());
}

TEST_F(RenderScaleTest, AtHalfScaleTheFramesPixelsAreStretchedWhileTheUiKeepsTheWindows) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    PixelGridPass& grid = AddPixelGrid();
    // A UI line one window pixel wide, over the grid (rows 20..119); the grid is counted below it.
    m_Ui.AddQuad({101, 20}, {102, 120}, {0, 0}, {1, 1}, {0, 0, 0, 1}, nullptr);
    const int row = 130;

    RenderFrame();
    EXPECT_EQ(grid.m_Size, kSmall);
    EXPECT_EQ(Rises(0, true, row), kSmall.x / 2);
    EXPECT_EQ(Blended(0, row), 0) << "at full scale every pixel is on or off";

    Render().SetRenderScale(0.5f);
    EXPECT_FLOAT_EQ(Render().RenderScale(), 0.5f);
    EXPECT_EQ(Render().RenderSize(), glm::ivec2(128, 72));
    RenderFrame();
    EXPECT_EQ(FrameSize(), kSmall) << "the picture keeps the window's size";
    EXPECT_EQ(grid.m_Size, glm::ivec2(128, 72)) << "passes are handed the frame's size";
    // Half as many columns and rows of the pattern, each smeared over two window pixels by the
    // filter: no pixel of a row away from the edges is fully on or off any more.
    EXPECT_NEAR(Rises(0, true, row), 128 / 2, 1);
    EXPECT_NEAR(Rises(1, false, 40), 72 / 2, 1);
    int blended = 0;
    for (int x = 2; x < kSmall.x - 2; ++x) {
        const int v = Pixel(x, row).r;
        blended += v > 20 && v < 235;
    }
    EXPECT_EQ(blended, kSmall.x - 4);
    // The UI line is one sharp pixel wide: drawn after the stretch, at the window's resolution.
    for (int y = 20; y < 120; y += 10) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Pixel(101, y), glm::u8vec4(0, 0, 0, 255));
        EXPECT_GT(Pixel(100, y).b, 250);
        EXPECT_GT(Pixel(102, y).b, 250);
    }
    EXPECT_TRUE(m_Log.Contains("the 3D frame is 128x72 with 1 sample per pixel, stretched onto 256x144"));
    EXPECT_TRUE(NoGlError());
}

TEST_F(RenderScaleTest, TheHeightLimitCapsTheRowsAndTheColumnsFollowTheWindowsAspect) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    PixelGridPass& grid = AddPixelGrid();
    struct Case {
        float scale;
        int limit;
        glm::ivec2 size;
    };
    const Case kCases[] = {
        {1.0f, 72, {128, 72}},   {0.5f, 100, {128, 72}},  // the scale already gives fewer rows
        {0.75f, 0, {192, 108}},  {1.0f, 36, {64, 36}},    {0.75f, 54, {96, 54}},
        {0.1f, 0, {64, 36}},     // the scale's floor, a quarter
        {1.0f, 144, {256, 144}}, // exactly the window's rows: the window itself
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", at most " << c.limit << " rows");
        Render().SetRenderScale(c.scale);
        Render().SetRenderHeightLimit(c.limit);
        EXPECT_EQ(Render().RenderHeightLimit(), c.limit);
        EXPECT_EQ(Render().RenderSize(), c.size);
        RenderFrame();
        EXPECT_EQ(FrameSize(), kSmall);
        EXPECT_EQ(grid.m_Size, c.size);
        // What was drawn has the frame's rows and columns, whatever the window has.
        EXPECT_NEAR(Rises(0, true, 70), c.size.x / 2, 2);
        EXPECT_NEAR(Rises(1, false, 128), c.size.y / 2, 2);
    }
    EXPECT_TRUE(NoGlError());
}

TEST_F(RenderScaleTest, PointsAndRaysStayInWindowPixelsAtAnyScale) {
    engine::Camera* camera = AddCamera({0, 1, -6}, {0, 1, 0});
    const glm::vec3 box(1.5f, 1.6f, 0.0f);
    AddFlatShape(engine::PrimitiveType::Box, box, {1, 1, 1, 1}, glm::vec3(0.4f));
    for (float scale : {1.0f, 0.5f, 0.3f}) {
        SCOPED_TRACE(scale);
        Render().SetRenderScale(scale);
        RenderFrame();
        EXPECT_EQ(camera->PixelSize(), kSmall);
        // Where the camera says the box is, the picture shows it.
        const glm::vec3 onScreen = camera->WorldToScreenPoint(box);
        EXPECT_GT(Pixel(static_cast<int>(onScreen.x), static_cast<int>(onScreen.y)).r, 200);
        EXPECT_LT(PixelAt({0.2f, 0.8f}).r, 10);
        // And a ray through that pixel goes through the box.
        const engine::ViewRay ray = camera->ScreenPointToRay({onScreen.x, onScreen.y});
        const glm::vec3 towardsBox = glm::normalize(box - ray.origin);
        EXPECT_GT(glm::dot(ray.direction, towardsBox), 0.9999f);
    }
}

TEST_F(RenderScaleTest, ScreenshotsAndKeptFramesAreTheWindowSizedPictureWithItsUi) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddPixelGrid();
    m_Ui.AddQuad({101, 20}, {102, 120}, {0, 0}, {1, 1}, {0, 0, 0, 1}, nullptr);
    Render().SetRenderScale(0.5f);
    Render().SetKeepLastFrame(true);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "nc-render-scale-test";
    std::filesystem::remove_all(folder);
    Render().RequestScreenshot(folder / "requested.png");
    RenderFrame();
    ASSERT_TRUE(Render().WriteLastFrame(folder / "kept.png"));
    for (const char* name : {"requested.png", "kept.png"}) {
        SCOPED_TRACE(name);
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* data = stbi_load((folder / name).c_str(), &width, &height, &channels, 4);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(glm::ivec2(width, height), kSmall);
        // Row 60 of the picture: the sharp UI line, and the stretched grid beside it, as read back.
        const std::size_t line = (60 * static_cast<std::size_t>(width) + 101) * 4;
        EXPECT_EQ(data[line], 0);
        EXPECT_EQ(data[line + 2], 0);
        const auto frameLine = static_cast<std::size_t>((60 * kSmall.x + 101) * 4);
        EXPECT_EQ(data[line + 4], FramePixels()[frameLine + 4]);
        stbi_image_free(data);
    }
    std::filesystem::remove_all(folder);
}

TEST_F(RenderScaleTest, AResizedWindowKeepsItsScale) {
    StartRenderer({320, 200}, engine::VideoBackend::EglSurfaceless);
    SetOverlay();
    AddCamera({0, 0, -2}, {0, 0, 0});
    PixelGridPass& grid = AddPixelGrid();
    Render().SetRenderScale(0.5f);
    RenderFrame();
    EXPECT_EQ(grid.m_Size, glm::ivec2(160, 100));
    Render().Surface()->Resize({160, 90});
    EXPECT_EQ(Render().RenderSize(), glm::ivec2(80, 45));
    RenderFrame();
    EXPECT_EQ(FrameSize(), glm::ivec2(160, 90));
    EXPECT_EQ(grid.m_Size, glm::ivec2(80, 45));
    EXPECT_NEAR(Rises(0, true, 40), 40, 1);
    // Growing past a height limit moves the frame off the window; shrinking under it, back on.
    Render().SetRenderScale(1.0f);
    Render().SetRenderHeightLimit(120);
    RenderFrame();
    EXPECT_EQ(grid.m_Size, glm::ivec2(160, 90));
    EXPECT_EQ(Blended(0, 40), 0);
    Render().Surface()->Resize({320, 240});
    RenderFrame();
    EXPECT_EQ(grid.m_Size, glm::ivec2(160, 120));
    EXPECT_EQ(FrameSize(), glm::ivec2(320, 240));
    EXPECT_NEAR(Rises(0, true, 100), 80, 1);
    EXPECT_TRUE(NoGlError());
}

TEST_F(RenderScaleTest, EffectsReadTheCameraColourOfASmallerOrMultisampledFrame) {
    const int maxSamples = GpuRenderer().MaxSamples();
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(1.0f));
    auto& pass = Render().Pipeline().AddFeature<PassFeature<CameraColourPass>>("CameraColour").m_Pass;
    struct Case {
        float scale;
        int samples;
    };
    const Case kCases[] = {{1.0f, 1}, {0.5f, 1}, {1.0f, 4}, {0.5f, 4}};
    for (const Case& c : kCases) {
        if (c.samples > maxSamples) continue;
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.samples << " samples");
        Render().SetRenderScale(c.scale);
        GpuRenderer().SetSamples(c.samples);
        EXPECT_EQ(GpuRenderer().Samples(), c.samples);
        // Copied out, wiped and copied back: the picture as drawn, nothing of the wipe.
        for (const auto mode : {CameraColourPass::Mode::RoundTrip, CameraColourPass::Mode::RoundTripHalfSize}) {
            SCOPED_TRACE(mode == CameraColourPass::Mode::RoundTrip ? "through a copy of its size" : "through a smaller copy");
            pass.m_Mode = mode;
            RenderFrame();
            EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 255, 255, 255));
            EXPECT_EQ(PixelAt({0.05f, 0.05f}), glm::u8vec4(0, 0, 0, 255));
        }
        // Drawn back tinted from the copy passes read.
        pass.m_Mode = CameraColourPass::Mode::Tint;
        RenderFrame();
        const glm::u8vec4 centre = PixelAt({0.5f, 0.5f});
        EXPECT_LE(centre.r, 1);
        EXPECT_GE(centre.g, 254);
        EXPECT_NEAR(centre.b, 128, 1);
        EXPECT_EQ(PixelAt({0.05f, 0.05f}), glm::u8vec4(0, 0, 0, 255));
        EXPECT_TRUE(NoGlError());
    }
    EXPECT_TRUE(GpuRenderer().ShaderErrors().empty());
}

TEST_F(RenderScaleTest, TheImageProbeReadsTheCameraFrameNotTheWindowUnderTheUi) {
    engine::Camera* camera = AddCamera({0, 0, -2}, {0, 0, 0});
    AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(1.0f));
    // A red panel over the middle of the window: the window's picture, never the camera's.
    m_Ui.AddQuad({100, 44}, {156, 100}, {0, 0}, {1, 1}, {1, 0, 0, 1}, nullptr);
    const struct {
        float scale;
        int samples;
    } kCases[] = {{1.0f, 1}, {0.5f, 1}, {1.0f, 4}, {0.5f, 4}};
    for (const auto& c : kCases) {
        if (c.samples > GpuRenderer().MaxSamples()) continue;
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.samples << " samples");
        Render().SetRenderScale(c.scale);
        GpuRenderer().SetSamples(c.samples);
        for (int frame = 0; frame < 4; ++frame) {
            camera->RequestImageProbe(0.25f);
            RenderFrame();
        }
        EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 0, 0, 255));
        const glm::vec3 mean = camera->LastProbedImage().mean;
        EXPECT_GT(mean.g, 0.95f) << "the probe saw the UI";
        EXPECT_GT(mean.r, 0.95f);
        EXPECT_GT(camera->LastProbedImage().frame, 0u);
    }
}

TEST_F(RenderScaleTest, FourSamplesSmoothTheEdgesTheFrameHadStaircased) {
    if (GpuRenderer().MaxSamples() < 4) GTEST_SKIP() << "the context has fewer than 4 samples";
    AddCamera({0, 0, -3}, {0, 0, 0});
    engine::MeshRenderer* box = AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(1.5f));
    box->GetTransform().SetEulerAngles({0.0f, 0.0f, 27.0f});
    auto edgePixels = [this]() { return CountPixels([](glm::u8vec4 p) { return p.r > 20 && p.r < 235; }); };
    RenderFrame();
    EXPECT_EQ(edgePixels(), 0) << "one sample: every pixel is in or out";
    GpuRenderer().SetSamples(4);
    RenderFrame();
    const int smoothed = edgePixels();
    // Along the quad's four edges of about 62 pixels each, pixels partly covered are blended; at
    // most two a row or column of an edge.
    EXPECT_GT(smoothed, 100);
    EXPECT_LT(smoothed, 4 * 62 * 2);
    EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 255, 255, 255));
    GpuRenderer().SetSamples(1000);
    EXPECT_EQ(GpuRenderer().Samples(), GpuRenderer().MaxSamples());
    EXPECT_TRUE(NoGlError());
}

TEST_F(RenderScaleTest, ANewKindOfCameraTargetIsWarmedUpBeforeItsFirstFrame) {
    BuildNightScene(false);
    Render().RequestWarmup();
    RenderFrame();
    RenderFrame();
    ASSERT_TRUE(GpuRenderer().Prewarmed());
    ASSERT_EQ(Stats().firstDraws, 0);
    const int warmups = m_Log.Count("warm-up of");
    // Into an offscreen frame, another size of it, a multisampled one, the window again: each
    // change of target warms up first (only the last one warmed up is remembered), so the frame
    // that shows it compiles nothing.
    const struct {
        float scale;
        int samples;
        bool warmsUp;
    } kSteps[] = {{0.5f, 1, true}, {0.75f, 1, false}, {0.75f, 4, true}, {1.0f, 1, true}, {1.0f, 1, false}, {0.5f, 1, true}};
    int expected = warmups;
    for (const auto& s : kSteps) {
        if (s.samples > GpuRenderer().MaxSamples()) continue;
        SCOPED_TRACE(testing::Message() << "scale " << s.scale << ", " << s.samples << " samples");
        Render().SetRenderScale(s.scale);
        GpuRenderer().SetSamples(s.samples);
        EXPECT_EQ(GpuRenderer().WarmupOutdated(), s.warmsUp);
        RenderFrame();
        expected += s.warmsUp ? 1 : 0;
        EXPECT_EQ(m_Log.Count("warm-up of"), expected);
        EXPECT_EQ(Stats().firstDraws, 0);
        EXPECT_FALSE(GpuRenderer().WarmupOutdated());
    }
}

TEST_F(RenderScaleTest, SettingsAreClampedAndKeptWithoutAGpu) {
    for (const engine::VideoBackend backend : {engine::VideoBackend::Auto, engine::VideoBackend::None}) {
        SCOPED_TRACE(engine::VideoBackendName(backend));
        StartRenderer(kSmall, backend);
        struct ScaleCase {
            float set, kept;
        };
        const ScaleCase kScales[] = {{0.5f, 0.5f},  {0.1f, 0.25f}, {-3.0f, 0.25f}, {1.7f, 1.0f},
                                     {0.8f, 0.8f},  {std::numeric_limits<float>::quiet_NaN(), 1.0f}};
        for (const ScaleCase& c : kScales) {
            Render().SetRenderScale(c.set);
            EXPECT_FLOAT_EQ(Render().RenderScale(), c.kept) << c.set;
        }
        Render().SetRenderScale(0.5f);
        EXPECT_EQ(Render().RenderSize(), glm::ivec2(128, 72));
        Render().SetRenderScale(1.0f);
        const int kLimits[][2] = {{100, 100}, {0, 0}, {-5, 0}, {72, 72}};
        for (const auto& l : kLimits) {
            Render().SetRenderHeightLimit(l[0]);
            EXPECT_EQ(Render().RenderHeightLimit(), l[1]) << l[0];
        }
        EXPECT_EQ(Render().RenderSize(), glm::ivec2(128, 72));
        Render().SetRenderHeightLimit(0);

        EXPECT_EQ(Render().QualityLevel(), engine::RenderQuality::kMedium);
        const int kLevels[][2] = {{0, 0}, {2, 2}, {-1, 0}, {7, 2}, {1, 1}};
        for (const auto& l : kLevels) {
            Render().SetQualityLevel(l[0]);
            EXPECT_EQ(Render().QualityLevel(), l[1]) << l[0];
        }
        // The test's renderer starts without vsync; offscreen and headless it is only kept.
        EXPECT_FALSE(Render().Vsync());
        Render().SetVsync(true);
        EXPECT_TRUE(Render().Vsync());
        Render().SetVsync(false);
        EXPECT_FALSE(Render().Vsync());
    }
}

TEST_F(RenderScaleTest, VsyncStartsAsTheSurfaceOptionsSay) {
    for (const bool vsync : {true, false}) {
        engine::SurfaceOptions options;
        options.backend = engine::VideoBackend::SdlOffscreen;
        options.size = kSmall;
        options.vsync = vsync;
        m_Render.reset();
        m_Render = std::make_unique<engine::RenderSystem>(GetEngine(), options);
        EXPECT_EQ(Render().Vsync(), vsync);
        // Offscreen there is no display to wait for: the surface says so.
        EXPECT_FALSE(Render().Surface()->SetVsync(true));
    }
}

TEST_F(RenderScaleTest, QualityPresetsRetuneTheRendererAndMediumIsTheDevicesOwn) {
    StartRenderer({1280, 720}, engine::VideoBackend::Auto);
    BuildNightScene(false);
    const engine::RendererTuning device = engine::RendererTuning::ForDevice(GpuRenderer().Device());
    const bool software = engine::RendererTuning::IsSoftwareRasteriser(GpuRenderer().Device());
    ASSERT_TRUE(software) << "these figures are llvmpipe's";
    struct Case {
        int level;
        glm::ivec2 size;
        float vertexLightLevel;
        int frameLights;
        bool standInsPerVertex;
    };
    const Case kCases[] = {{engine::RenderQuality::kLow, {960, 540}, 1.25f, 8, true},
                           {engine::RenderQuality::kHigh, {1280, 720}, -1.0f, device.maxFrameLights, false},
                           {engine::RenderQuality::kMedium, {1280, 720}, device.vertexLightLevel, device.maxFrameLights, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.level);
        Render().SetQualityLevel(c.level);
        EXPECT_EQ(Render().RenderSize(), c.size);
        const engine::RendererTuning& t = GpuRenderer().Tuning();
        EXPECT_FLOAT_EQ(t.vertexLightLevel, c.vertexLightLevel);
        EXPECT_EQ(t.maxFrameLights, c.frameLights);
        EXPECT_EQ(t.lightStandInsPerVertex, c.standInsPerVertex);
        EXPECT_EQ(GpuRenderer().Samples(), 1) << "a software rasteriser never multisamples";
        // What the preset does not name stays the device's.
        EXPECT_EQ(t.mergedMeshVertices, device.mergedMeshVertices);
        EXPECT_EQ(t.flushLightBatchesEarly, device.flushLightBatchesEarly);
        RenderFrame();
        EXPECT_EQ(FrameSize(), glm::ivec2(1280, 720));
        EXPECT_GT(Brightness({0.3f, 0.6f}, {0.7f, 0.9f}), 10.0f) << "the lit ground shows";
    }
    // The game's own limit and the preset's: the smaller wins.
    Render().SetQualityLevel(engine::RenderQuality::kLow);
    Render().SetRenderHeightLimit(360);
    EXPECT_EQ(Render().RenderSize(), glm::ivec2(640, 360));
    Render().SetRenderHeightLimit(600);
    EXPECT_EQ(Render().RenderSize(), glm::ivec2(960, 540));
    Render().SetQualityLevel(engine::RenderQuality::kMedium);
    EXPECT_EQ(Render().RenderSize(), glm::ivec2(1067, 600));
}

TEST(RenderQuality, AGpuGetsFourSamplesAtHighAndEveryPresetKeepsTheTuningItDoesNotName) {
    const struct {
        int level;
        bool software;
        int samples;
        int rows;
    } kCases[] = {{0, true, 1, 540}, {1, true, 1, 0}, {2, true, 1, 0}, {0, false, 1, 720}, {1, false, 1, 0}, {2, false, 4, 0}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << (c.software ? " software" : " gpu"));
        const engine::RenderQuality q = engine::RenderQuality::ForLevel(c.level, c.software);
        EXPECT_EQ(q.samples, c.samples);
        EXPECT_EQ(q.maxRenderRows, c.rows);
        const engine::RendererTuning device = c.software ? engine::RendererTuning::SoftwareRasteriser() : engine::RendererTuning::Gpu();
        const engine::RendererTuning tuned = q.Tune(device);
        EXPECT_EQ(tuned.mergedMeshVertices, device.mergedMeshVertices);
        EXPECT_EQ(tuned.temporaryIdleFrames, device.temporaryIdleFrames);
        if (c.level == engine::RenderQuality::kMedium) {
            EXPECT_FLOAT_EQ(tuned.vertexLightLevel, device.vertexLightLevel);
            EXPECT_EQ(tuned.maxVertexLights, device.maxVertexLights);
            EXPECT_EQ(tuned.lightStandInsPerVertex, device.lightStandInsPerVertex);
            EXPECT_EQ(tuned.maxFrameLights, device.maxFrameLights);
        }
        if (c.level == engine::RenderQuality::kHigh) {
            EXPECT_LT(tuned.vertexLightLevel, 0.0f);
            EXPECT_FALSE(tuned.lightStandInsPerVertex);
        }
    }
    EXPECT_EQ(engine::RenderQuality::ForLevel(-4, true).maxRenderRows, 540);
    EXPECT_EQ(engine::RenderQuality::ForLevel(9, false).samples, 4);
}

TEST(RenderResolution, TheFrameFollowsTheWindowsAspectAndNeverVanishes) {
    const struct {
        float scale;
        int maxRows;
        glm::ivec2 window, size;
    } kCases[] = {
        {1.0f, 0, {1280, 720}, {1280, 720}},   {0.5f, 0, {1280, 720}, {640, 360}},  {1.0f, 540, {1920, 1080}, {960, 540}},
        {0.5f, 540, {1920, 1080}, {960, 540}}, {0.25f, 0, {2, 2}, {1, 1}},          {0.25f, 0, {0, 0}, {1, 1}},
        {1.0f, 720, {1280, 720}, {1280, 720}}, {0.9f, 0, {1001, 333}, {902, 300}},   {1.0f, 1, {1280, 720}, {2, 1}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.maxRows << " " << c.window.x << "x" << c.window.y);
        EXPECT_EQ((engine::RenderResolution{c.scale, c.maxRows}.SizeFor(c.window)), c.size);
    }
}

}  // namespace
}  // namespace testing_support

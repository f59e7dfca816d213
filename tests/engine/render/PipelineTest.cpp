/*
 * Drives the render pipeline's extension points on small scenes and checks the pixels read back.
 * The passes record commands into the buffer they are handed, and reach a frame in one of two
 * ways: a feature added to the pipeline enqueues its own pass, or a begin-camera callback enqueues
 * one on the camera being rendered. The pass objects outlive single frames, so tests change their
 * settings between frames and read their execution counters afterwards. Those counters also serve
 * the headless runs, where no pixels can be compared. Callbacks capture test locals by reference
 * and are registered globally, so each test that adds one removes it by id before it ends.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RendererData.h"

namespace testing_support {
namespace {

/// Multiplies the finished image by a colour: copies the camera target aside, then draws it back
/// through a material with its own fragment source.
class TintPass final : public engine::RenderPass {
public:
    // The shader reads the blit's source as _MainTex. _Tint is not set here; the test supplies it
    // through GetMaterial().
    TintPass()
        : engine::RenderPass("Tint", engine::RenderPassEvent::AfterTransparent),
          m_Material(engine::Shader::Create("Tint", engine::Shader::Geometry::FullScreen, R"(
uniform sampler2D _MainTex;
uniform vec4 _Tint;
void main() { o_Color = texture(_MainTex, v_Uv) * _Tint; }
)")) {}

    engine::Material& GetMaterial() { return m_Material; }
    int m_Executed = 0;

    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame&) override {
        ++m_Executed;
        // The copy is needed because a target cannot be reliably sampled while it is being drawn
        // into.
        const auto copy = engine::RenderTargetId::Temporary("_TintSource");
        commands.GetTemporaryRT("_TintSource", {});
        commands.Blit(engine::RenderTargetId::Camera(), copy);
        commands.Blit(copy, engine::RenderTargetId::Camera(), &m_Material);
        // Released after the second blit is recorded, since that blit still reads the copy.
        commands.ReleaseTemporaryRT("_TintSource");
    }

private:
    engine::Material m_Material;
};

class TintFeature final : public engine::RendererFeature {
public:
    TintFeature() : engine::RendererFeature("Tint") {}
    // Held by value in the feature, so its material and counter last from frame to frame.
    TintPass m_Pass;
    // There is no check of the active flag here; the tests expect the pass not to run while the
    // feature is inactive.
    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame&) override { queue.Enqueue(m_Pass); }
};

/// Draws the objects of one layer in a flat colour into "_MaskSoildColor", then paints the screen
/// from that mask: what later effects (outlines, night vision highlights) are built on.
class MaskPass final : public engine::RenderPass {
public:
    // The paint shader takes its alpha from the mask's red channel: a marked pixel (1, 0, 0)
    // covers the picture with red, and an empty one (0, 0, 0) has alpha 0 and leaves it as it was.
    explicit MaskPass(int layer)
        : engine::RenderPass("Mask", engine::RenderPassEvent::AfterTransparent),
          m_Layer(layer),
          m_Solid(engine::Shader::Unlit()),
          m_Paint(engine::Shader::Create("PaintMask", engine::Shader::Geometry::FullScreen, R"(
uniform sampler2D _MaskSoildColor;
void main() {
    vec4 mask = texture(_MaskSoildColor, v_Uv);
    o_Color = vec4(mask.rgb, mask.r);
}
)")) {
        // The colour must have red in it, because the paint shader uses red as coverage; a pure
        // green mask would paint nothing.
        m_Solid.SetColor("_BaseColor", {1, 0, 0, 1});
        // Without blending, the full-screen draw would also overwrite the unmarked pixels, with
        // black.
        m_Paint.SetBlendMode(engine::BlendMode::Alpha);
    }

    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame&) override {
        const auto mask = engine::RenderTargetId::Temporary("_MaskSoildColor");
        engine::RenderTextureDesc desc;
        desc.depthBuffer = true;
        commands.GetTemporaryRT("_MaskSoildColor", desc);
        commands.SetRenderTarget(mask);
        // Zero everywhere means "not marked", so whatever the draw below does not cover stays
        // transparent when painted.
        commands.ClearRenderTarget(true, true, {0, 0, 0, 0});
        // The layer index becomes a bit mask: layer 7 gives 1 << 7 = 128. The override material
        // replaces the objects' own, so their colours do not reach the mask.
        commands.DrawRenderers(1u << m_Layer, engine::RenderQueueRange::Opaque, &m_Solid);
        // Switching back must come before the paint, which would otherwise draw into the very mask
        // it samples.
        commands.SetRenderTarget(engine::RenderTargetId::Camera());
        // Nothing hands the mask to m_Paint: its sampler has the same name as the temporary
        // target, and that name is the whole link between them.
        commands.DrawFullScreen(m_Paint);
    }

private:
    int m_Layer;
    engine::Material m_Solid;
    engine::Material m_Paint;
};

class MaskFeature final : public engine::RendererFeature {
public:
    explicit MaskFeature(int layer) : engine::RendererFeature("Mask"), m_Pass(layer) {}
    MaskPass m_Pass;
    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame&) override { queue.Enqueue(m_Pass); }
};

/// Fills the camera target with one colour at a chosen event.
class FillPass final : public engine::RenderPass {
public:
    FillPass(engine::RenderPassEvent event, glm::vec4 colour) : engine::RenderPass("Fill", event), m_Colour(colour) {}
    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame&) override {
        // Sets no target of its own, so it relies on the camera target being current when the pass
        // starts.
        commands.ClearRenderTarget(false, true, m_Colour);
    }

private:
    glm::vec4 m_Colour;
};

class FillFeature final : public engine::RendererFeature {
public:
    FillFeature(engine::RenderPassEvent event, glm::vec4 colour) : engine::RendererFeature("Fill"), m_Pass(event, colour) {}
    FillPass m_Pass;
    void AddRenderPasses(engine::RenderPassQueue& queue, const engine::CameraFrame&) override { queue.Enqueue(m_Pass); }
};

class PipelineTest : public RenderTest {};

/// Paints the camera target with one pass of a shader whose passes paint red, green and blue.
class PaintPass final : public engine::RenderPass {
public:
    // Pass 2 adds its texture sample times 0.0, so it reads _MainTex as a blit shader does while
    // its output stays pure blue.
    PaintPass()
        : engine::RenderPass("Paint", engine::RenderPassEvent::AfterTransparent),
          m_Material(engine::Shader::CreatePasses("Paint", engine::Shader::Geometry::FullScreen,
                                                  {"void main() { o_Color = vec4(1, 0, 0, 1); }", "void main() { o_Color = vec4(0, 1, 0, 1); }",
                                                   "uniform sampler2D _MainTex;\n"
                                                   "void main() { o_Color = vec4(0, 0, 1, 1) + texture(_MainTex, v_Uv) * 0.0; }"})) {}
    int m_Pass = 0;
    bool m_Blit = false;
    int m_Executed = 0;

    void Execute(engine::CommandBuffer& commands, const engine::CameraFrame&) override {
        ++m_Executed;
        // Both branches cover the whole camera target with the chosen pass; the blit goes through
        // a temporary so that it does not read the target it writes.
        if (m_Blit) {
            commands.GetTemporaryRT("_PaintSource", {});
            commands.Blit(engine::RenderTargetId::Camera(), engine::RenderTargetId::Temporary("_PaintSource"));
            commands.Blit(engine::RenderTargetId::Temporary("_PaintSource"), engine::RenderTargetId::Camera(), &m_Material, m_Pass);
        } else {
            commands.SetRenderTarget(engine::RenderTargetId::Camera());
            commands.DrawFullScreen(m_Material, m_Pass);
        }
    }

private:
    engine::Material m_Material;
};

TEST_F(PipelineTest, AFullScreenDrawOrBlitUsesThePassItNames) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    PaintPass paint;
    const int id = engine::RenderEvents::AddBeginCameraRendering([&](engine::Camera& camera) { camera.EnqueuePass(paint); });
    struct Case {
        int pass;
        bool blit;
        glm::u8vec4 colour;
    };
    // Green is asked for both by draw and by blit: a path that ignored the index would fall back
    // to pass 0 and show red.
    const Case kCases[] = {
        {0, false, {255, 0, 0, 255}}, {1, false, {0, 255, 0, 255}}, {2, true, {0, 0, 255, 255}},
        {1, true, {0, 255, 0, 255}},  {7, false, {255, 0, 0, 255}},  // a pass it does not have: pass 0
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "pass " << c.pass << (c.blit ? " by blit" : " drawn"));
        paint.m_Pass = c.pass;
        paint.m_Blit = c.blit;
        RenderFrame();
        EXPECT_EQ(PixelAt({0.5f, 0.5f}), c.colour);
    }
    EXPECT_TRUE(GpuRenderer().ShaderErrors().empty());
    engine::RenderEvents::RemoveBeginCameraRendering(id);
}

TEST_F(PipelineTest, APassEnqueuedOnACameraRunsInThatCamerasFrameOnly) {
    engine::Camera* main = AddCamera({0, 0, -2}, {0, 0, 0});
    main->SetRect({0.0f, 0.0f, 0.5f, 1.0f});
    engine::Camera* other = AddCamera({0, 0, -2}, {0, 0, 0});
    // The callback below picks cameras by tag, so this one must not carry the main camera's tag or
    // its half would be painted too.
    other->GetObject().SetTag("Untagged");
    other->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
    AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1});
    PaintPass paint;
    // Lets the callback stay registered while it stops enqueuing, which shows that an enqueued
    // pass lasts for one frame.
    bool inject = true;
    const int id = engine::RenderEvents::AddBeginCameraRendering([&](engine::Camera& camera) {
        if (inject && camera.GetObject().CompareTag(engine::Camera::kMainCameraTag)) camera.EnqueuePass(paint);
    });
    RenderFrame();
    EXPECT_EQ(paint.m_Executed, 1);
    // The sampled points lie near the bottom corners, clear of the box, so without the paint they
    // show the black background.
    EXPECT_EQ(PixelAt({0.1f, 0.1f}), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(PixelAt({0.9f, 0.1f}), glm::u8vec4(0, 0, 0, 255)) << "the other camera's half is its own";
    // Not enqueued again: gone from the next frame.
    inject = false;
    RenderFrame();
    EXPECT_EQ(paint.m_Executed, 1);
    EXPECT_EQ(PixelAt({0.1f, 0.1f}), glm::u8vec4(0, 0, 0, 255));
    // Headless, the same.
    inject = true;
    StartRenderer(kSmall, engine::VideoBackend::None);
    Step();
    // The callback survived the change of renderer, so one more step takes the count from 1 to 2.
    EXPECT_EQ(paint.m_Executed, 2);
    engine::RenderEvents::RemoveBeginCameraRendering(id);
}

TEST_F(PipelineTest, TheTintPassChangesPixelsOnlyWhileItsFeatureIsActive) {
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1}, glm::vec3(1.0f));
    TintFeature& tint = Render().Pipeline().AddFeature<TintFeature>();
    tint.m_Pass.GetMaterial().SetColor("_Tint", {0, 1, 0.5f, 1});
    EXPECT_EQ(Render().Pipeline().Feature("Tint"), &tint);

    struct Frame {
        bool active;
        glm::u8vec4 centre;
    };
    // White times the tint (0, 1, 0.5) gives 0, 255 and 127.5, hence 128 with a tolerance of 1.
    // Turning the feature off and on again also shows that the tint colour is kept.
    const Frame kFrames[] = {{true, {0, 255, 128, 255}}, {false, {255, 255, 255, 255}}, {true, {0, 255, 128, 255}}};
    int executed = 0;
    for (const Frame& f : kFrames) {
        tint.SetActive(f.active);
        RenderFrame();
        const glm::u8vec4 c = PixelAt({0.5f, 0.5f});
        EXPECT_NEAR(c.r, f.centre.r, 1);
        EXPECT_NEAR(c.g, f.centre.g, 1);
        EXPECT_NEAR(c.b, f.centre.b, 1);
        // The black background stays black either way.
        EXPECT_EQ(PixelAt({0.02f, 0.02f}), glm::u8vec4(0, 0, 0, 255));
        // Inactive frames must not count, so the expected totals run 1, 1, 2.
        if (f.active) ++executed;
        EXPECT_EQ(tint.m_Pass.m_Executed, executed);
    }
}

TEST_F(PipelineTest, PassesRunAtTheirEventBetweenTheQueues) {
    struct Case {
        engine::RenderPassEvent event;
        bool transparentShows;
        bool opaqueShows;
    };
    // A red fill at each event: the transparent quad drawn after it shows, the opaque one does not.
    const Case kCases[] = {{engine::RenderPassEvent::AfterOpaque, true, false},
                           {engine::RenderPassEvent::BeforeTransparent, true, false},
                           {engine::RenderPassEvent::AfterTransparent, false, false}};
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddFlatShape(engine::PrimitiveType::Quad, {-0.4f, 0, 0}, {0, 0, 1, 1}, glm::vec3(0.5f));
    engine::MeshRenderer* glass = AddFlatShape(engine::PrimitiveType::Quad, {0.4f, 0, -0.1f}, {0, 1, 0, 0.5f}, glm::vec3(0.5f));
    // Blending is what makes this quad transparent, so that it is drawn after the opaque one.
    glass->GetMaterial().SetBlendMode(engine::BlendMode::Alpha);
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        // The event is fixed when the pass is constructed, so each case needs a new feature, and
        // the previous fill must go or it would still run at its own event. In the first case
        // there is nothing to remove.
        Render().Pipeline().RemoveFeature("Fill");
        Render().Pipeline().AddFeature<FillFeature>(c.event, glm::vec4(1, 0, 0, 1));
        RenderFrame();
        const glm::u8vec4 opaque = PixelAt({0.40f, 0.5f});
        const glm::u8vec4 transparent = PixelAt({0.60f, 0.5f});
        EXPECT_EQ(opaque.b > 200, c.opaqueShows);
        // The threshold is lower than for the opaque quad because green at alpha 0.5 over the red
        // fill reaches only about 128.
        EXPECT_EQ(transparent.g > 100, c.transparentShows);
        // No quad covers this corner, so it shows the fill itself in each case.
        EXPECT_GT(PixelAt({0.02f, 0.02f}).r, 250);
    }
}

TEST_F(PipelineTest, ATemporaryTargetIsSampledByItsGlobalName) {
    constexpr int kMarked = 7;
    AddCamera({0, 0, -4}, {0, 0, 0});
    // Both boxes are blue, so red on the left one can come only from the mask.
    engine::MeshRenderer* marked = AddFlatShape(engine::PrimitiveType::Box, {-1, 0, 0}, {0, 0, 1, 1});
    marked->GetObject().SetLayer(kMarked);
    AddFlatShape(engine::PrimitiveType::Box, {1, 0, 0}, {0, 0, 1, 1});
    Render().Pipeline().AddFeature<MaskFeature>(kMarked);
    RenderFrame();
    // Only the object on the marked layer went into the mask and came back red.
    const glm::u8vec4 left = PixelAt({0.33f, 0.5f});
    const glm::u8vec4 right = PixelAt({0.67f, 0.5f});
    EXPECT_GT(left.r, 250);
    EXPECT_LT(left.b, 5);
    EXPECT_LT(right.r, 5);
    EXPECT_GT(right.b, 250);
    EXPECT_TRUE(GpuRenderer().ShaderErrors().empty());
}

TEST_F(PipelineTest, BeginCameraCallbacksRunForEachCameraBeforeItDraws) {
    engine::Camera* first = AddCamera({0, 0, -2}, {0, 0, 0});
    engine::Camera* second = AddCamera({0, 0, -2}, {0, 0, 0});
    second->SetDepth(1.0f);
    // The second camera draws over the first one's image instead of wiping it.
    second->SetClearFlags(engine::CameraClear::Nothing);
    engine::MeshRenderer* quad = AddFlatShape(engine::PrimitiveType::Quad, {0, 0, 0}, {1, 1, 1, 1});
    std::vector<engine::Camera*> order;
    // Moving an object in the callback moves it for that camera's image.
    const int id = engine::RenderEvents::AddBeginCameraRendering([&](engine::Camera& camera) {
        order.push_back(&camera);
        // At x = 100 the quad is out of the first camera's view, and at 0 it is in front of the
        // second. The white centre checked below therefore comes from the second camera.
        quad->GetTransform().SetPosition({&camera == first ? 100.0f : 0.0f, 0.0f, 0.0f});
    });
    RenderFrame();
    EXPECT_EQ(order, (std::vector<engine::Camera*>{first, second}));
    EXPECT_GT(PixelAt({0.5f, 0.5f}).r, 250);
    engine::RenderEvents::RemoveBeginCameraRendering(id);
    RenderFrame();
    // Still the two entries of the first frame: the removed callback did not run in the second.
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(PipelineTest, HeadlessRunsTheSameCallbacksAndPassesWithoutDrawing) {
    StartRenderer(kSmall, engine::VideoBackend::None);
    EXPECT_FALSE(Render().HasGpu());
    EXPECT_EQ(Render().ScreenSize(), kSmall);
    AddCamera({0, 0, -2}, {0, 0, 0});
    AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 1, 1, 1});
    TintFeature& tint = Render().Pipeline().AddFeature<TintFeature>();
    int callbacks = 0;
    const int id = engine::RenderEvents::AddBeginCameraRendering([&](engine::Camera&) { ++callbacks; });
    Step();
    Step();
    // One camera and two steps give two callbacks, and the tint pass runs as often.
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(tint.m_Pass.m_Executed, 2);
    tint.SetActive(false);
    Step();
    EXPECT_EQ(tint.m_Pass.m_Executed, 2);
    EXPECT_EQ(Render().Stats().drawCalls, 0);
    const std::filesystem::path file = m_TempDir / "headless.png";
    Render().RequestScreenshot(file);
    // The request is dealt with during a frame, so this step has to come before the checks: no
    // file appears, and the log mentions "headless".
    Step();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(m_Log.Contains("headless"));
    engine::RenderEvents::RemoveBeginCameraRendering(id);
}

}  // namespace
}  // namespace testing_support

#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/render/RendererTuning.h"

#include <cstdlib>

namespace testing_support {
namespace {

/// Small meshes merged into one stream on the CPU must draw exactly what instancing draws, and the
/// vertices kept from the last frame must follow every change of what they were made from.
class MergedDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        engine::RendererTuning merged = engine::RendererTuning::SoftwareRasteriser();
        merged.mergedMeshVertices = 128;
        GpuRenderer().SetTuning(merged);
    }

    /// The frame as instancing draws it, then the tuning set back.
    std::vector<std::uint8_t> Unmerged() {
        const engine::RendererTuning merged = GpuRenderer().Tuning();
        engine::RendererTuning instanced = merged;
        instanced.mergedMeshVertices = 0;
        GpuRenderer().SetTuning(instanced);
        RenderFrame();
        std::vector<std::uint8_t> frame = FramePixels();
        m_UnmergedTriangles = Stats().triangles;
        GpuRenderer().SetTuning(merged);
        return frame;
    }

    /// Pixels of the last frame that differ from `other` by more than the rounding of a transform
    /// done on the CPU instead of in the vertex shader.
    int DifferentPixels(const std::vector<std::uint8_t>& other) const {
        const std::vector<std::uint8_t>& frame = FramePixels();
        int different = 0;
        for (std::size_t i = 0; i + 3 < frame.size() && i + 3 < other.size(); i += 4) {
            int worst = 0;
            for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{frame[i + c]} - int{other[i + c]}));
            if (worst > 2) ++different;
        }
        return different;
    }

    std::int64_t m_UnmergedTriangles = 0;
};

TEST_F(MergedDrawTest, AMergedCrowdLooksAsInstancedAndSendsNoMoreTriangles) {
    AddCamera({0, 25, -20}, {0, 0, 8}, 60.0f);
    AddLight(engine::LightType::Directional, {0, 10, 0}, {0.3f, 0, 1}, 1.0f);
    for (int i = 0; i < 150; ++i) {
        const glm::vec4 colour(static_cast<float>(i % 5) / 4.0f, static_cast<float>(i % 3) / 2.0f, 0.5f, 1.0f);
        engine::Object* person = Create("Person");
        person->GetTransform().SetPosition({static_cast<float>(i % 15) * 1.5f - 10.0f, 0.0f, static_cast<float>(i / 15) * 1.5f});
        person->GetTransform().SetEulerAngles({0.0f, static_cast<float>(i * 37 % 360), 0.0f});
        for (int part = 0; part < 10; ++part)
            AddShape(engine::PrimitiveType::Box, {0.0f, 0.2f * static_cast<float>(part), 0.0f}, colour, glm::vec3(0.4f, 0.18f, 0.3f), person);
    }
    const std::vector<std::uint8_t> instanced = Unmerged();
    EXPECT_EQ(m_UnmergedTriangles, 1500 * 12);
    RenderFrame();
    EXPECT_EQ(Stats().instances, 1500);
    EXPECT_LE(Stats().drawCalls, 3);
    // Only faces turned away are left out: at least one face of every box is turned to the camera.
    EXPECT_LT(Stats().triangles, m_UnmergedTriangles);
    EXPECT_GE(Stats().triangles, 1500 * 2);
    EXPECT_LE(DifferentPixels(instanced), FrameSize().x * FrameSize().y / 1000);
}

TEST_F(MergedDrawTest, KeptVerticesFollowAMoveARecolourAMeshChangeAndTheCamera) {
    engine::Camera* camera = AddCamera({0, 0, -6}, {0, 0, 0});
    engine::MeshRenderer* moving = AddFlatShape(engine::PrimitiveType::Box, {-2, 0, 0}, {1, 0, 0, 1});
    AddFlatShape(engine::PrimitiveType::Box, {2, 0, 0}, {0, 1, 0, 1});
    RenderFrame();
    ASSERT_EQ(Stats().drawCalls, 1) << "the two boxes are one merged draw";
    ASSERT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(0, 0, 0, 255));

    struct Step {
        const char* what;
        void (*change)(engine::MeshRenderer& moving, engine::Camera& camera);
        /// Blue in the middle of the image after it (the camera still on the moved shape).
        bool blueInTheMiddle;
    };
    const Step kSteps[] = {
        {"moved to the middle", [](engine::MeshRenderer& m, engine::Camera&) { m.GetTransform().SetPosition({0, 0, 0}); }, false},
        {"recoloured", [](engine::MeshRenderer& m, engine::Camera&) { m.GetMaterial().SetColor("_BaseColor", {0, 0, 1, 1}); }, true},
        {"given another mesh",
         [](engine::MeshRenderer& m, engine::Camera&) { m.SetMesh(engine::Primitives::Shared(engine::PrimitiveType::Cone)); }, true},
        {"the camera moved",
         [](engine::MeshRenderer&, engine::Camera& c) { 
             c.GetTransform().SetPosition({-3.0f, 4.0f, -4.0f});
             c.GetTransform().LookAt({0, 0, 0});
         }, false},
        {"turned", [](engine::MeshRenderer& m, engine::Camera&) { m.GetTransform().SetEulerAngles({0, 40, 30}); }, false},
        {"scaled", [](engine::MeshRenderer& m, engine::Camera&) { m.GetTransform().SetLocalScale({2.0f, 0.5f, 1.0f}); }, false},
    };
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.what);
        step.change(*moving, *camera);
        RenderFrame();
        ASSERT_EQ(Stats().drawCalls, 1) << "still one merged draw";
        const std::vector<std::uint8_t> merged = FramePixels();
        const std::vector<std::uint8_t> instanced = Unmerged();
        m_Frame = merged;
        EXPECT_LE(DifferentPixels(instanced), FrameSize().x * FrameSize().y / 1000);
        if (step.blueInTheMiddle) {
            EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(0, 0, 255, 255));
        }
    }
}

TEST(RendererTuningTest, SoftwareRasterisersAreToldFromGpusByTheirRendererString) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case kCases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
        {"softpipe", true},
        {"SwiftShader Device (Subzero) (0x0000C0DE)", true},
        {"Software Rasterizer", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"GDI Generic", true},
        // GPU drivers built on LLVM name it too.
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"Mali-G78", false},
        {"", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.renderer);
        EXPECT_EQ(engine::RendererTuning::IsSoftwareRasteriser(c.renderer), c.software);
        EXPECT_EQ(engine::RendererTuning::ForDevice(c.renderer).mergedMeshVertices > 0, c.software);
    }
}

}  // namespace
}  // namespace testing_support

/*
 * Checks how the renderer groups shapes into instanced draws, by reading its frame statistics and
 * the pixels it drew. Shapes are added to a scene, a frame is rendered, and the counts are read
 * from that frame. The last test follows one mesh's GPU copy from upload through an edit to its
 * deletion.
 */
#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/render/Gl.h"
#include "engine/render/Primitives.h"

namespace testing_support {
namespace {

class InstancingTest : public RenderTest {
protected:
    /// 150 people of 10 box parts in a grid, each person in its own colour.
    void BuildCrowd() {
        AddCamera({0, 25, -20}, {0, 0, 8}, 60.0f);
        AddLight(engine::LightType::Directional, {0, 10, 0}, {0.3f, 0, 1}, 1.0f);
        for (int i = 0; i < 150; ++i) {
            engine::Object* person = Create("Person");
            // The division by 15 is done in whole numbers before the cast and gives the row:
            // person 17 is in column 2, row 1, at x = -7, z = 1.5.
            person->GetTransform().SetPosition({static_cast<float>(i % 15) * 1.5f - 10.0f, 0.0f, static_cast<float>(i / 15) * 1.5f});
            // Five reds and three greens make 15 mixes, which repeat with every row of 15.
            const glm::vec4 colour(static_cast<float>(i % 5) / 4.0f, static_cast<float>(i % 3) / 2.0f, 0.5f, 1.0f);
            for (int part = 0; part < 10; ++part)
                AddShape(engine::PrimitiveType::Box, {0.0f, 0.2f * static_cast<float>(part), 0.0f}, colour, glm::vec3(0.4f, 0.18f, 0.3f),
                         person);
        }
    }
};

TEST_F(InstancingTest, FifteenHundredPartsInTheirOwnColoursCostAHandfulOfDraws) {
    BuildCrowd();
    RenderFrame();
    // 150 people times 10 parts. The draw limit below is far under one draw for each part.
    EXPECT_EQ(Stats().instances, 1500);
    EXPECT_LE(Stats().drawCalls, 10);
    EXPECT_LE(Stats().batches, 2);
}

TEST_F(InstancingTest, EachInstanceKeepsItsOwnColour) {
    AddCamera({0, 0, -4}, {0, 0, 0});
    const glm::vec4 kColours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) AddFlatShape(engine::PrimitiveType::Box, {static_cast<float>(i - 1) * 1.6f, 0, 0}, kColours[i]);
    RenderFrame();
    EXPECT_EQ(Stats().batches, 1);
    const glm::vec2 kWhere[] = {{0.27f, 0.5f}, {0.5f, 0.5f}, {0.73f, 0.5f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const glm::u8vec4 p = PixelAt(kWhere[i]);
        // Comparing exactly works because the shapes are flat and their channels are 0 or 1, which
        // are stored as 0 or 255 without rounding.
        EXPECT_EQ(glm::vec3(p) / 255.0f, glm::vec3(kColours[i]));
    }
}

TEST_F(InstancingTest, ADifferentPropertyOrMeshStartsAnotherBatch) {
    AddCamera({0, 0, -6}, {0, 0, 0});
    AddFlatShape(engine::PrimitiveType::Box, {-2, 0, 0}, {1, 0, 0, 1});
    AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {0, 1, 0, 1});
    RenderFrame();
    EXPECT_EQ(Stats().batches, 1);
    // Colour alone did not split the two boxes, but another mesh does.
    AddFlatShape(engine::PrimitiveType::Sphere, {2, 0, 0}, {0, 0, 1, 1});
    RenderFrame();
    EXPECT_EQ(Stats().batches, 2);
    engine::MeshRenderer* odd = AddFlatShape(engine::PrimitiveType::Box, {0, 2, 0}, {1, 1, 0, 1});
    // The mesh is the same box as before, so the property is what forces the third batch.
    odd->GetMaterial().SetFloat("_Strength", 3.0f);
    RenderFrame();
    EXPECT_EQ(Stats().batches, 3);
    EXPECT_EQ(Stats().instances, 4);
}

TEST_F(InstancingTest, AMeshIsSentAgainWhenEditedAndItsGpuCopyGoesWithIt) {
    AddCamera({0, 0, -4}, {0, 0, 0});
    // Big enough to be drawn from its own copy, not merged into a frame's stream.
    std::shared_ptr<engine::Mesh> ball = engine::Primitives::Sphere(0.5f, 24, 16);
    // At or below this limit the checks on the mesh's own copy would have nothing to look at.
    ASSERT_GT(ball->Vertices().size(), GpuRenderer().Tuning().mergedMeshVertices);
    engine::MeshRenderer* shape = AddFlatShape(engine::PrimitiveType::Box, {0, 0, 0}, {1, 0, 0, 1});
    shape->SetMesh(ball);
    RenderFrame();
    ASSERT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(255, 0, 0, 255));
    const engine::GpuResources& gpu = GpuRenderer().Resources();
    // The id and the GL name are saved now, because the mesh they come from is destroyed before
    // the last checks.
    const std::uint64_t id = ball->Id();
    ASSERT_NE(gpu.FindMesh(id), nullptr);
    const GLuint vertexArray = gpu.FindMesh(id)->vertexArray;

    // Moved a metre to the right in place: the copy follows the edit.
    for (engine::MeshVertex& v : ball->MutableVertices()) v.position.x += 1.0f;
    ball->MarkChanged();
    RenderFrame();
    // The ball now spans x from 0.5 to 1.5, so the middle of the picture shows the black
    // background.
    EXPECT_EQ(PixelAt({0.5f, 0.5f}), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(gpu.FindMesh(id)->version, ball->Version());

    // Gone with the renderer running: its copy is deleted at the next frame.
    shape->SetMesh(nullptr);
    // The shape's reference was dropped just before. This releases the test's own, and with it the
    // mesh.
    ball.reset();
    RenderFrame();
    EXPECT_EQ(gpu.FindMesh(id), nullptr);
    EXPECT_EQ(glIsVertexArray(vertexArray), GL_FALSE);
}

}  // namespace
}  // namespace testing_support

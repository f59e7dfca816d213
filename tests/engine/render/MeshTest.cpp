#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

namespace engine {
namespace {

/// Signed volume by the divergence theorem: positive when every face winds clockwise seen from
/// outside, as the renderer's front faces do; a face turned the wrong way subtracts.
float SignedVolume(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    double sum = 0.0;
    // Steps a whole triangle at a time; an incomplete triple at the end is skipped and an empty
    // mesh gives 0.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const glm::dvec3 a = v[idx[i]].position;
        const glm::dvec3 b = v[idx[i + 1]].position;
        const glm::dvec3 c = v[idx[i + 2]].position;
        // This product is six times the signed volume of the tetrahedron from the origin to the
        // triangle, hence the division at the end. For the unit box each of the 12 triangles has
        // area 0.5 at distance 0.5, giving 1/12, and together they make 1. The mesh must be closed
        // for the sum to mean a volume.
        sum += glm::dot(a, glm::cross(b, c));
    }
    return static_cast<float>(sum / 6.0);
}

TEST(Primitives, ClosedShapesWindOutwardsAndHoldTheirVolume) {
    constexpr float kPi = glm::pi<float>();
    struct Case {
        PrimitiveType type;
        float volume;
        float tolerance;  // the faceting of round shapes
        // Half sizes, measured from the centre as in Bounds.
        glm::vec3 extents;
    };
    // Radius 0.5 gives 0.25 for its square and 0.125 for its cube. The capsule is a cylinder of
    // height 1 plus two half spheres, 0.785 + 0.524 = 1.309, and reaches 0.5 + 0.5 = 1 up and
    // down.
    const Case kCases[] = {
        {PrimitiveType::Box, 1.0f, 1e-5f, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, 4.0f / 3.0f * kPi * 0.125f, 0.03f, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, kPi * 0.25f * 1.0f + 4.0f / 3.0f * kPi * 0.125f, 0.04f, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Cylinder, kPi * 0.25f * 2.0f, 0.03f, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Cone, kPi * 0.25f / 3.0f, 0.03f, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const std::shared_ptr<Mesh> mesh = Primitives::Create(c.type);
        const float volume = SignedVolume(*mesh);
        EXPECT_GT(volume, 0.0f);
        // The tolerance is a share of the volume: 0.03 lets the sphere's 0.524 be off by about
        // 0.016, since flat facets cut inside the true curve.
        EXPECT_NEAR(volume, c.volume, c.volume * c.tolerance);
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(mesh->GetBounds().extents[axis], c.extents[axis], 1e-3f);
        // ASSERT ends the test at the first bad normal instead of reporting one failure per
        // vertex.
        for (const MeshVertex& v : mesh->Vertices()) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
}

TEST(Primitives, FlatShapesFaceTheirStatedSide) {
    struct Case {
        PrimitiveType type;
        glm::vec3 facing;
    };
    const Case kCases[] = {{PrimitiveType::Plane, {0, 1, 0}}, {PrimitiveType::Quad, {0, 0, -1}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const std::shared_ptr<Mesh> mesh = Primitives::Create(c.type);
        const auto& v = mesh->Vertices();
        const auto& idx = mesh->Indices();
        // With no indices the loop below would run zero times and pass without checking anything.
        ASSERT_FALSE(idx.empty());
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            // A flat shape encloses no volume, so its winding is judged per triangle. The cross
            // product of two edges points to the side the triangle faces, in the same sense as
            // SignedVolume(); a degenerate triangle gives zero and fails too.
            const glm::vec3 face = glm::cross(v[idx[i + 1]].position - v[idx[i]].position, v[idx[i + 2]].position - v[idx[i]].position);
            EXPECT_GT(glm::dot(face, c.facing), 0.0f);
        }
        for (const MeshVertex& vertex : v) EXPECT_EQ(vertex.normal, c.facing);
    }
}

TEST(Primitives, SharedMeshesAreOnePerType) {
    EXPECT_EQ(Primitives::Shared(PrimitiveType::Box).get(), Primitives::Shared(PrimitiveType::Box).get());
    EXPECT_NE(Primitives::Shared(PrimitiveType::Box).get(), Primitives::Shared(PrimitiveType::Sphere).get());
    // Create() makes a new mesh per call, with its own id, where Shared() hands back the same one.
    EXPECT_NE(Primitives::Create(PrimitiveType::Box)->Id(), Primitives::Create(PrimitiveType::Box)->Id());
}

TEST(Mesh, AMergedMeshHoldsEveryPartPlacedAndTinted) {
    const std::shared_ptr<Mesh> box = Primitives::Box();
    const std::shared_ptr<Mesh> cone = Primitives::Cone();
    // The parts hold plain pointers, so box and cone must stay alive until Merge() has read them.
    const MeshPart parts[] = {
        {box.get(), glm::translate(glm::mat4(1.0f), {0, 0.5f, 0}), {1, 0, 0, 1}},
        {cone.get(), glm::scale(glm::translate(glm::mat4(1.0f), {0, 2, 0}), {2, 2, 2}), {0, 0, 1, 1}},
        // Mirrored: the winding must be turned back or the part renders inside out.
        {box.get(), glm::scale(glm::translate(glm::mat4(1.0f), {3, 0.5f, 0}), {-1, 1, 1}), {0, 1, 0, 1}},
    };
    const std::shared_ptr<Mesh> merged = Mesh::Merge(parts, "Figure");
    EXPECT_EQ(merged->TriangleCount(), box->TriangleCount() * 2 + cone->TriangleCount());
    EXPECT_EQ(merged->Vertices().size(), box->Vertices().size() * 2 + cone->Vertices().size());
    // Moving a part keeps its volume and doubling its size multiplies it by 8. The mirrored box
    // must add 1; with its winding left reversed it would subtract 1, and the sum would be 2
    // short.
    EXPECT_NEAR(SignedVolume(*merged), 1.0f + 8.0f * SignedVolume(*cone) + 1.0f, 1e-3f);
    // Parts are appended in the order given, so the first vertex carries the first part's tint and
    // the last vertex the last part's.
    EXPECT_EQ(merged->Vertices().front().color, glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(merged->Vertices().back().color, glm::u8vec4(0, 255, 0, 255));
    // The cone's half height of 0.5 doubles to 1 around y = 2, so the top is 3. The mirrored box
    // reaches 3 + 0.5 on x, and the boxes stand on y = 0.
    EXPECT_NEAR(merged->GetBounds().Max().y, 3.0f, 1e-4f);
    EXPECT_NEAR(merged->GetBounds().Max().x, 3.5f, 1e-4f);
    EXPECT_NEAR(merged->GetBounds().Min().y, 0.0f, 1e-4f);
}

TEST(Mesh, BoundsAfterATransformStillHoldTheMesh) {
    const Bounds local = Primitives::Shared(PrimitiveType::Box)->GetBounds();
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4(1.0f), {5, 0, 0}), glm::radians(45.0f), glm::vec3(0, 1, 0));
    const Bounds world = local.Transformed(m);
    EXPECT_NEAR(world.center.x, 5.0f, 1e-5f);
    // A square turned by 45 degrees needs a wider upright box: 0.5 cos 45 + 0.5 sin 45 = 0.707,
    // the root of 0.5. The turn is about y, so the height stays 0.5.
    EXPECT_NEAR(world.extents.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(world.extents.y, 0.5f, 1e-5f);
}

TEST(Mesh, TheDetailChainHandsOutEachStandInBelowItsOwnThreshold) {
    auto full = std::make_shared<Mesh>("Full");
    auto middle = std::make_shared<Mesh>("Middle");
    auto far = std::make_shared<Mesh>("Far");
    middle->SetLowDetail(far, 8.0f);
    full->SetLowDetail(middle, 20.0f);
    // A threshold belongs to the finer mesh: exactly 20 still draws the full one and 19.9 the
    // middle one. At 3 the choice passes both links, being below 20 and then below 8.
    const struct {
        float pixelsPerMetre;
        const Mesh* drawn;
    } kCases[] = {{100.0f, full.get()}, {20.0f, full.get()}, {19.9f, middle.get()}, {8.0f, middle.get()}, {3.0f, far.get()}, {0.0f, far.get()}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pixelsPerMetre);
        EXPECT_EQ(&full->ForDetail(c.pixelsPerMetre), c.drawn);
    }
    // Without a stand-in a mesh is always itself; removing one takes its threshold with it.
    EXPECT_EQ(&far->ForDetail(0.0f), far.get());
    full->SetLowDetail(nullptr, 20.0f);
    EXPECT_EQ(&full->ForDetail(0.0f), full.get());
    EXPECT_EQ(full->LowDetailBelow(), 0.0f);
}

}  // namespace
}  // namespace engine

#include "tests/engine/render/RenderTest.h"

#include "engine/core/Object.h"
#include "engine/render/LightReach.h"

namespace testing_support {
namespace {

TEST(LightReach, KeepsEveryLightThatMayReachABoxAndDropsTheRest) {
    using engine::Bounds;
    using engine::LightReach;
    const LightReach lamp = LightReach::Sphere({0, 0, 0}, 10.0f);
    // A 30-degree beam along +Z from the origin, 50 m long.
    const LightReach beam = LightReach::Cone({0, 0, 0}, 50.0f, {0, 0, 1}, 30.0f);
    // A wrong "no" would leave an object unlit, so the cases cluster around the borders. In the
    // diagonal one the centre is within 10 on each axis but 12 away in a straight line, so testing
    // the axes one by one would wrongly keep it.
    const struct {
        const char* name;
        LightReach reach;
        Bounds bounds;
        bool touches;
    } kCases[] = {
        {"the moon lights anything", LightReach::Everywhere(), {{500, 0, -300}, {1, 1, 1}}, true},
        {"a dark light lights nothing", LightReach::Nowhere(), {{0, 0, 0}, {1, 1, 1}}, false},
        {"inside a lamp's range", lamp, {{8, 0, 0}, {1, 1, 1}}, true},
        {"beyond a lamp's range", lamp, {{12, 0, 0}, {1, 1, 1}}, false},
        {"centre beyond the range, an edge within", lamp, {{10.5f, 0, 0}, {1, 1, 1}}, true},
        {"off a lamp diagonally: the nearest corner decides", lamp, {{8.5f, 8.5f, 0}, {1, 1, 1}}, false},
        {"in the beam", beam, {{0, 0, 20}, {1, 1, 1}}, true},
        {"behind the searchlight", beam, {{0, 0, -20}, {1, 1, 1}}, false},
        {"beside the beam", beam, {{15, 0, 20}, {1, 1, 1}}, false},
        {"a wide box with its centre off the beam and its side in it", beam, {{12, 0, 20}, {8, 1, 8}}, true},
        {"in line with the beam, past its end", beam, {{0, 0, 60}, {1, 1, 1}}, false},
        {"the box round the searchlight itself", beam, {{0, 0, 0}, {2, 2, 2}}, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reach.Touches(c.bounds), c.touches);
    }
}

class LevelOfDetailTest : public RenderTest {
protected:
    /// A sphere of many triangles whose stand-in is a box, switched below `kBelow` pixels per metre.
    engine::MeshRenderer* AddDetailedSphere(const glm::vec3& at) {
        auto sphere = engine::Primitives::Sphere(0.5f, 24, 16);
        sphere->SetLowDetail(engine::Primitives::Box(glm::vec3(0.8f)), kBelow);
        // The box is only a start: AddShape sets up the object and its material, and the sphere
        // then replaces the mesh.
        engine::MeshRenderer* r = AddShape(engine::PrimitiveType::Box, at, {0.8f, 0.8f, 0.8f, 1.0f});
        r->SetMesh(sphere);
        return r;
    }
    // Lies well between the cases below, which give 12 to 14 on one side and 31 to 41 on the
    // other, so rounding cannot tip them.
    static constexpr float kBelow = 20.0f;
};

TEST_F(LevelOfDetailTest, TheStandInIsDrawnWhereTheViewShowsFewPixelsPerMetre) {
    // kSmall is 144 lines: pixels per metre = 72 / (distance * tan(fov / 2)).
    const struct {
        // Both 10 m cases differ only in the field of view, which shows that distance alone does
        // not decide.
        float distance;
        float fieldOfView;
        bool full;
    } kCases[] = {
        {4.0f, 60.0f, true},    // 31 px/m
        {10.0f, 60.0f, false},  // 12 px/m
        {10.0f, 20.0f, true},   // zoomed in: 41 px/m
        {30.0f, 20.0f, false},  // 14 px/m
    };
    engine::MeshRenderer* sphere = AddDetailedSphere({0, 0, 0});
    const auto fullTriangles = static_cast<std::int64_t>(sphere->GetMesh()->TriangleCount());
    const auto standInTriangles = static_cast<std::int64_t>(sphere->GetMesh()->LowDetail()->TriangleCount());
    engine::Camera* camera = AddCamera({0, 0, -4}, {0, 0, 0});
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m at " << c.fieldOfView << " degrees");
        // The camera moves straight back along its line of sight, so the sphere stays in the
        // centre without aiming again.
        camera->GetTransform().SetPosition({0, 0, -c.distance});
        camera->SetFieldOfView(c.fieldOfView);
        RenderFrame();
        // The sphere is the only thing in the scene, so the frame's triangle count tells which
        // mesh was drawn.
        EXPECT_EQ(Stats().triangles, c.full ? fullTriangles : standInTriangles);
        // Either way something is drawn where the sphere is.
        EXPECT_GT(CountPixels([](glm::u8vec4 p) { return p.r > 0 || p.g > 0 || p.b > 0; }), 0);
    }
}

TEST_F(LevelOfDetailTest, FarStandInsAreLitByTheLightsThatReachThem) {
    Environment().ambient.sky = glm::vec3(0.0f);
    Environment().ambient.ground = glm::vec3(0.0f);
    AddCamera({0, 0, -12}, {0, 0, 0}, 60.0f);  // 10 px/m: the stand-in, lit per vertex
    AddDetailedSphere({-1.5f, 0, 0});
    AddDetailedSphere({1.5f, 0, 0});
    // A lamp in front of the left one only; the right one is beyond its range.
    AddLight(engine::LightType::Point, {-1.5f, 0, -1.5f}, {-1.5f, 0, 0}, 3.0f, 2.5f);
    RenderFrame();
    // Turns a world point into a fraction of the frame and averages a patch of a few pixels around
    // it, so that one edge pixel does not decide.
    auto around = [this](const glm::vec3& world) {
        const glm::vec3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        const glm::vec2 f(s.x / static_cast<float>(FrameSize().x), s.y / static_cast<float>(FrameSize().y));
        return Brightness(f - glm::vec2(0.008f), f + glm::vec2(0.008f));
    };
    // The sample points are at z = -0.4, on the box faces turned to the camera.
    EXPECT_GT(around({-1.5f, 0, -0.4f}), 20.0f);
    EXPECT_LT(around({1.5f, 0, -0.4f}), 2.0f);
}

}  // namespace
}  // namespace testing_support

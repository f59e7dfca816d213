/*
 * Builds navmeshes from small sets of sources and checks the answers to queries: nearest point,
 * path and reachability. Each test places its sources, calls NavWorld::Build and only then asks
 * Nav(). After a source is switched on or off the tests build again before asking, since the
 * answers are checked against the latest build. Build's own return value and the log are checked
 * where there is nothing to walk on.
 */
#include "tests/engine/nav/NavTest.h"

#include <optional>
#include <vector>

using namespace engine;

namespace {

class NavMeshTest : public testing_support::NavTest {
protected:
    // Turns the bool and out-parameter of SamplePosition into an optional, so a hit can only be
    // read when the query succeeded.
    std::optional<NavMeshHit> Sample(const glm::vec3& p, float maxDistance) {
        NavMeshHit hit;
        if (!Nav().SamplePosition(p, maxDistance, hit)) return std::nullopt;
        return hit;
    }
};

}  // namespace

TEST_F(NavMeshTest, SamplePositionFindsTheNearestWalkablePoint) {
    AddYard();
    // A container taller than a person: only its solid volume keeps the ground inside it from
    // reading as a walkable room with 3 m of headroom.
    Object* container = AddSource("Container", NavMeshSourceKind::Obstacle, {-10, 1.5f, 10}, {4, 3, 4});
    // Turned before the build, so the bake has to respect rotation: along the x axis the box now
    // reaches 2.83 m from its centre instead of 2.
    container->GetTransform().SetEulerAngles({0, 45, 0});
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    EXPECT_GT(Nav().PolygonCount(), 0);

    struct Case {
        const char* name;
        glm::vec3 query;
        float maxDistance;
        bool found;
    };
    // The reach decides each result: 1.5 m above the ground is within 2, while 3 m is not. From
    // the container's centre a side is 2 m away, so a reach of 4 leaves room for the clearance
    // around it. The last query is 70 m past the ground's edge in x alone.
    const Case cases[] = {
        {"above open ground", {5, 1.5f, 5}, 2.0f, true},
        {"below open ground", {5, -1.0f, -5}, 2.0f, true},
        {"above open ground, too far", {5, 3.0f, 5}, 2.0f, false},
        {"in the middle of the wall", {10, 0, 0}, 2.0f, true},
        {"inside the turned container", {-10, 0, 10}, 4.0f, true},
        {"outside the yard", {100, 0, 100}, 5.0f, false},
    };
    for (const auto& [name, query, maxDistance, found] : cases) {
        SCOPED_TRACE(name);
        const auto hit = Sample(query, maxDistance);
        // Has to stop the test on a mismatch, because the checks below dereference the optional.
        ASSERT_EQ(hit.has_value(), found);
        if (!found) continue;
        EXPECT_NEAR(hit->position.y, 0.0f, 0.15f);
        EXPECT_LE(hit->distance, maxDistance);
        // The reported distance is the full 3D one, height included, not the distance along the
        // ground.
        EXPECT_NEAR(hit->distance, glm::length(hit->position - query), 1e-4f);
        // Never in a wall, and kept a radius from it.
        EXPECT_FALSE(InsideWall(hit->position, 0.25f));
        // Never inside the container: a square of half-diagonal 2.83 turned 45 degrees is
        // |x| + |z| < 2.83.
        const glm::vec3 local = hit->position - glm::vec3(-10, 0, 10);
        // Moving straight out from a side by d raises |x| + |z| by about 1.41 d, so the extra 0.2
        // asks for roughly 0.14 m of clearance.
        EXPECT_GT(std::abs(local.x) + std::abs(local.z), 2.83f + 0.2f);
    }
    // On open ground the point right below is the nearest.
    EXPECT_LT(Horizontal(Sample({5, 1.5f, 5}, 2.0f)->position, {5, 0, 5}), 0.05f);
}

TEST_F(NavMeshTest, PathsGoAroundTheWallThroughTheGate) {
    AddYard();
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    std::vector<glm::vec3> corners;
    ASSERT_EQ(Nav().CalculatePath({-10, 0, -10}, {-10, 0, 10}, corners), NavPathStatus::Complete);
    // Start, end and at least one bend; two corners would mean a straight line through the wall.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Horizontal(corners.front(), {-10, 0, -10}), 0.05f);
    EXPECT_LT(Horizontal(corners.back(), {-10, 0, 10}), 0.05f);
    float length = 0.0f;
    bool throughGate = false;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        length += glm::length(corners[i] - corners[i - 1]);
        // Every leg that crosses z = 0 does so inside the gate.
        const glm::vec3& a = corners[i - 1];
        const glm::vec3& b = corners[i];
        // The ends lie on different sides, so b.z - a.z cannot be zero in the division below.
        if ((a.z < 0.0f) != (b.z < 0.0f)) {
            // Finds x where the leg meets z = 0. From (-2, -1) to (0, 1) that is -2 + 2 * 1 / 2 =
            // -1, which is inside the gate's half width of 2.
            const float x = a.x + (b.x - a.x) * (0.0f - a.z) / (b.z - a.z);
            EXPECT_LT(std::abs(x), kGateHalfWidth);
            throughGate = true;
        }
    }
    EXPECT_TRUE(throughGate);
    // From (-10, -10) to the gate's edge at (-2, 0) is 12.8 m, and the same again on the far side,
    // so about 25.6 m less 1 m of slack. The straight line would be 20 m.
    EXPECT_GT(length, 2.0f * std::hypot(8.0f, 10.0f) - 1.0f) << "the way round is longer than the straight line";
    EXPECT_TRUE(Nav().IsReachable({-10, 0, -10}, {-10, 0, 10}));
}

TEST_F(NavMeshTest, ClosedAreasAreSeparateAndPathsIntoThemArePartial) {
    AddYard();
    // Closing the gate cuts the yard in two.
    AddSource("GateLeaf", NavMeshSourceKind::Obstacle, {0, 1.5f, 0}, {2 * kGateHalfWidth + 0.2f, 3, kWallThickness});
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    EXPECT_FALSE(Nav().IsReachable({-10, 0, -10}, {-10, 0, 10}));
    std::vector<glm::vec3> corners;
    EXPECT_EQ(Nav().CalculatePath({-10, 0, -10}, {-10, 0, 10}, corners), NavPathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    EXPECT_LT(corners.back().z, 0.0f) << "ends on the near side";
    // Partial means the path stops short of a walkable goal; Invalid is the answer when the goal,
    // here 40 m up, has no walkable ground near it.
    EXPECT_EQ(Nav().CalculatePath({-10, 0, -10}, {0, 40, 0}, corners), NavPathStatus::Invalid);
}

TEST_F(NavMeshTest, MeshSourcesAreWalkableOnlyFromTheirFrontSide) {
    // A platform 2 m up, as two triangles; the same quad wound the other way faces down.
    const std::vector<glm::vec3> quad = {{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}};
    struct Case {
        const char* name;
        std::vector<std::uint32_t> indices;
        bool walkable;
    };
    const Case cases[] = {
        {"clockwise seen from above", {0, 2, 1, 0, 3, 2}, true},
        {"counter-clockwise seen from above", {0, 1, 2, 0, 2, 3}, false},
    };
    for (const auto& [name, indices, walkable] : cases) {
        SCOPED_TRACE(name);
        Object* platform = Create("platform");
        platform->GetTransform().SetPosition({0, 2, 0});
        platform->AddComponent<NavMeshSource>(NavMeshSourceKind::Walkable, quad, indices);
        // The platform is the only source in the scene, so when it faces down there is nothing to
        // walk on and the whole build fails.
        EXPECT_EQ(NavWorld::Build(ActiveScene()), walkable);
        if (walkable) {
            // A reach of 1 m from y = 2.5 finds the platform only if the object's position was
            // applied; vertices left at y = 0 would be out of reach.
            const auto hit = Sample({0, 2.5f, 0}, 1.0f);
            ASSERT_TRUE(hit);
            EXPECT_NEAR(hit->position.y, 2.0f, 0.15f);
        } else {
            EXPECT_TRUE(m_Log.Contains("navmesh not built"));
        }
        // The first platform must be gone before the second case, or its walkable side would let
        // that build succeed.
        platform->Destroy();
        Step();
    }
}

TEST_F(NavMeshTest, BuildingWithoutGroundFailsAndSaysWhy) {
    AddSource("Lonely wall", NavMeshSourceKind::Obstacle, {0, 1.5f, 0}, {10, 3, 0.5f});
    EXPECT_FALSE(NavWorld::Build(ActiveScene()));
    // A failed build must not leave an empty navmesh that claims to exist.
    EXPECT_FALSE(Nav().HasNavMesh());
    EXPECT_EQ(m_Log.Count("no walkable geometry"), 1);
}

TEST_F(NavMeshTest, OnlyEnabledSourcesOnActiveObjectsCount) {
    AddYard();
    Object* gateLeaf =
        AddSource("GateLeaf", NavMeshSourceKind::Obstacle, {0, 1.5f, 0}, {2 * kGateHalfWidth + 0.2f, 3, kWallThickness});
    // The leaf is in the scene from the start but inactive, so the first build has to skip it.
    gateLeaf->SetActive(false);
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    EXPECT_TRUE(Nav().IsReachable({-10, 0, -10}, {-10, 0, 10})) << "open gate";
    gateLeaf->SetActive(true);
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    EXPECT_FALSE(Nav().IsReachable({-10, 0, -10}, {-10, 0, 10})) << "closed gate";
    // The other switch: the object stays active and only its source component is disabled, which
    // must open the gate just the same.
    gateLeaf->GetComponent<NavMeshSource>()->SetEnabled(false);
    ASSERT_TRUE(NavWorld::Build(ActiveScene()));
    EXPECT_TRUE(Nav().IsReachable({-10, 0, -10}, {-10, 0, 10}));
}

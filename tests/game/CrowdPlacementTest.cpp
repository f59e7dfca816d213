/*
 * Checks how crowd::MoveEastOf re-places the points of a random layout that lie west of an edge
 * line. The layout and the moves draw from engine::Random, so both tests seed it before they call
 * MoveEastOf. The first compares the moved points with an untouched copy index by index, and the
 * second checks that a layout needing no move leaves the generator's state as it was.
 */
#include "engine/core/Random.h"
#include "game/CrowdPlacement.h"
#include "game/Test.h"
#include "tests/support/SceneTest.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {
class CrowdPlacementTest : public testing_support::SceneTest {};
}  // namespace

TEST_F(CrowdPlacementTest, PointsWestOfTheEdgeAreDrawnAgainEastOfItKeepingTheirSpacingAndTheRestStay) {
    constexpr float kRangeX = 17.0f, kRangeZ = 20.0f, kSpacing = 1.3f, kEdge = -14.0f;
    engine::Random::InitState(1303);
    const std::vector<glm::vec3> laid = ::Test::RandomPoints(150, kSpacing, kRangeX, kRangeZ);
    int west = 0;
    for (const glm::vec3& p : laid) west += p.x < kEdge;
    ASSERT_GT(west, 5) << "the layout has points to move";

    std::vector<glm::vec3> moved = laid;
    crowd::MoveEastOf(moved, kEdge, kSpacing, kRangeX, kRangeZ);
    ASSERT_EQ(moved.size(), laid.size());
    for (std::size_t i = 0; i < moved.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(moved[i].x, kEdge);
        EXPECT_LE(moved[i].x, kRangeX);
        EXPECT_LE(std::abs(moved[i].z), kRangeZ);
        EXPECT_EQ(moved[i].y, 0.0f);
        // A point exactly on the edge counts as east: the test is >= here and < in the count
        // above.
        if (laid[i].x >= kEdge) {
            EXPECT_EQ(moved[i], laid[i]) << "a point east of the edge stays";
        }
        // Taking j below i covers each pair once, including a moved point against one that stayed.
        for (std::size_t j = 0; j < i; ++j) EXPECT_GE(glm::distance(moved[i], moved[j]), kSpacing) << i << " and " << j;
    }

    // The same draws move them the same way: the yard looks the same on every run.
    engine::Random::InitState(1303);
    std::vector<glm::vec3> again = ::Test::RandomPoints(150, kSpacing, kRangeX, kRangeZ);
    crowd::MoveEastOf(again, kEdge, kSpacing, kRangeX, kRangeZ);
    EXPECT_EQ(again, moved);
}

TEST_F(CrowdPlacementTest, ALayoutWithNothingWestOfTheEdgeDrawsNothing) {
    std::vector<glm::vec3> points{{-3, 0, 1}, {0, 0, 0}, {5, 0, -2}};
    const std::vector<glm::vec3> before = points;
    engine::Random::InitState(7);
    const engine::Random::State state = engine::Random::GetState();
    // The westernmost x is -3, east of the edge at -4, so no point qualifies for a move.
    crowd::MoveEastOf(points, -4.0f, 1.0f, 10.0f, 10.0f);
    EXPECT_EQ(points, before);
    const engine::Random::State after = engine::Random::GetState();
    EXPECT_TRUE(std::equal(std::begin(after.words), std::end(after.words), std::begin(state.words)))
        << "no draw taken from the layout's sequence";
}

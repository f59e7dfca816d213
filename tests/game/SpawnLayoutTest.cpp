/*
 * Checks the random point layout: count, names, range and spacing, and that an impossible spacing
 * still ends.
 */
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "game/Test.h"
#include "tests/support/SceneTest.h"

#include <string>

namespace {
class SpawnLayoutTest : public testing_support::SceneTest {};
}  // namespace

TEST_F(SpawnLayoutTest, RandomPointsKeepTheirSpacingInsideTheRangeAndAreNamedInOrder) {
    // The leading colons are needed: inside a test body, plain Test names the GoogleTest base
    // class.
    auto* tool = Create("Spawn")->AddComponent<::Test>();
    tool->pointCount = 150;
    tool->CreateRandomPoint();
    const auto& points = tool->GetObject().Children();
    ASSERT_EQ(points.size(), 150u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i]->Name(), "Point_" + std::to_string(i));
        const glm::vec3 p = points[i]->GetTransform().LocalPosition();
        EXPECT_LE(std::abs(p.x), 40.0f);
        EXPECT_LE(std::abs(p.z), 40.0f);
        EXPECT_EQ(p.y, 0.0f);
        // Comparing with earlier points only covers each pair once.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(glm::distance(p, points[j]->GetTransform().LocalPosition()), 0.5f) << i << " and " << j;
    }
}

TEST_F(SpawnLayoutTest, AnImpossibleSpacingKeepsTheLastDrawInsteadOfSpinning) {
    engine::Random::InitState(3);
    // Points this close together can never be 100 apart, so the draw has to give up and still
    // return all 20.
    const auto points = ::Test::RandomPoints(20, 100.0f, 1.0f, 1.0f);
    EXPECT_EQ(points.size(), 20u);
    // Seeding again replays the same draws, so the fallback must repeat exactly too.
    engine::Random::InitState(3);
    EXPECT_EQ(::Test::RandomPoints(20, 100.0f, 1.0f, 1.0f), points) << "the same seed lays out the same yard";
}

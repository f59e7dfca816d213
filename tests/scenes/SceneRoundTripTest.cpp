/*
 * Loads the menu and the yard in turn four times and takes a count of live engine things at each
 * stop in the menu. Later counts are compared with the first, so whatever a round trip leaves
 * behind shows as a difference.
 */
#include "audio/AudioManager.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "scenes/AutoplayRuns.h"
#include "tests/scenes/GameScenesTest.h"

#include <vector>

namespace {

/// The game's scenes loaded again and again, as a player goes from the menu to a run and back.
class SceneRoundTripTest : public testing_support::GameScenesTest {};

}  // namespace

TEST_F(SceneRoundTripTest, TheMenuAndTheYardInTurnKeepOneSoundManagerAndNothingMore) {
    std::vector<LiveCounts> atMenu;
    for (int trip = 0; trip < 4; ++trip) {
        SCOPED_TRACE(trip);
        GetEngine().Scenes().LoadScene("MainMenu");
        Simulate(1.0, 0.1);
        std::vector<AudioManager*> managers;
        GetEngine().Scenes().KeptScene().FindObjectsOfType(managers, true);
        EXPECT_EQ(managers.size(), 1u) << "the manager keeps itself across loads; the menu must not add another";
        atMenu.push_back(CountLive(GetEngine()));
        GetEngine().Scenes().LoadScene("13_3");
        Simulate(1.0, 0.1);
    }
    for (const LiveCounts& c : atMenu) {
        // The first visit is the baseline, so a change to what the menu itself holds needs no new
        // numbers here.
        EXPECT_EQ(c.objects, atMenu[0].objects);
        EXPECT_EQ(c.tracked, atMenu[0].tracked);
        EXPECT_EQ(c.sources, atMenu[0].sources);
        EXPECT_EQ(c.timers, atMenu[0].timers);
        EXPECT_EQ(c.tweens, atMenu[0].tweens);
        EXPECT_EQ(c.routines, atMenu[0].routines);
    }
}

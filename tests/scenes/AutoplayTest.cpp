#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/prefs/Prefs.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "player/AutoPlayer.h"
#include "scenes/GameScenes.h"
#include "tests/scenes/GameScenesTest.h"

#include <optional>

namespace {

/// Whole runs of the real yard, played through the named controls by the scripted lookout.
class AutoplayTest : public testing_support::GameScenesTest {
protected:
    /// Plays one run; the result, or nothing if it did not end within `limit` real seconds.
    std::optional<bool> PlayRun(float error, double limit = 1500.0, bool cleanFirstNight = false) {
        GetEngine().Scenes().LoadScene("13_3");
        if (cleanFirstNight) {
            Step();  // the controller sets up the first night
            GameManager::FindInstance()->SetAbnormal(nullptr);
        }
        auto* player = ActiveScene().CreateObject("AutoPlayer")->AddComponent<AutoPlayer>();
        player->errorChance = error;
        std::optional<bool> result;
        player->onRunOver = [&result](bool won) { result = won; };
        StepUntil([&] { return result.has_value(); }, limit, 0.1);
        return result;
    }
};

}  // namespace

TEST_F(AutoplayTest, FlawlessPlayWinsFourteenNightsInEachModeAndStoresItsBestTime) {
    for (GameMode mode : {GameMode::Normal, GameMode::HardCorde}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameData::GameMode = mode;
        const char* key = mode == GameMode::Normal ? "NormalBest" : "HardBest";
        const auto won = PlayRun(0.0f);
        ASSERT_TRUE(won.has_value()) << "the run never ended";
        EXPECT_TRUE(*won);
        EXPECT_GT(engine::Prefs::GetInt(key, -1), 0);
        EXPECT_TRUE(m_Log.Contains("Night judged: anomaly found"));
        EXPECT_FALSE(m_Log.Contains("run failed"));
    }
}

TEST_F(AutoplayTest, AlwaysWrongPlayFailsTheRun) {
    // The first night clean: deciding it wrongly is a mark on someone ordinary, which the guards
    // absorb; the run fails later, on a pass over an anomaly or the fourth wrong mark.
    const auto won = PlayRun(1.0f, 1500.0, true);
    ASSERT_TRUE(won.has_value());
    EXPECT_FALSE(*won);
    EXPECT_EQ(engine::Prefs::GetInt("NormalBest", -1), -1);
    EXPECT_TRUE(m_Log.Contains("Autoplay: run failed"));
    EXPECT_TRUE(m_Log.Contains("wrong mark absorbed")) << "marking an ordinary evacuee is a wrong mark";
    EXPECT_FALSE(m_Log.Contains("anomaly found"));
}

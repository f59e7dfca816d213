#include "engine/core/Object.h"
#include "game/GameManager.h"
#include "scenes/AutoplayRuns.h"
#include "tests/scenes/GameScenesTest.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

/// Series of runs of the real yard in one process, each next run started from the result panel.
class AutoplayRunsTest : public testing_support::GameScenesTest {
protected:
    /// A pattern seed whose first runs go: normal and flawless (a win, so the yard is loaded
    /// afresh), hard and careless (a fail, so the yard restarts in place), flawless again in the
    /// hard yard though the plan says normal (the mode stays), then normal and careless.
    static std::uint64_t MixedSeed() {
        const auto is = [](const RunPlan& p, GameMode mode, float error) { return p.mode == mode && p.errorChance == error; };
        for (std::uint64_t seed = 1; seed < 1000000; ++seed) {
            const AutoplayRunsDef def{.runs = 4, .seed = seed};
            if (is(AutoplayRuns::PlanOf(def, 1), GameMode::Normal, 0.0f) && is(AutoplayRuns::PlanOf(def, 2), GameMode::HardCorde, 0.5f) &&
                is(AutoplayRuns::PlanOf(def, 3), GameMode::Normal, 0.0f) && is(AutoplayRuns::PlanOf(def, 4), GameMode::Normal, 0.5f))
                return seed;
        }
        return 0;
    }
};

struct Sample {
    AutoplayRuns::Moment at;
    LiveCounts counts;
};

}  // namespace

TEST_F(AutoplayRunsTest, MixedRunsRestartFromTheirPanelsAndLeaveNothingBehind) {
    const std::uint64_t seed = MixedSeed();
    ASSERT_NE(seed, 0u);
    AutoplayRuns* runs = AutoplayRuns::Begin(GetEngine(), {.runs = 4, .seed = seed});
    // Every first night clean, so that the moments compared hold the same things: a leak of a
    // night's anomaly shows at the next run's first night.
    runs->onRunStarted = [](const AutoplayRuns::Moment&) { GameManager::FindInstance()->SetAbnormal(nullptr); };
    std::vector<Sample> samples;
    runs->onSettled = [&](const AutoplayRuns::Moment& at) { samples.push_back({at, CountLive(GetEngine())}); };
    std::map<int, bool> won;
    runs->onRunOver = [&won](int run, bool result) { won[run] = result; };
    std::optional<AutoplayRuns::Summary> summary;
    runs->onAllOver = [&summary](const AutoplayRuns::Summary& s) { summary = s; };
    ASSERT_TRUE(StepUntil([&] { return summary.has_value(); }, 4 * 1500.0, 0.1)) << "the series never ended";

    ASSERT_EQ(summary->runs, 4);
    ASSERT_EQ(samples.size(), 4u);
    ASSERT_EQ(won.size(), 4u);
    int wins = 0;
    std::set<GameMode> modes;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at.run);
        modes.insert(s.at.mode);
        EXPECT_TRUE(s.at.cleanNight);
        // A win's restart loads the yard afresh, a fail's restarts it in place.
        if (s.at.run > 1) {
            EXPECT_EQ(s.at.freshYard, won[s.at.run - 1]);
        }
        wins += won[s.at.run] ? 1 : 0;
    }
    EXPECT_EQ(summary->won, wins);
    EXPECT_TRUE(won[1] && !won[2] && won[3]) << "the series meant to have restarted from both panels";
    EXPECT_EQ(modes.size(), 2u) << "both modes played";
    EXPECT_TRUE(samples[2].at.mode == GameMode::HardCorde) << "a restart in place keeps the yard's mode";
    EXPECT_GE(summary->nights, 14 * wins + (4 - wins));
    EXPECT_TRUE(m_Log.Contains("Autoplay: 4 runs played, " + std::to_string(wins) + " won, " + std::to_string(summary->nights) + " nights"));

    // The same things alive at the same moment of every run: objects, components, sound sources,
    // timers, tweens and routines. The sound pool, kept across loads, is apart: it fills to what
    // a night plays at once and keeps at most its limit of idle sources (CountLive counts any
    // beyond the limit).
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at.run);
        const LiveCounts& c = s.counts;
        const LiveCounts& first = samples[0].counts;
        EXPECT_EQ(c.objects, first.objects);
        EXPECT_EQ(c.tracked, first.tracked);
        EXPECT_EQ(c.sources, first.sources);
        EXPECT_EQ(c.timers, first.timers);
        EXPECT_EQ(c.tweens, first.tweens);
        EXPECT_EQ(c.routines, first.routines);
    }
#if defined(__SANITIZE_ADDRESS__)
    // Nothing unreachable after the series, while the game is still up.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(AutoplayRunsTest, ThePatternFollowsTheSeedAndMixesModesAndErrorChances) {
    const AutoplayRunsDef a{.runs = 200, .seed = 7};
    const AutoplayRunsDef b{.runs = 200, .seed = 8};
    std::set<GameMode> modes;
    std::set<float> chances;
    int differ = 0;
    for (int run = 1; run <= a.runs; ++run) {
        const RunPlan p = AutoplayRuns::PlanOf(a, run);
        const RunPlan again = AutoplayRuns::PlanOf(a, run);
        EXPECT_EQ(p.mode, again.mode);
        EXPECT_EQ(p.errorChance, again.errorChance);
        modes.insert(p.mode);
        chances.insert(p.errorChance);
        const RunPlan other = AutoplayRuns::PlanOf(b, run);
        if (other.mode != p.mode || other.errorChance != p.errorChance) ++differ;
    }
    EXPECT_EQ(modes.size(), 2u);
    EXPECT_EQ(chances, (std::set<float>{0.0f, 0.03f, 0.5f}));
    EXPECT_GT(differ, 50) << "another seed, another pattern";

    // A mode or a chance given holds for every run.
    const AutoplayRunsDef fixed{.runs = 200, .seed = 7, .mode = GameMode::HardCorde, .errorChance = 0.2f};
    for (int run = 1; run <= fixed.runs; ++run) {
        const RunPlan p = AutoplayRuns::PlanOf(fixed, run);
        EXPECT_EQ(p.mode, GameMode::HardCorde);
        EXPECT_EQ(p.errorChance, 0.2f);
    }
}

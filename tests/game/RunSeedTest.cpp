#include "engine/core/Random.h"
#include "engine/ui/Text.h"
#include "game/GameData.h"
#include "tests/game/YardFixture.h"
#include "ui/WinPanel.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

using testing_support::YardFixture;

namespace {

/// Seeded runs on the small yard, with a set-up of nearly every kind (those that need no scenery
/// of the real yard), so that a night's draw has many kinds to choose from.
class RunSeedTest : public YardFixture {
protected:
    void AddAbnormals(engine::Scene& scene) override {
        for (int k = 0; k < kAbnormalTypeCount; ++k) {
            const auto kind = static_cast<AbnormalType>(k);
            const AbnormalGroup group = GroupOf(kind);
            if (group == AbnormalGroup::DistortedObserver || group == AbnormalGroup::TwistingBodyBag || group == AbnormalGroup::ScenerySwap)
                continue;
            auto* setUp = scene.CreateObject("Set-up")->AddComponent<Abnormal>();
            setUp->AbnormalType = kind;
            m_Manager->abnormals.push_back(setUp);
        }
    }
    /// The kind of the current night, -1 for a clean one.
    int Kind() const { return m_Manager->Abnormal() ? static_cast<int>(m_Manager->Abnormal()->AbnormalType) : -1; }
    /// The kinds of the run's first `nights` nights: the current one, then each next one set up
    /// (a restart after a threat goes on with the same run).
    std::vector<int> Nights(int nights) {
        std::vector<int> kinds{Kind()};
        while (static_cast<int>(kinds.size()) < nights) {
            m_Manager->Restart();
            kinds.push_back(Kind());
        }
        return kinds;
    }
    /// Fails the run by a pass over an anomaly, as a player would: the next restart is a new run.
    void FailTheRun() {
        if (!m_Manager->Abnormal()) m_Manager->SetAbnormal(m_Manager->abnormals.front().Get());
        m_Manager->ComeBack(true);
        ASSERT_TRUE(WaitForArrivals());
        ASSERT_TRUE(m_Manager->IsPause);
    }
    /// Draws of the random source elsewhere: the menu, an earlier run.
    static void Disturb(std::uint64_t seed) {
        engine::Random::InitState(seed);
        for (int i = 0; i < 17; ++i) engine::Random::NextU32();
    }
};

constexpr std::uint64_t kSeed = 4242;
constexpr int kNights = 12;

/// A time zone fourteen hours ahead of UTC, for the length of a test.
class TimeZoneAhead {
public:
    TimeZoneAhead() {
        if (const char* tz = std::getenv("TZ")) m_Old = tz;
        setenv("TZ", "UTC-14", 1);
        tzset();
    }
    ~TimeZoneAhead() {
        if (m_Old) setenv("TZ", m_Old->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_Old;
};

}  // namespace

TEST_F(RunSeedTest, TheSameSeedSetsUpTheSameKindsInTheSameOrderWhateverWasDrawnBefore) {
    GameData::SetNextRunSeed(kSeed);
    Disturb(1);
    Step();  // the first run starts with the yard
    EXPECT_EQ(GameData::RunSeed(), kSeed);
    const std::vector<int> first = Nights(kNights);
    int haunted = 0;
    for (int k : first) haunted += k >= 0 ? 1 : 0;
    ASSERT_GE(haunted, 4) << "the nights draw kinds to compare";

    // A fresh run after a failure, with other draws in between, plays the same nights.
    FailTheRun();
    Disturb(99);
    GameData::SetNextRunSeed(kSeed);
    m_Manager->Restart();
    EXPECT_EQ(Nights(kNights), first);

    // Another seed plays other nights.
    FailTheRun();
    GameData::SetNextRunSeed(kSeed + 1);
    m_Manager->Restart();
    EXPECT_NE(Nights(kNights), first);
}

TEST_F(RunSeedTest, ARunWithoutASeedDrawsOneAndShowsItOnTheWinPanel) {
    Disturb(7);
    Step();
    const std::uint64_t drawn = GameData::RunSeed();
    EXPECT_LE(drawn, 0xFFFFFFFFull) << "short enough to type";
    const std::vector<int> nights = Nights(kNights);

    // Played again with the seed it showed, the run is the same.
    FailTheRun();
    Disturb(8);
    GameData::SetNextRunSeed(drawn);
    m_Manager->Restart();
    EXPECT_EQ(Nights(kNights), nights);

    auto* seedLine = Create("Seed")->AddComponent<engine::Text>();
    m_Win->seedTxt = seedLine;
    m_Manager->SetAbnormal(nullptr);
    m_Manager->SetEvacNight(13);
    m_Manager->ComeBack(true);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(seedLine->GetText(), "Seed " + std::to_string(drawn));
}

TEST_F(RunSeedTest, TheDailySeedIsTheUtcDaysForEveryPlayerAndItsRunKeepsItsDay) {
    // Fourteen hours ahead of UTC the local day turns first; the daily run's does not.
    TimeZoneAhead zone;
    const struct {
        std::time_t at;
        const char* utcDay;
        const char* localDay;
    } kDays[] = {
        {1798200000, "2026-12-25", "2026-12-26"},  // 12:00 UTC
        {1798243199, "2026-12-25", "2026-12-26"},  // 23:59:59 UTC
        {1798243200, "2026-12-26", "2026-12-26"},  // midnight UTC
        {1798761599, "2026-12-31", "2027-01-01"},  // the year's last second, UTC
        {1798761600, "2027-01-01", "2027-01-01"},
        {1835438400, "2028-02-29", "2028-03-01"},  // a leap day
    };
    std::vector<std::uint32_t> seeds;
    for (const auto& day : kDays) {
        SCOPED_TRACE(day.utcDay);
        GameData::SetClockForTesting([&day] { return day.at; });
        EXPECT_EQ(GameData::UtcDate(day.at), day.utcDay);
        EXPECT_EQ(GameData::LocalDate(day.at), day.localDay) << "the compendium's dates are the player's own";
        GameData::SetNextRunDaily();
        EXPECT_EQ(GameData::BeginRun(), GameData::DailySeed(day.utcDay));
        EXPECT_TRUE(GameData::DailyRun());
        EXPECT_EQ(GameData::DailyDate(), day.utcDay);
        seeds.push_back(GameData::DailySeed(day.utcDay));
    }
    EXPECT_EQ(seeds[0], seeds[1]) << "one seed all day";
    EXPECT_NE(seeds[1], seeds[2]) << "a new one at midnight UTC";
    EXPECT_NE(seeds[3], seeds[4]);
    // Pinned: every copy of the game, of any build, plays the same nights on a day.
    EXPECT_EQ(GameData::DailySeed("2026-12-25"), 1294219629u);

    // Started again after midnight, the day's run still plays its own day.
    GameData::SetClockForTesting([] { return std::time_t{1798243100}; });
    GameData::SetNextRunDaily();
    GameData::BeginRun();
    GameData::SetClockForTesting([] { return std::time_t{1798243300}; });
    EXPECT_EQ(GameData::BeginRun(), GameData::DailySeed("2026-12-25"));
    EXPECT_EQ(WinPanel::SeedLabel(), "Daily 2026-12-25  \u00b7  Seed 1294219629");

    // An ordinary run after it draws its own seed.
    GameData::SetNextRunOrdinary();
    GameData::BeginRun();
    EXPECT_FALSE(GameData::DailyRun());
    EXPECT_EQ(WinPanel::SeedLabel(), "Seed " + std::to_string(GameData::RunSeed()));
}

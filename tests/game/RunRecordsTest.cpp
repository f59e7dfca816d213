/*
 * Checks the statistics, the finds by kind and the play time that a run leaves in the preferences.
 * Tests seed stored values where they need a history, decide a night by a mark or a pass, wait for
 * the crowd to arrive and be judged, then compare all the counts as one line of text. The calendar
 * is a clock the test sets itself, so first-found dates are known in advance. Play time is
 * gathered as frames run and has to be flushed before it is read.
 */
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameData.h"
#include "game/PrefKeys.h"
#include "game/RunRecords.h"
#include "tests/game/YardFixture.h"

#include <fmt/format.h>

#include <ctime>
#include <string>

using testing_support::YardFixture;

namespace {

/// Noon of a day in the machine's own time zone.
std::time_t LocalNoon(int year, int month, int day) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2026 is 126 and 2. With tm_isdst
    // at -1, mktime works out daylight saving by itself.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

/// The statistics in one line, so a failure shows every count at once.
std::string Describe(const RunRecords::Stats& s) {
    return fmt::format("started {} won {} failed {} threats {} nights {} most {} found {} wrong {} missed {} streak {} best {}",
                       s.runsStarted, s.runsWon, s.runsFailed, s.threatDeaths, s.nightsSurvived, s.mostNights, s.anomaliesFound,
                       s.wrongMarks, s.anomaliesMissed, s.winStreak, s.bestWinStreak);
}

/// The records as the night cycle writes them, on the small yard: every night is clean unless a
/// test switches a set-up on itself.
class RunRecordsTest : public YardFixture {
protected:
    void SetUp() override {
        YardFixture::SetUp();
        // The clock reads m_Now at each call, so a test changes the date by assigning to it. It is
        // set before the first frame because the run starts there.
        GameData::SetClockForTesting([this] { return m_Now; });
        Step();  // the controller's first frame: the run starts
    }
    // Skips the scope and the target: the verdict is written straight to the player and the crowd
    // is sent back. ComeBack takes false for a mark and true for a pass.
    void DecideByMark(bool correct) {
        m_Player->MarkCorrect = correct;
        m_Manager->ComeBack(false);
    }
    /// Switches a set-up of `kind` on for the current night.
    void Haunt(AbnormalType kind) {
        auto* setUp = Create("Set-up")->AddComponent<Abnormal>();
        setUp->AbnormalType = kind;
        m_Manager->SetAbnormal(setUp);
    }
    /// The night judged and the next one set up.
    void NextNight() {
        ASSERT_TRUE(WaitForArrivals());
        Simulate(3.1);
    }
    // Writes the stored streak as earlier runs would have left it. Call it before the night that
    // is to change it is judged.
    static void Streak(int now, int best) {
        engine::Prefs::SetInt(prefkeys::kStatWinStreak, now);
        engine::Prefs::SetInt(prefkeys::kStatBestWinStreak, best);
    }

    std::time_t m_Now = LocalNoon(2026, 3, 1);
};

}  // namespace

TEST_F(RunRecordsTest, AWinCountsTheRunItsNightItsFindAndLengthensTheStreak) {
    Streak(2, 2);
    // Nights count from 0 here, so 13 is the fourteenth and last: surviving it wins the run and
    // mostNights becomes 14. nightsSurvived is 1, as only this night was played.
    m_Manager->SetEvacNight(13);
    Haunt(AbnormalType::蓝色衣服);
    DecideByMark(true);
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_TRUE(m_Manager->IsPause) << "the run is won";
    // Both sides go through Describe, and fields not named in the expected value are zero, so a
    // count that moved by mistake fails the test too.
    EXPECT_EQ(Describe(RunRecords::Read()),
              Describe({.runsStarted = 1, .runsWon = 1, .nightsSurvived = 1, .mostNights = 14, .anomaliesFound = 1, .winStreak = 3,
                        .bestWinStreak = 3}));
    EXPECT_EQ(RunRecords::Found(AbnormalType::蓝色衣服).count, 1);
    EXPECT_EQ(engine::Prefs::GetInt(prefkeys::kDailyBest, -1), -1) << "an ordinary run keeps no daily time";
}

TEST_F(RunRecordsTest, APassOverAnAnomalyFailsTheRunCountsTheMissAndEndsTheStreakAndARestartIsANewRun) {
    // Current and best differ on purpose: the failure must bring 3 down to 0 and leave 5 alone.
    Streak(3, 5);
    Haunt(AbnormalType::红色衣服);
    m_Manager->ComeBack(true);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(Describe(RunRecords::Read()),
              Describe({.runsStarted = 1, .runsFailed = 1, .anomaliesMissed = 1, .winStreak = 0, .bestWinStreak = 5}));
    EXPECT_EQ(RunRecords::Found(AbnormalType::红色衣服).count, 0) << "passed over, not found";
    Simulate(2.5);
    m_Manager->Restart();
    EXPECT_EQ(RunRecords::Read().runsStarted, 2) << "the fail panel's restart starts a fresh run";
}

TEST_F(RunRecordsTest, EveryWrongMarkIsCountedAndTheFourthFailsTheRun) {
    for (int night = 0; night < 3; ++night) {
        DecideByMark(false);
        NextNight();
    }
    // The first three wrong marks each let the night count as survived, which gives 3 nights
    // against 4 marks. This one stays out of the loop because no night follows it.
    DecideByMark(false);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(Describe(RunRecords::Read()),
              Describe({.runsStarted = 1, .runsFailed = 1, .nightsSurvived = 3, .mostNights = 3, .wrongMarks = 4}));
}

TEST_F(RunRecordsTest, AnExplosionCountsADeathAndAMissAndTheRunGoesOnAfterTheRestart) {
    Streak(4, 4);
    // A pass on a clean night is right, so one night is already survived when the explosion comes.
    m_Manager->ComeBack(true);
    NextNight();
    m_Manager->Explosion();
    Simulate(2.5);
    // The explosion adds a death and a miss and ends the streak, yet runsFailed stays 0, because
    // the run is not over.
    EXPECT_EQ(Describe(RunRecords::Read()), Describe({.runsStarted = 1, .threatDeaths = 1, .nightsSurvived = 1, .mostNights = 1,
                                                      .anomaliesMissed = 1, .winStreak = 0, .bestWinStreak = 4}));
    m_Manager->Restart();
    EXPECT_EQ(RunRecords::Read().runsStarted, 1) << "after a threat the same run goes on";
}

TEST_F(RunRecordsTest, AKindKeepsItsFirstDateWhileLaterFindsOnlyCountAndBothOutliveTheProcess) {
    Haunt(AbnormalType::蓝色衣服);
    DecideByMark(true);
    NextNight();
    // The date moves on between the two finds of the same kind, so a first date overwritten by the
    // later find would show as 2026-03-05.
    m_Now = LocalNoon(2026, 3, 5);
    Haunt(AbnormalType::蓝色衣服);
    DecideByMark(true);
    NextNight();
    Haunt(AbnormalType::守卫头上长角);
    DecideByMark(true);
    NextNight();

    const RunRecords::Entry blue = RunRecords::Found(AbnormalType::蓝色衣服);
    EXPECT_EQ(blue.count, 2);
    EXPECT_EQ(blue.firstFound, "2026-03-01") << "a later find leaves the first date";
    const RunRecords::Entry horns = RunRecords::Found(AbnormalType::守卫头上长角);
    EXPECT_EQ(horns.count, 1);
    EXPECT_EQ(horns.firstFound, "2026-03-05");
    const RunRecords::Entry never = RunRecords::Found(AbnormalType::UFO);
    EXPECT_EQ(never.count, 0);
    EXPECT_TRUE(never.firstFound.empty());
    // Kinds and finds are counted apart: two finds of one kind and one of another make 2 kinds but
    // 3 finds.
    EXPECT_EQ(RunRecords::KindsFound(), 2);
    EXPECT_EQ(RunRecords::Read().anomaliesFound, 3);

    // Has to come before the second store is opened, which reads what is in the file and knows
    // nothing of this process's values.
    ASSERT_TRUE(engine::Prefs::Save());
    engine::PrefsStore nextProcess(PrefsFile());
    // The keys are spelled out instead of built from the enum, so renumbering the kinds or
    // renaming a key fails here before it can orphan the finds in players' files.
    EXPECT_EQ(nextProcess.GetInt("Found.10", 0), 2);
    EXPECT_EQ(nextProcess.GetString("FoundFirst.10", ""), "2026-03-01");
    EXPECT_EQ(nextProcess.GetInt("Found.32", 0), 1);
    EXPECT_EQ(nextProcess.GetInt("Stats.AnomaliesFound", 0), 3);
}

TEST_F(RunRecordsTest, PlayTimeIsRealTimeWithTheRunsClockGoingAndIsStoredInWholeSeconds) {
    Simulate(20.0);
    RunRecords::FlushPlayTime();
    const int played = engine::Prefs::GetInt(prefkeys::kStatPlaySeconds, 0);
    // One second of slack either way, since only whole seconds are stored.
    EXPECT_GE(played, 19);
    EXPECT_LE(played, 21);
    m_Manager->SpeedUp();
    Simulate(10.0);
    m_Manager->ResumeSpeed();
    RunRecords::FlushPlayTime();
    // Ten real seconds add 10 whatever the speed; the sped-up clock would have added more.
    EXPECT_NEAR(engine::Prefs::GetInt(prefkeys::kStatPlaySeconds, 0), played + 10, 1) << "real seconds, not the sped-up clock's";
    m_Manager->IsPause = true;
    Simulate(10.0);
    RunRecords::FlushPlayTime();
    EXPECT_NEAR(engine::Prefs::GetInt(prefkeys::kStatPlaySeconds, 0), played + 10, 1) << "nothing while the clock is stopped";
}

TEST_F(RunRecordsTest, AHandEditedFileCannotMakeACountNegativeOrWrapIt) {
    // The negative count reads as 0 and the next wrong mark makes it 1, not -39. The other value
    // is the largest int: one more survived night must leave it there and not wrap it to a
    // negative number.
    engine::Prefs::SetInt(prefkeys::kStatWrongMarks, -40);
    engine::Prefs::SetInt(prefkeys::kStatNightsSurvived, 2147483647);
    EXPECT_EQ(RunRecords::Read().wrongMarks, 0);
    DecideByMark(false);
    ASSERT_TRUE(WaitForArrivals());
    EXPECT_EQ(RunRecords::Read().wrongMarks, 1);
    EXPECT_EQ(RunRecords::Read().nightsSurvived, 2147483647);
}

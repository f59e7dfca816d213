#pragma once

#include "game/AbnormalType.h"

#include <optional>
#include <string>
#include <string_view>

/// What the player has done over every run, kept in the preference store (the keys are in
/// PrefKeys.h): the statistics of runs and the compendium of the anomaly kinds found. The night
/// cycle reports each moment of a run here; the records page of the main menu reads it. Counts
/// never go below 0 nor wrap past the largest int, whatever a hand-edited file holds.
/// Main thread only.
class RunRecords {
public:
    RunRecords() = delete;

    struct Stats {
        int runsStarted = 0;
        int runsWon = 0;
        int runsFailed = 0;
        int threatDeaths = 0;
        int nightsSurvived = 0;
        int mostNights = 0;
        int anomaliesFound = 0;
        int wrongMarks = 0;
        int anomaliesMissed = 0;
        /// Whole seconds, the part of a second not yet stored included.
        int playSeconds = 0;
        int winStreak = 0;
        int bestWinStreak = 0;
    };
    static Stats Read();

    /// One kind of the compendium: never found reads as a count of 0 and no date.
    struct Entry {
        int count = 0;
        /// Local date, YYYY-MM-DD, of the first find; empty while never found.
        std::string firstFound;
    };
    static Entry Found(AbnormalType kind);
    /// How many of the kinds have been found at least once.
    static int KindsFound();

    /// A run starts: from the yard's first frame, or again after a failure.
    static void RunStarted();
    /// A night was counted; `nightsInRun` is the run's count with it.
    static void NightCounted(int nightsInRun);
    /// A correct mark of the night's anomaly, of `kind` when the night knows it.
    static void AnomalyFound(std::optional<AbnormalType> kind);
    static void WrongMark();
    /// A pass over an anomaly.
    static void AnomalyMissed();
    /// A won run of `runSeconds` on its clock; a daily run's time becomes its day's best when it
    /// is the day's first win or faster than the day's best.
    static void RunWon(float runSeconds);
    /// A failed decision ended the run.
    static void RunFailed();
    /// A bomb or missile went off, or a monster attacked: the anomaly was missed and the streak ends.
    static void ThreatWentOff();
    /// Real seconds of play. Kept in memory and stored in whole seconds at the moments above and
    /// by FlushPlayTime, so the file is not rewritten every frame.
    static void AddPlayTime(double seconds);
    static void FlushPlayTime();

    /// Whole seconds of the fastest won daily run of the UTC day `utcDate`, -1 for none.
    static int DailyBest(std::string_view utcDate);

    /// Forgets play time not yet stored (tests: a new process).
    static void ResetForTesting();

private:
    static inline double s_UnstoredSeconds = 0.0;
};

/*
 * Turns the moments of a run into counters in the preference store, through small helpers that
 * clamp what they read and write. Play time takes a slower path: it gathers in s_UnstoredSeconds
 * and reaches the store in whole seconds when a night is counted, a run ends or a flush is asked
 * for, while Read adds the waiting seconds on top. Repeated reports are not recognised, so each
 * event must be reported once.
 */
#include "game/RunRecords.h"

#include "engine/prefs/Prefs.h"
#include "game/GameData.h"
#include "game/PrefKeys.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int Count(std::string_view key) { return std::max(engine::Prefs::GetInt(key, 0), 0); }

// Sums in long long, since a stored INT_MAX plus 1 would overflow an int; the entry stays at
// INT_MAX instead.
void Add(std::string_view key, int amount = 1) {
    const long long sum = static_cast<long long>(Count(key)) + amount;
    engine::Prefs::SetInt(key, static_cast<int>(std::min<long long>(sum, INT_MAX)));
}

void RaiseTo(std::string_view key, int value) {
    if (value > Count(key)) engine::Prefs::SetInt(key, value);
}

void EndStreak() {
    if (Count(prefkeys::kStatWinStreak) != 0) engine::Prefs::SetInt(prefkeys::kStatWinStreak, 0);
}

bool KnownKind(int kind) { return kind >= 0 && kind < kAbnormalTypeCount; }

}  // namespace

RunRecords::Stats RunRecords::Read() {
    using namespace prefkeys;
    // With 90 seconds stored and 2.7 waiting in memory, playSeconds reads 92; nothing is flushed
    // by reading.
    return Stats{
        .runsStarted = Count(kStatRunsStarted),
        .runsWon = Count(kStatRunsWon),
        .runsFailed = Count(kStatRunsFailed),
        .threatDeaths = Count(kStatThreatDeaths),
        .nightsSurvived = Count(kStatNightsSurvived),
        .mostNights = Count(kStatMostNights),
        .anomaliesFound = Count(kStatAnomaliesFound),
        .wrongMarks = Count(kStatWrongMarks),
        .anomaliesMissed = Count(kStatAnomaliesMissed),
        .playSeconds = static_cast<int>(std::min<double>(Count(kStatPlaySeconds) + std::floor(s_UnstoredSeconds), INT_MAX)),
        .winStreak = Count(kStatWinStreak),
        .bestWinStreak = Count(kStatBestWinStreak),
    };
}

RunRecords::Entry RunRecords::Found(AbnormalType kind) {
    const int k = static_cast<int>(kind);
    if (!KnownKind(k)) return {};
    Entry entry{.count = Count(prefkeys::FoundCount(k)), .firstFound = engine::Prefs::GetString(prefkeys::FoundFirst(k), "")};
    // A date without a count (a hand-edited file) is still a kind found once.
    if (entry.count == 0 && !entry.firstFound.empty()) entry.count = 1;
    return entry;
}

int RunRecords::KindsFound() {
    int found = 0;
    for (int k = 0; k < kAbnormalTypeCount; ++k)
        if (Found(static_cast<AbnormalType>(k)).count > 0) ++found;
    return found;
}

void RunRecords::RunStarted() { Add(prefkeys::kStatRunsStarted); }

void RunRecords::NightCounted(int nightsInRun) {
    FlushPlayTime();
    Add(prefkeys::kStatNightsSurvived);
    RaiseTo(prefkeys::kStatMostNights, nightsInRun);
}

void RunRecords::AnomalyFound(std::optional<AbnormalType> kind) {
    Add(prefkeys::kStatAnomaliesFound);
    // A find of no known kind still counts in the total above, but must not create a compendium
    // entry.
    if (!kind || !KnownKind(static_cast<int>(*kind))) return;
    const int k = static_cast<int>(*kind);
    Add(prefkeys::FoundCount(k));
    // The first find's date stays: a later find only counts.
    if (engine::Prefs::GetString(prefkeys::FoundFirst(k), "").empty())
        engine::Prefs::SetString(prefkeys::FoundFirst(k), GameData::LocalDate(GameData::Now()));
}

void RunRecords::WrongMark() { Add(prefkeys::kStatWrongMarks); }

void RunRecords::AnomalyMissed() { Add(prefkeys::kStatAnomaliesMissed); }

void RunRecords::RunWon(float runSeconds) {
    FlushPlayTime();
    if (GameData::DailyRun() && !GameData::DailyDate().empty()) {
        // The fraction is dropped: after a best of 125, a run of 125.9 seconds is no improvement.
        const int seconds = static_cast<int>(runSeconds);
        // Reads as -1 when the stored best belongs to another day, so the first win of a new day
        // replaces both entries.
        const int best = DailyBest(GameData::DailyDate());
        if (best <= 0 || seconds < best) {
            engine::Prefs::SetInt(prefkeys::kDailyBest, seconds);
            engine::Prefs::SetString(prefkeys::kDailyBestDate, GameData::DailyDate());
        }
    }
    Add(prefkeys::kStatRunsWon);
    Add(prefkeys::kStatWinStreak);
    // Needs the streak already raised: from a streak and best of 4, the line above stores 5 and
    // this one lifts the best to 5.
    RaiseTo(prefkeys::kStatBestWinStreak, Count(prefkeys::kStatWinStreak));
}

void RunRecords::RunFailed() {
    FlushPlayTime();
    Add(prefkeys::kStatRunsFailed);
    EndStreak();
}

void RunRecords::ThreatWentOff() {
    FlushPlayTime();
    Add(prefkeys::kStatThreatDeaths);
    Add(prefkeys::kStatAnomaliesMissed);
    EndStreak();
}

void RunRecords::AddPlayTime(double seconds) {
    // One NaN or infinity would spoil the running sum for good, so such values are dropped.
    if (std::isfinite(seconds) && seconds > 0.0) s_UnstoredSeconds += seconds;
}

void RunRecords::FlushPlayTime() {
    const double whole = std::floor(s_UnstoredSeconds);
    if (whole < 1.0) return;
    // Keeps the fraction for later: 12.75 stores 12 and leaves 0.75, so frequent flushes lose no
    // time.
    s_UnstoredSeconds -= whole;
    Add(prefkeys::kStatPlaySeconds, static_cast<int>(std::min<double>(whole, INT_MAX)));
}

int RunRecords::DailyBest(std::string_view utcDate) {
    if (engine::Prefs::GetString(prefkeys::kDailyBestDate, "") != utcDate) return -1;
    const int best = engine::Prefs::GetInt(prefkeys::kDailyBest, -1);
    return best > 0 ? best : -1;
}

void RunRecords::ResetForTesting() { s_UnstoredSeconds = 0.0; }

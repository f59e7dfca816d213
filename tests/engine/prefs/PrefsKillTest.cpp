#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsWriterProtocol.h"
#include "tests/support/ScopedAppIdentity.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Micros = std::chrono::microseconds;

/// Kills of the writer in one test: enough that every step of a save is hit many times over.
constexpr int kKills = 240;
/// Of the kills, this share lands at any moment from the writer's start; the rest are aimed at a
/// save in progress (a delay after its temporary file appears), this share of those within a
/// tenth of a save of its start, where the file is being written.
constexpr double kKillsFromStart = 0.25;
constexpr double kKillsAtTheWrite = 0.3;
/// A writer that has not reached its n-th save by then is stuck, which fails the test.
constexpr auto kStuck = std::chrono::seconds(20);
/// Bytes of a section the game does not know, written back by every save: a write long enough to
/// be killed in the middle of, and a test that other sections survive. Larger makes every start
/// of the writer slow in a debug build, where reading the file costs about half a microsecond a byte.
constexpr std::size_t kNotesBytes = 64 * 1024;

constexpr std::string_view kTempInfix = ".tmp-";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// A fresh folder for the test, removed with everything in it.
struct TempFolder : testing_support::TempFolder {
    TempFolder() : testing_support::TempFolder("nc-prefs-kill") {}
};

/// Spins rather than sleeps: a sleep overshoots by tens of microseconds, about as long as the
/// write of the file takes.
void SpinFor(Micros delay) {
    const auto until = Clock::now() + delay;
    while (Clock::now() < until) {
    }
}

/// The writer program in its own process, reporting on a pipe; killed when it goes out of scope.
class Writer {
public:
    Writer(const fs::path& file, std::int64_t firstSequence, std::uint64_t seed) {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) return;
        const std::string first = std::to_string(firstSequence);
        const std::string seedText = std::to_string(seed);
        m_Pid = ::fork();
        if (m_Pid == 0) {
            // Dies with the test, should the test die first.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // dup2 clears close-on-exec on the copy; a pipe already there keeps it unless told.
            if (report[1] == prefs_writer::kReportFd) ::fcntl(report[1], F_SETFD, 0);
            else ::dup2(report[1], prefs_writer::kReportFd);
            ::execl(NC_PREFS_WRITER, NC_PREFS_WRITER, file.c_str(), first.c_str(), seedText.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(report[1]);
        m_Report = report[0];
        ::fcntl(m_Report, F_SETFL, O_NONBLOCK);
    }
    ~Writer() {
        if (m_Pid > 0 && m_Status < 0) Kill();
        if (m_Report >= 0) ::close(m_Report);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Started() const { return m_Pid > 0 && m_Report >= 0; }
    int ReportFd() const { return m_Report; }
    /// Takes in what the writer reported so far, without waiting.
    void ReadReports() {
        std::array<char, 4096> buffer{};
        for (ssize_t got; (got = ::read(m_Report, buffer.data(), buffer.size())) > 0;)
            m_Reports.append(buffer.data(), static_cast<std::size_t>(got));
    }
    bool Ready() const { return m_Reports.starts_with("ready\n"); }
    /// Saves reported done so far.
    int Saves() const {
        int saves = 0;
        for (std::size_t at = 0; (at = m_Reports.find("saved\n", at)) != std::string::npos; at += 6) ++saves;
        return saves;
    }
    /// SIGKILL, then everything it reported before it died.
    void Kill() {
        ::kill(m_Pid, SIGKILL);
        ::waitpid(m_Pid, &m_Status, 0);
        ::fcntl(m_Report, F_SETFL, 0);
        ReadReports();
    }
    /// After Kill(): whether the kill ended it, rather than its own failure.
    bool KilledBySigkill() const { return WIFSIGNALED(m_Status) && WTERMSIG(m_Status) == SIGKILL; }
    const std::string& Reports() const { return m_Reports; }

private:
    pid_t m_Pid = -1;
    int m_Report = -1;
    int m_Status = -1;
    std::string m_Reports;
};

/// The temporary files of saves appearing and being renamed, as the folder tells it.
class SaveWatch {
public:
    explicit SaveWatch(const fs::path& folder, std::string tempPrefix) : m_Prefix(std::move(tempPrefix)) {
        m_Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_Fd >= 0 && ::inotify_add_watch(m_Fd, folder.c_str(), IN_CREATE | IN_MOVED_FROM) < 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    ~SaveWatch() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    SaveWatch(const SaveWatch&) = delete;
    SaveWatch& operator=(const SaveWatch&) = delete;

    bool Watching() const { return m_Fd >= 0; }
    int Fd() const { return m_Fd; }
    /// Takes in the events so far; returns how many saves began among them.
    int ReadEvents() {
        int began = 0;
        alignas(inotify_event) std::array<char, 8192> buffer{};
        for (ssize_t got; (got = ::read(m_Fd, buffer.data(), buffer.size())) > 0;) {
            const auto now = Clock::now();
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const std::string name = event->len > 0 ? std::string(event->name) : std::string();
                if (!name.starts_with(m_Prefix)) continue;
                if (event->mask & IN_CREATE) {
                    m_Begun[name] = now;
                    ++began;
                } else if (const auto it = m_Begun.find(name); (event->mask & IN_MOVED_FROM) && it != m_Begun.end()) {
                    m_SaveTimes.push_back(std::chrono::duration_cast<Micros>(now - it->second));
                    m_Begun.erase(it);
                }
            }
        }
        return began;
    }
    /// How long a save takes from its temporary file's creation to its rename, as seen so far (as
    /// the events are read, a few microseconds late each).
    Micros TypicalSave() const {
        if (m_SaveTimes.empty()) return Micros(10'000);
        std::vector<Micros> times = m_SaveTimes;
        std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
        return times[times.size() / 2];
    }
    /// Forgets saves that never finished: their writer is dead.
    void Reset() { m_Begun.clear(); }

private:
    int m_Fd = -1;
    std::string m_Prefix;
    std::map<std::string, Clock::time_point> m_Begun;
    std::vector<Micros> m_SaveTimes;
};

/// For each key the writer changes: what it was told is stored, and the newest value it set.
struct KeyLedger {
    std::int64_t stored = -1;
    std::int64_t set = -1;
};
using Ledger = std::array<KeyLedger, prefs_writer::kKeys.size()>;

/// Takes in a dead writer's reports. Each line came in one write, so every line is whole. A save
/// stores what this writer set; what an earlier one set and never saved is not in its store.
void TakeIn(const std::string& reports, Ledger& ledger) {
    std::array<std::int64_t, prefs_writer::kKeys.size()> setHere;
    setHere.fill(-1);
    std::istringstream in(reports);
    for (std::string line; std::getline(in, line);) {
        if (line == "saved") {
            for (std::size_t k = 0; k < ledger.size(); ++k) ledger[k].stored = std::max(ledger[k].stored, setHere[k]);
        } else if (line.starts_with("set ")) {
            std::istringstream fields(line.substr(4));
            std::size_t key = 0;
            std::int64_t sequence = -1;
            if ((fields >> key >> sequence) && key < ledger.size()) {
                setHere[key] = sequence;
                ledger[key].set = std::max(ledger[key].set, sequence);
            }
        }
    }
}

/// Where a kill landed, told by what it left.
enum class Moment { Starting, BetweenSaves, MidWrite, WrittenNotRenamed, RenamedNotReported, Count };
constexpr std::array<const char*, static_cast<std::size_t>(Moment::Count)> kMomentNames = {
    "while starting", "between saves", "in the middle of writing the temporary file",
    "with the temporary file written but not renamed", "after the rename, before the report"};

/// The files beside the store's, by kind.
struct Folder {
    std::vector<fs::path> temporaries;
    std::vector<std::string> strangers;
};

Folder Look(const fs::path& file) {
    Folder folder;
    const std::string name = file.filename().string();
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string other = entry.path().filename().string();
        if (other == name || other == name + ".lock") continue;
        if (other.starts_with(name + std::string(kTempInfix))) folder.temporaries.push_back(entry.path());
        else folder.strangers.push_back(other);
    }
    return folder;
}

/// The entries of the file the writer never touches; each must read the same after every kill.
constexpr std::int32_t kOtherInt = 612;
constexpr float kOtherFloat = 0.1f;
constexpr std::string_view kOtherString = "English";

nlohmann::json Notes() {
    nlohmann::json notes = nlohmann::json::object();
    constexpr std::size_t kLine = 4096;
    for (std::size_t i = 0; i * kLine < kNotesBytes; ++i)
        notes["line" + std::to_string(i)] = std::string(kLine, static_cast<char>('a' + i % 26));
    return notes;
}

/// Checks the file after a kill: whole, every write reported stored (or a newer one) in it, the
/// other entries as they were, and at most the killed save's temporary file beside it. Marks in
/// `ledger` what the file shows as stored, and tells where the kill landed.
::testing::AssertionResult CheckAfterKill(const fs::path& file, const nlohmann::json& notes, Ledger& ledger, bool ready,
                                          Moment& moment) {
    const Folder before = Look(file);
    if (!before.strangers.empty()) return ::testing::AssertionFailure() << "beside the file: " << before.strangers.front();
    if (before.temporaries.size() > 1)
        return ::testing::AssertionFailure() << before.temporaries.size() << " temporary files pile up beside the file";
    moment = ready ? Moment::BetweenSaves : Moment::Starting;
    if (!before.temporaries.empty()) {
        const auto text = nlohmann::json::parse(ReadFile(before.temporaries.front()), nullptr, false);
        moment = text.is_discarded() ? Moment::MidWrite : Moment::WrittenNotRenamed;
    }

    std::vector<std::string> complaints;
    const Log::Sink previous = Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level != LogLevel::Info) complaints.emplace_back(line);
    });
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    {
        PrefsStore store(file);
        Log::SetSink(previous);
        if (!complaints.empty()) result = ::testing::AssertionFailure() << "the store said: " << complaints.front();
        else if (store.GetAccess() != PrefsStore::Access::Writable)
            result = ::testing::AssertionFailure() << "the store does not write the file";
        for (std::size_t k = 0; k < prefs_writer::kKeys.size() && result; ++k) {
            const prefs_writer::Key& key = prefs_writer::kKeys[k];
            const prefs_writer::Reading reading = prefs_writer::Read(store, key);
            KeyLedger& expected = ledger[k];
            if (reading.found == prefs_writer::Found::Foreign) {
                result = ::testing::AssertionFailure() << key.name << " holds a value no write stored";
            } else if (reading.found == prefs_writer::Found::Missing) {
                if (expected.stored >= 0)
                    result = ::testing::AssertionFailure() << key.name << " is gone; write " << expected.stored << " was stored";
            } else if (reading.sequence < expected.stored) {
                result = ::testing::AssertionFailure() << key.name << " holds write " << reading.sequence << ", older than write "
                                                       << expected.stored << " that was reported stored";
            } else if (reading.sequence > expected.set) {
                result = ::testing::AssertionFailure() << key.name << " holds write " << reading.sequence << ", never made";
            } else if (reading.sequence > expected.stored) {
                // Renamed into place when the kill came, before the writer could say so: stored all
                // the same, and from now on it must stay.
                moment = Moment::RenamedNotReported;
                expected.stored = reading.sequence;
            }
        }
        if (result && (store.GetInt("Other.Int", 0) != kOtherInt || store.GetFloat("Other.Float", 0.0f) != kOtherFloat ||
                       store.GetString("Other.String", "") != kOtherString))
            result = ::testing::AssertionFailure() << "an entry the writer never touched changed";
        if (result && store.IsDirty()) result = ::testing::AssertionFailure() << "the loaded file needs a rewrite";
    }
    if (!result) return result;
    const auto doc = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (doc.is_discarded() || !doc.contains("notes") || doc["notes"] != notes)
        return ::testing::AssertionFailure() << "the section the game does not know did not survive";
    // The start above cleared what the killed save left, and only that.
    const Folder after = Look(file);
    if (!after.temporaries.empty() || !after.strangers.empty())
        return ::testing::AssertionFailure() << "a start left what a killed save wrote: " << after.temporaries.size()
                                             << " temporary files";
    return ::testing::AssertionSuccess();
}

std::uint64_t TestSeed() {
    if (const char* fixed = std::getenv("NC_KILL_TEST_SEED"); fixed != nullptr && *fixed != '\0') return std::strtoull(fixed, nullptr, 10);
    return std::random_device{}();
}

}  // namespace

TEST(PrefsStoreUnderKill, ASigkillAtAnyMomentOfASaveLosesNothingStoredAndLeavesAValidFile) {
    testing_support::ScopedAppIdentity identity;
    TempFolder folder;
    const fs::path file = folder.Path() / "prefs.json";
    const nlohmann::json notes = Notes();
    {
        std::ofstream out(file, std::ios::binary);
        out << nlohmann::json{{"format", "night-checkpoint-prefs"},
                              {"version", 1},
                              {"int", {{"Other.Int", kOtherInt}}},
                              {"float", {{"Other.Float", kOtherFloat}}},
                              {"string", {{"Other.String", kOtherString}}},
                              {"notes", notes}}
                   .dump();
    }
    const std::uint64_t seed = TestSeed();
    std::cout << "kill schedule seed " << seed << " (NC_KILL_TEST_SEED=" << seed << " replays it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);

    SaveWatch watch(folder.Path(), file.filename().string() + std::string(kTempInfix));
    ASSERT_TRUE(watch.Watching());
    Ledger ledger;
    std::array<int, static_cast<std::size_t>(Moment::Count)> moments{};
    std::vector<Micros> startTimes;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1) + " of seed " + std::to_string(seed));
        std::int64_t next = 0;
        for (const KeyLedger& key : ledger) next = std::max(next, key.set + 1);
        watch.ReadEvents();
        watch.Reset();

        std::uniform_real_distribution<double> chance(0.0, 1.0);
        const bool fromStart = chance(random) < kKillsFromStart;
        const bool atTheWrite = chance(random) < kKillsAtTheWrite;
        const int savesBegun = std::uniform_int_distribution<int>(1, 3)(random);
        const std::uint64_t writerSeed = random();
        // Drawn before the writer starts, from what earlier writers showed; the first ones guess.
        Micros startWindow(60'000);
        if (!startTimes.empty()) {
            std::vector<Micros> sorted = startTimes;
            std::sort(sorted.begin(), sorted.end());
            startWindow = sorted[sorted.size() / 2] * 3 / 2;
        }
        const Micros window = fromStart ? startWindow : atTheWrite ? watch.TypicalSave() / 10 : watch.TypicalSave() * 5 / 4;
        const Micros delay(std::uniform_int_distribution<std::int64_t>(0, window.count())(random));

        const auto started = Clock::now();
        Writer writer(file, next, writerSeed);
        ASSERT_TRUE(writer.Started());
        if (fromStart) {
            SpinFor(delay);
        } else {
            bool readySeen = false;
            // A save begins with its temporary file (or, for a store that wrote none, is over once
            // reported).
            for (int temporaries = 0; std::max(temporaries, writer.Saves()) < savesBegun;) {
                ASSERT_LT(Clock::now() - started, kStuck) << "the writer never got to its save " << savesBegun << "\n" << writer.Reports();
                std::array<pollfd, 2> wait = {{{watch.Fd(), POLLIN, 0}, {writer.ReportFd(), POLLIN, 0}}};
                ::poll(wait.data(), wait.size(), 100);
                temporaries += watch.ReadEvents();
                writer.ReadReports();
                if (!readySeen && writer.Ready()) {
                    readySeen = true;
                    startTimes.push_back(std::chrono::duration_cast<Micros>(Clock::now() - started));
                }
            }
            SpinFor(delay);
        }
        writer.Kill();
        ASSERT_TRUE(writer.KilledBySigkill()) << "the writer ended on its own\n" << writer.Reports();
        TakeIn(writer.Reports(), ledger);

        Moment moment = Moment::Starting;
        ASSERT_TRUE(CheckAfterKill(file, notes, ledger, writer.Ready(), moment));
        ++moments[static_cast<std::size_t>(moment)];
    }

    std::int64_t stored = 0;
    for (const KeyLedger& key : ledger) stored = std::max(stored, key.stored);
    std::cout << kKills << " kills, " << stored << " writes; a save takes about " << watch.TypicalSave().count()
              << " us from its temporary file's creation to its rename" << std::endl;
    for (std::size_t m = 0; m < moments.size(); ++m) std::cout << "  " << moments[m] << " kills " << kMomentNames[m] << std::endl;
    // The kills reached every step of a save, or the test proved less than it says.
    EXPECT_GT(moments[static_cast<std::size_t>(Moment::MidWrite)], 0);
    EXPECT_GT(moments[static_cast<std::size_t>(Moment::WrittenNotRenamed)], 0);
    EXPECT_GT(moments[static_cast<std::size_t>(Moment::BetweenSaves)], 0);
    EXPECT_GT(stored, kKills) << "the writers stored something between the kills";
}

}  // namespace engine

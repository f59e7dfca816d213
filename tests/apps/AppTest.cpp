/*
 * Launches the game with different command lines and checks what shows from outside: exit status,
 * logged lines and the files left in the test's home folder. Most tests use Game, which hands back
 * the status and output of a finished run. Tests that must act while the game is running hold a
 * GameProcess, wait for a known log line, send a signal and then wait for the exit. The helpers
 * pick the seed or the anomaly kinds out of the log text, so rewording a log line that is searched
 * for here breaks tests. Status 0 is expected of a clean run, 2 of a refused command line, and 1
 * of a refused screenshot target or second copy.
 */
#include "tests/apps/GameLaunch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using app_test::GameLaunch;

namespace {

namespace fs = std::filesystem;
using app_test::GameProcess;
using app_test::GameRun;

// Gives the seed as the digits in the log, so "(seed 42)" yields "42", and an empty string when no
// seed was logged. Keeping it as text lets a test pass it straight back to --seed with no number
// conversion.
std::string SeedOf(const std::string& log) {
    std::smatch match;
    static const std::regex kSeed(R"(\(seed (\d+)\))");
    return std::regex_search(log, match, kSeed) ? match[1].str() : std::string();
}

/// Output lines that are the game's own (not a sound library's probing of a machine without one).
std::vector<std::string> GameLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find("ALSA") == std::string::npos && line.find("alsa") == std::string::npos) lines.push_back(line);
    return lines;
}

/// The kinds this build has a set-up for, as the game itself lists them.
std::vector<int> KindsWithASetUp(const std::string& list) {
    std::vector<int> kinds;
    std::smatch match;
    // The whole line must be numbers parted by a comma and one space, so any other output line is
    // passed over. "3, 9, 31" matches and a lone "3" does too.
    static const std::regex kList(R"(^([0-9]+(, [0-9]+)*)$)");
    for (const std::string& line : GameLines(list))
        if (std::regex_match(line, match, kList)) {
            // Splitting at the commas leaves a leading space on later items, as in " 9", which
            // std::stoi skips.
            std::istringstream in(match[1].str());
            for (std::string item; std::getline(in, item, ',');) kinds.push_back(std::stoi(item));
        }
    return kinds;
}

// Kept as one exact string because one test compares the file with it byte for byte, while another
// looks only for the values 612 and 801.
constexpr const char* kBests = R"({"format":"night-checkpoint-prefs","version":1,"int":{"NormalBest":612,"HardBest":801}})";

}  // namespace

TEST_F(GameLaunch, APlainStartBootsIntoTheMainMenu) {
    const GameRun run = Game({"--headless", "--frames", "5"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Starting scene 'Boot'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Main menu drawn"), std::string::npos) << run.output;
    // A scripted run needs the yard: it starts there unless told otherwise, and nowhere else.
    EXPECT_EQ(Game({"--headless", "--autoplay", "--scene", "MainMenu"}).status, 2);
}

TEST_F(GameLaunch, EveryLaunchWithoutASeedIsANewRunAndSaysWhichSoItCanBeReplayed) {
    // Two frames are enough for the night's set-up to reach the log, which the replay comparison
    // below relies on.
    const GameRun first = Game({"--headless", "--scene", "13_3", "--frames", "2"});
    const GameRun second = Game({"--headless", "--scene", "13_3", "--frames", "2"});
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string a = SeedOf(first.output), b = SeedOf(second.output);
    ASSERT_FALSE(a.empty()) << first.output;
    ASSERT_FALSE(b.empty()) << second.output;
    EXPECT_NE(a, b) << "two launches played the same nights";

    // The logged seed replays the run: the same nights are set up.
    const auto nights = [](const std::string& log) {
        std::string out;
        for (const std::string& line : GameLines(log))
            if (line.find("Night set up") != std::string::npos) out += line + "\n";
        return out;
    };
    const GameRun replay = Game({"--headless", "--scene", "13_3", "--frames", "2", "--seed", a});
    ASSERT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(SeedOf(replay.output), a);
    // Without this check, two logs that both lack set-up lines would compare equal and the replay
    // would seem to match.
    EXPECT_FALSE(nights(first.output).empty());
    EXPECT_EQ(nights(replay.output), nights(first.output));
}

TEST_F(GameLaunch, ABadFlagSaysSoInOneLineAndExitsWithTwo) {
    // The number cases cover signs, words, trailing text, non-finite values and overflow:
    // 18446744073709551616 is 2 to the 64th, one more than an unsigned 64-bit integer holds. Other
    // cases pair flags that are valid alone but not together, such as --runs without --autoplay.
    // The list is not const because one more case is added at run time.
    std::vector<std::vector<std::string>> kCases = {
        {"--no-such-flag"},        {"--frames", "-3"},         {"--mode", "easy"},
        {"--dt", "0"},             {"--dt", "nan"},            {"--dt", "inf"},
        {"--dt", "0.05s"},         {"--autoplay-error", "nan"}, {"--autoplay-error", "1.5"},
        {"--seed", "-1"},          {"--seed", "18446744073709551616"},
        {"--frames", "18446744073709551616"},                  {"--width", "1e3"},
        {"--scene", ""},           {"--scene", "Nowhere"},     {"--scene", "Nowhere", "--frames", "1"},
        {"--anomaly", "37"},       {"--anomaly", "-1"},        {"--anomaly", "nine"},
        {"--anomaly", "9", "--scene", "Sandbox"},
        {"--runs", "3"},           {"--runs", "3", "--headless"}, {"--autoplay", "--runs", "0"},
        {"--autoplay", "--runs", "two"},                       {"--autoplay", "--runs", "1000001"},
    };
    // A kind the yard has no set-up for, while there is one.
    const std::vector<int> kinds = KindsWithASetUp(Game({"--list-anomalies"}).output);
    // An empty list would make kind 0 look like one without a set-up, and the added case would
    // then test nothing real.
    ASSERT_FALSE(kinds.empty());
    // The fixed cases already refuse -1 and 37, so the search covers the range between them. Only
    // the first gap is added: with kinds 0, 1 and 3 listed, it is 2. If there is no gap, no case
    // is added.
    for (int k = 0; k <= 36; ++k)
        if (std::find(kinds.begin(), kinds.end(), k) == kinds.end()) {
            kCases.push_back({"--anomaly", std::to_string(k)});
            break;
        }
    for (const auto& flags : kCases) {
        std::string shown;
        // The brackets keep an empty argument visible in a failure message: --scene with "" shows
        // as "[--scene] [] ".
        for (const std::string& f : flags) shown += "[" + f + "] ";
        SCOPED_TRACE(shown);
        const GameRun run = Game(flags, 30.0);
        EXPECT_EQ(run.status, 2);
        const std::vector<std::string> lines = GameLines(run.output);
        // This has to be an ASSERT, since lines[0] is read next and would be out of range if the
        // game printed nothing.
        ASSERT_EQ(lines.size(), 1u) << run.output;
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // "starts with" test.
        EXPECT_EQ(lines[0].rfind("night-checkpoint:", 0), 0u) << lines[0];
    }
    EXPECT_FALSE(fs::exists(Prefs())) << "a refused command line touches nothing";
}

TEST_F(GameLaunch, AutoplayRunsPlaysTheRunsOneAfterAnotherThenQuitsWithASummary) {
    const GameRun run = Game({"--headless", "--autoplay", "--runs", "3", "--seed", "5", "--dt", "0.1"}, 900.0);
    ASSERT_EQ(run.status, 0) << run.output;
    int started = 0, ended = 0;
    for (const std::string& line : GameLines(run.output)) {
        // Both pieces are needed to count a start such as "Autoplay: run 1 of 3: "; the end-of-run
        // lines lack the " of 3: " part.
        if (line.find("Autoplay: run ") != std::string::npos && line.find(" of 3: ") != std::string::npos) ++started;
        if (line.find("Autoplay: run won") != std::string::npos || line.find("Autoplay: run failed") != std::string::npos) ++ended;
    }
    EXPECT_EQ(started, 3) << run.output;
    EXPECT_EQ(ended, 3) << run.output;
    std::smatch match;
    static const std::regex kSummary(R"(Autoplay: 3 runs played, (\d+) won, (\d+) nights)");
    ASSERT_TRUE(std::regex_search(run.output, match, kSummary)) << run.output;
    // Group 2 is the number of nights. Three runs of at least one night each give 3 or more,
    // whether they were won or failed.
    EXPECT_GE(std::stoi(match[2].str()), 3);
    // A leak report appears only in a build made with the sanitizer; in other builds this check
    // passes without testing anything.
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
}

TEST_F(GameLaunch, AnAnomalyAskedForIsTheFirstNightsAndOnlyThatNights) {
    const GameRun run = Game({"--headless", "--autoplay", "--anomaly", "31", "--seed", "3", "--frames", "2500"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> nights;
    for (const std::string& line : GameLines(run.output))
        if (line.find("Night set up:") != std::string::npos) nights.push_back(line);
    // The run must get past its first night within the 2500 frames, or there would be no later
    // night to compare with.
    ASSERT_GE(nights.size(), 2u) << run.output;
    EXPECT_NE(nights[0].find("Abnormal_31 (kind 31), as asked"), std::string::npos) << nights[0];
    for (std::size_t i = 1; i < nights.size(); ++i) EXPECT_EQ(nights[i].find("as asked"), std::string::npos) << nights[i];
}

TEST_F(GameLaunch, AScreenshotReplacesOnlyARegularFile) {
    const fs::path fifo = m_Home / "pipe";
    const fs::path folder = m_Home / "folder";
    // Opening a FIFO for writing normally blocks until something reads it, so a game that simply
    // opened its target could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    for (const fs::path& target : {fifo, folder}) {
        SCOPED_TRACE(target.string());
        const GameRun run = Game({"--frames", "2", "--screenshot", target.string()}, 60.0);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("replaces only a regular file"), std::string::npos) << run.output;
    }
    EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO is still a FIFO";
    EXPECT_TRUE(fs::is_directory(folder));
    // A regular file, or none yet, takes the picture; through a link, its target does.
    const fs::path picture = m_Home / "shots" / "frame.png";
    fs::create_directories(picture.parent_path());
    // The old text lets the check at the end tell a replaced file from one left alone.
    std::ofstream(picture) << "an old picture";
    fs::create_symlink(picture, m_Home / "latest.png");
    const GameRun run = Game({"--frames", "2", "--screenshot", (m_Home / "latest.png").string()}, 60.0);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(m_Home / "latest.png"));
    std::ifstream png(picture, std::ios::binary);
    // Zero-filled so that a short or missing file compares as different. A PNG starts with the
    // byte 0x89 and then the letters "PNG", hence the comparison from the second byte.
    std::array<char, 4> magic{};
    png.read(magic.data(), 4);
    EXPECT_EQ(std::string(magic.data() + 1, 3), "PNG");
}

TEST_F(GameLaunch, SigtermAndSigintQuitCleanlyAndSaveInEveryMode) {
    const struct {
        const char* name;
        std::vector<std::string> flags;
        int signal;
    } kCases[] = {
        {"headless, SIGTERM", {"--headless", "--dt", "0.016"}, SIGTERM},
        {"headless, SIGINT", {"--headless", "--dt", "0.016"}, SIGINT},
        {"windowed, SIGTERM", {"--windowed", "--dt", "0.016"}, SIGTERM},
        {"windowed, SIGINT", {"--windowed", "--dt", "0.016"}, SIGINT},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A file with one bad entry: the store rewrites it without it, so there is a save due.
        WritePrefs(R"({"format":"night-checkpoint-prefs","version":1,"int":{"NormalBest":612,"Broken":0.5}})");
        GameProcess game(c.flags, m_Home);
        // The signal must not be sent before the game is up, so the test waits for the scene's log
        // line and then a little longer.
        ASSERT_TRUE(game.WaitFor("Starting scene", 60.0)) << game.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        game.Signal(c.signal);
        EXPECT_EQ(game.Wait(60.0), 0) << "ended by the signal instead of quitting\n" << game.Output();
        EXPECT_NE(game.Output().find("Quitting on"), std::string::npos) << game.Output();
        // With exceptions turned off, bad JSON gives a discarded value, which the next check
        // reports along with the file's text.
        const auto saved = nlohmann::json::parse(ReadPrefs(), nullptr, false);
        ASSERT_FALSE(saved.is_discarded()) << ReadPrefs();
        EXPECT_EQ(saved["int"]["NormalBest"], 612);
        EXPECT_FALSE(saved["int"].contains("Broken")) << "the save happened";
        // Clears the saved preferences so that the next case cannot pass on a file rewritten by
        // this one.
        fs::remove_all(Prefs().parent_path());
    }
}

TEST_F(GameLaunch, AWinInterruptedBySigtermKeepsItsBestTime) {
    // The frame limit is set very high so that the signal, not the limit, ends the run.
    GameProcess game({"--headless", "--autoplay", "--seed", "5", "--frames", "2000000"}, m_Home);
    ASSERT_TRUE(game.WaitFor("Run won", 240.0)) << game.Output();
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(60.0), 0) << game.Output();
    const auto saved = nlohmann::json::parse(ReadPrefs(), nullptr, false);
    ASSERT_FALSE(saved.is_discarded()) << ReadPrefs();
    EXPECT_GT(saved["int"]["NormalBest"].get<int>(), 0);
}

TEST_F(GameLaunch, ASecondCopyOfTheGameIsRefusedAndTheFirstsBestTimesStay) {
    WritePrefs(kBests);
    // No frame limit here: the first copy has to stay running while the second is tried against
    // the same home folder.
    GameProcess first({"--headless", "--dt", "0.016"}, m_Home);
    ASSERT_TRUE(first.WaitFor("Starting scene", 60.0)) << first.Output();
    const GameRun second = Game({"--headless", "--frames", "5"}, 60.0);
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.output.find("another copy of the game is running"), std::string::npos) << second.output;
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(60.0), 0) << first.Output();
    const auto saved = nlohmann::json::parse(ReadPrefs());
    EXPECT_EQ(saved["int"]["NormalBest"], 612);
    EXPECT_EQ(saved["int"]["HardBest"], 801);
    // With the first gone, the next copy runs.
    EXPECT_EQ(Game({"--headless", "--frames", "5"}, 60.0).status, 0);
}

TEST_F(GameLaunch, PreferencesThatCannotBeReadAreNeitherWaitedForNorWrittenOver) {
    // A FIFO at the path once kept the game from starting at all.
    fs::create_directories(Prefs().parent_path());
    ASSERT_EQ(::mkfifo(Prefs().c_str(), 0600), 0);
    GameRun run = Game({"--headless", "--frames", "5"}, 60.0);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot read"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_fifo(Prefs()));
    // The FIFO has to go before a regular file can be written at the same path.
    fs::remove(Prefs());

    // A file this player may not read (made by a start as another user): untouched.
    WritePrefs(kBests);
    // Root can read a file whatever its permission bits say, so removing them would prove nothing.
    // The root branch therefore runs the game as another user, and the other branch takes the
    // permissions away.
    if (::geteuid() == 0) {
        // As root, play as "nobody": the file and its folder stay root's, the file 0600.
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        // Opens each folder from the preferences' own up to and including m_Home to mode 0755. The
        // other user can then walk down to the file, and only the file's own mode stops the read.
        for (fs::path p = Prefs().parent_path(); p != m_Home.parent_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        fs::permissions(Prefs(), fs::perms::owner_read | fs::perms::owner_write);
        const pid_t child = ::fork();
        if (child == 0) {
            // The group has to change first, because after setuid the process no longer has the
            // right to change it. The child leaves through _exit so that it never returns into the
            // test runner; 90 marks a failed switch of user and 127 a failed exec.
            if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(90);
            ::setenv("XDG_CONFIG_HOME", (m_Home / "config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (m_Home / "data").c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::alarm(60);
            ::execl(NC_GAME_BINARY, NC_GAME_BINARY, "--headless", "--frames", "5", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        // This wait has no limit of its own. The alarm set in the child survives execl, so a hung
        // game is killed after 60 seconds and then fails the WIFEXITED check.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    } else {
        fs::permissions(Prefs(), fs::perms::none);
        run = Game({"--headless", "--frames", "5"}, 60.0);
        EXPECT_EQ(run.status, 0) << run.output;
        // Access is given back so that ReadPrefs can compare the contents below.
        fs::permissions(Prefs(), fs::perms::owner_all);
    }
    EXPECT_EQ(ReadPrefs(), kBests) << "the best times are still there";
}

TEST_F(GameLaunch, SeededAutoplayRunsOneToTwentyMeetEveryKindTheYardCanSetUpAndWinEach) {
    const GameRun listed = Game({"--list-anomalies"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    std::vector<int> expected = KindsWithASetUp(listed.output);
    ASSERT_GE(expected.size(), 22u) << listed.output;

    // Twenty flawless runs, a few at a time, each in a home of its own; at 20 frames a second of
    // game time, a third of the frames of the default and the same game.
    constexpr int kRuns = 20;
    // Sized before the threads start, and each index is written by one worker only, so the results
    // need no lock.
    std::vector<GameRun> runs(kRuns);
    // hardware_concurrency may return 0 when the count is unknown; the outer max still gives two
    // lanes. One core also gives 2, and 16 cores give 8.
    const unsigned lanes = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    std::atomic<int> next{0};
    for (unsigned lane = 0; lane < lanes; ++lane)
        workers.emplace_back([&] {
            // The atomic increment hands each index to exactly one lane. A lane that finishes
            // early takes the next run, and each stops once it draws 20 or more.
            for (int i = next++; i < kRuns; i = next++) {
                // Separate homes are required because a second copy sharing a home with a running
                // one is refused.
                const fs::path home = m_Home / ("run" + std::to_string(i + 1));
                fs::create_directories(home);
                GameProcess game({"--headless", "--autoplay", "--seed", std::to_string(i + 1), "--dt", "0.05"}, home);
                const int status = game.Wait(900.0);
                runs[static_cast<std::size_t>(i)] = {status, game.Output()};
            }
        });
    // All the workers must have finished before the results are read.
    for (std::thread& w : workers) w.join();

    std::set<int> seen;
    static const std::regex kNight(R"(Night set up: anomaly Abnormal_\d+ \(kind (\d+)\))");
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        const GameRun& run = runs[static_cast<std::size_t>(i)];
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("Autoplay: run won after 14 nights"), std::string::npos) << "a flawless lookout wins every run";
        // Walks through every set-up line of the run and collects the number after "kind", not the
        // one in the anomaly's name. The set gathers kinds across all runs, so a kind needs to
        // come up in only one of them.
        for (std::sregex_iterator it(run.output.begin(), run.output.end(), kNight), end; it != end; ++it)
            seen.insert(std::stoi((*it)[1].str()));
    }
    for (int kind : expected) EXPECT_TRUE(seen.contains(kind)) << "kind " << kind << " never came up in " << kRuns << " runs";
}

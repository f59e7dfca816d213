#include "tests/apps/GameLaunch.h"

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/support/ScopedAppIdentity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

using app_test::GameLaunch;

namespace {

namespace fs = std::filesystem;
using app_test::GameProcess;

/// Launches killed once the best time is stored, all over the same settings folder.
constexpr int kKills = 30;
/// Each is killed at a moment up to this long after it starts: its start (the lock taken, what a
/// killed save left cleared, the file read), the scene being built, the first seconds of play.
constexpr double kKillWindowSeconds = 2.0;
/// A seeded run the scripted lookout wins, in big frames so it is over soon.
const std::vector<std::string> kWinningRun = {"--headless", "--autoplay", "--seed", "5", "--dt", "0.1"};

/// A player's settings and a best of the other mode, which no launch here beats; a section a later
/// version of the game wrote. All of it must outlive every kill.
constexpr const char* kSettings = R"({
  "format": "night-checkpoint-prefs", "version": 1,
  "float": {"SensitivityKey": 1.75, "BGMVolume": 0.25},
  "int": {"HardBest": 801},
  "string": {"Language": "English"},
  "window": {"note": "from a later version", "size": [1920, 1080]}
})";

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The temporary files of saves beside `file`, and anything else that is not the file or its lock
/// (a copy kept aside as corrupt, say).
struct Beside {
    int temporaries = 0;
    std::vector<std::string> others;
};

Beside Look(const fs::path& file) {
    Beside beside;
    const std::string name = file.filename().string();
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string other = entry.path().filename().string();
        if (other == name || other == name + ".lock") continue;
        if (other.starts_with(name + ".tmp-")) ++beside.temporaries;
        else beside.others.push_back(other);
    }
    return beside;
}

/// Reads the file after a kill the way the next start of the game does, and checks it is whole:
/// read without a complaint, writable, the settings above as they were. `normalBest` is what it
/// holds of the best time of a normal run, -1 if none.
::testing::AssertionResult FileIsWhole(const fs::path& file, int& normalBest) {
    const Beside before = Look(file);
    if (!before.others.empty()) return ::testing::AssertionFailure() << "beside the file: " << before.others.front();
    if (before.temporaries > 1) return ::testing::AssertionFailure() << before.temporaries << " temporary files pile up beside it";

    testing_support::ScopedAppIdentity identity;
    std::vector<std::string> complaints;
    const engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) complaints.emplace_back(line);
    });
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    {
        const engine::PrefsStore store(file);
        engine::Log::SetSink(previous);
        normalBest = store.GetInt("NormalBest", -1);
        if (!complaints.empty()) result = ::testing::AssertionFailure() << "the store said: " << complaints.front();
        else if (store.GetAccess() != engine::PrefsStore::Access::Writable) result = ::testing::AssertionFailure() << "not writable";
        else if (store.GetInt("HardBest", -1) != 801 || store.GetFloat("SensitivityKey", 0.0f) != 1.75f ||
                 store.GetFloat("BGMVolume", 0.0f) != 0.25f || store.GetString("Language", "") != "English")
            result = ::testing::AssertionFailure() << "a setting changed:\n" << ReadFile(file);
        else if (store.IsDirty()) result = ::testing::AssertionFailure() << "the file needs a rewrite:\n" << ReadFile(file);
    }
    if (!result) return result;
    const auto doc = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (doc.is_discarded() || doc.value("window", nlohmann::json()) != nlohmann::json::parse(kSettings)["window"])
        return ::testing::AssertionFailure() << "the later version's section is gone:\n" << ReadFile(file);
    if (const Beside after = Look(file); after.temporaries != 0)
        return ::testing::AssertionFailure() << "a start left what a killed save wrote";
    return ::testing::AssertionSuccess();
}

/// Whether a save of the file finished (its temporary file renamed over it) since the watch began.
class SaveSeen {
public:
    explicit SaveSeen(const fs::path& file) : m_Name(file.filename().string()) {
        m_Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_Fd >= 0 && ::inotify_add_watch(m_Fd, file.parent_path().c_str(), IN_MOVED_TO) < 0) {
            ::close(m_Fd);
            m_Fd = -1;
        }
    }
    ~SaveSeen() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    SaveSeen(const SaveSeen&) = delete;
    SaveSeen& operator=(const SaveSeen&) = delete;

    bool Watching() const { return m_Fd >= 0; }
    /// The events are queued as the rename happens, so after a kill this says whether it came first.
    bool Saved() {
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (ssize_t got; (got = ::read(m_Fd, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len > 0 && m_Name == event->name) m_Saved = true;
            }
        }
        return m_Saved;
    }

private:
    std::string m_Name;
    int m_Fd = -1;
    bool m_Saved = false;
};

/// The whole seconds of a won run's time, as the game stores it; -1 if the log shows no win.
int WonIn(const std::string& log) {
    std::smatch match;
    static const std::regex kWon(R"(Run won in (\d+)\.\d s)");
    return std::regex_search(log, match, kWon) ? std::stoi(match[1].str()) : -1;
}

std::uint64_t TestSeed() {
    if (const char* fixed = std::getenv("NC_KILL_TEST_SEED"); fixed != nullptr && *fixed != '\0') return std::strtoull(fixed, nullptr, 10);
    return std::random_device{}();
}

}  // namespace

TEST_F(GameLaunch, ASigkillAtAnyMomentLeavesTheSettingsWholeAndABestTimeOnceStoredForEver) {
    WritePrefs(kSettings);
    const std::uint64_t seed = TestSeed();
    std::cout << "kill schedule seed " << seed << " (NC_KILL_TEST_SEED=" << seed << " replays it)" << std::endl;
    RecordProperty("seed", std::to_string(seed));
    std::mt19937_64 random(seed);

    // A run is won and killed as it stores its best time: a moment after the win is logged, in
    // the frame that saves it, so the kill falls before, during or after the save (the game quits
    // a little later). The file is whole either way, and holds the best time exactly if the save
    // finished first; if the kill came first, a run uncut stores it.
    int best = -1;
    for (int attempt = 0; attempt < 2 && best < 0; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "the win, killed" : "the win, uncut");
        SaveSeen save(Prefs());
        ASSERT_TRUE(save.Watching());
        GameProcess game(kWinningRun, m_Home);
        ASSERT_TRUE(game.WaitFor("Run won in ", 900.0)) << game.Output();
        if (attempt == 0) {
            game.ReadFor(std::uniform_real_distribution<double>(0.0, 0.05)(random));
            game.Signal(SIGKILL);
        }
        const int status = game.Wait(120.0);
        EXPECT_TRUE(status == 0 || status == -SIGKILL) << status << "\n" << game.Output();
        ASSERT_TRUE(FileIsWhole(Prefs(), best));
        if (save.Saved()) {
            EXPECT_EQ(best, WonIn(game.Output())) << "a save finished, and it holds the run's time";
        } else {
            EXPECT_EQ(best, -1) << "no save finished, yet the file changed";
        }
        if (attempt == 0)
            std::cout << "the kill at the win came " << (status == 0 ? "after the game quit" : "while it ran") << ", "
                      << (save.Saved() ? "after" : "before") << " it saved the best time" << std::endl;
    }
    ASSERT_GT(best, 0);

    // Then launches of every kind over the same folder, each killed at a random moment.
    int killedInPlay = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1) + " of seed " + std::to_string(seed));
        const std::string runSeed = std::to_string(random() % 1'000'000);
        const std::vector<std::vector<std::string>> kLaunches = {
            {"--headless", "--autoplay", "--seed", runSeed, "--dt", "0.1"},
            {"--headless", "--autoplay", "--mode", "hard", "--seed", runSeed, "--dt", "0.1"},
            {"--headless"},
        };
        const std::vector<std::string>& launch = kLaunches[random() % kLaunches.size()];
        const double delay = std::uniform_real_distribution<double>(0.0, kKillWindowSeconds)(random);
        GameProcess game(launch, m_Home);
        game.ReadFor(delay);
        game.Signal(SIGKILL);
        ASSERT_EQ(game.Wait(60.0), -SIGKILL) << "the game ended before the kill\n" << game.Output();
        if (game.Output().find("Starting scene") != std::string::npos) ++killedInPlay;
        int now = -1;
        ASSERT_TRUE(FileIsWhole(Prefs(), now)) << game.Output();
        ASSERT_EQ(now, best) << "the stored best time changed";
    }
    std::cout << kKills << " launches killed, " << killedInPlay << " of them once a scene had started" << std::endl;
    // Kills reached the game at play, not only starting, or the window above no longer fits it.
    EXPECT_GT(killedInPlay, 0);
}

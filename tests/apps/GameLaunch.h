#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

/// The game started as its own process by the tests of the executable, shared by every file of
/// them. NC_GAME_BINARY is the game's path, defined for the test target.
namespace app_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// The game as a player's shell runs it: its own process, its output read as it comes, its end
/// waited for within a bound. Settings and data live in the test's folder, never the user's.
class GameProcess {
public:
    GameProcess(const std::vector<std::string>& arguments, const fs::path& home) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_Pid = ::fork();
        if (m_Pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(out[1], STDERR_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
            ::setenv("ALSOFT_DRIVERS", "null", 1);
            std::vector<char*> argv;
            std::string binary = NC_GAME_BINARY;
            argv.push_back(binary.data());
            std::vector<std::string> copies = arguments;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_Output = out[0];
        ::fcntl(m_Output, F_SETFL, O_NONBLOCK);
    }
    ~GameProcess() {
        if (m_Pid > 0 && !m_Done) {
            ::kill(m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
        if (m_Output >= 0) ::close(m_Output);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    /// Reads output until it holds `text`; false if `seconds` pass first or the game ends without.
    bool WaitFor(const std::string& text, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (m_Text.find(text) == std::string::npos) {
            if (Clock::now() > deadline || !Read(50)) return m_Text.find(text) != std::string::npos;
        }
        return true;
    }
    /// Reads output for `seconds`, so the game never waits on a full pipe; false once the game has
    /// closed its output, as it does when it ends.
    bool ReadFor(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (auto now = Clock::now(); now < deadline; now = Clock::now()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            if (!Read(static_cast<int>(left))) return false;
        }
        return true;
    }
    void Signal(int signal) { ::kill(m_Pid, signal); }
    /// Waits for the end, up to `seconds`: the exit code, or minus the signal that ended it, or
    /// -1000 if it did not end in time.
    int Wait(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (!m_Done) {
            int status = 0;
            const pid_t got = ::waitpid(m_Pid, &status, WNOHANG);
            if (got == m_Pid) {
                m_Done = true;
                m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                break;
            }
            if (Clock::now() > deadline) return -1000;
            Read(20);
        }
        while (Read(0)) {
        }
        return m_Status;
    }
    const std::string& Output() const { return m_Text; }

private:
    /// One read of what is there, waiting up to `ms`; false once the pipe is closed.
    bool Read(int ms) {
        pollfd p{m_Output, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return true;
        std::array<char, 4096> buffer{};
        const ssize_t got = ::read(m_Output, buffer.data(), buffer.size());
        if (got > 0) m_Text.append(buffer.data(), static_cast<std::size_t>(got));
        return got > 0 || (got < 0 && errno == EAGAIN);
    }

    pid_t m_Pid = -1;
    int m_Output = -1;
    bool m_Done = false;
    int m_Status = -1;
    std::string m_Text;
};

struct GameRun {
    int status = -1;
    std::string output;
};

/// A test's own home for the game's settings and data, removed afterwards.
class GameLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "nc-app-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Home = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(Prefs(), fs::perms::owner_all, ec);
        fs::remove_all(m_Home, ec);
    }
    /// Runs the game to its end (at most `seconds`).
    GameRun Game(const std::vector<std::string>& arguments, double seconds = 120.0) {
        GameProcess game(arguments, m_Home);
        const int status = game.Wait(seconds);
        return {status, game.Output()};
    }
    fs::path Prefs() const { return m_Home / "config" / "night-checkpoint" / "prefs.json"; }
    void WritePrefs(const std::string& text) {
        fs::create_directories(Prefs().parent_path());
        std::ofstream(Prefs()) << text;
    }
    std::string ReadPrefs() const {
        std::ifstream in(Prefs());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_Home;
};

}  // namespace app_test

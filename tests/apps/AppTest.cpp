#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

/// Runs the game headless with `arguments` (its stderr too), as a shell would.
GameRun Game(const std::string& arguments) {
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null '") + NC_GAME_BINARY + "' " + arguments + " 2>&1";
    GameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) run.output += buffer.data();
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string SeedOf(const std::string& log) {
    std::smatch match;
    static const std::regex kSeed(R"(\(seed (\d+)\))");
    return std::regex_search(log, match, kSeed) ? match[1].str() : std::string();
}

}  // namespace

TEST(GameLaunch, EveryLaunchWithoutASeedIsANewRunAndSaysWhichSoItCanBeReplayed) {
    const GameRun first = Game("--headless --frames 2");
    const GameRun second = Game("--headless --frames 2");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    const std::string a = SeedOf(first.output), b = SeedOf(second.output);
    ASSERT_FALSE(a.empty()) << first.output;
    ASSERT_FALSE(b.empty()) << second.output;
    EXPECT_NE(a, b) << "two launches played the same nights";

    // The logged seed replays the run: the same nights are set up.
    const auto nights = [](const std::string& log) {
        std::string out;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Night set up") != std::string::npos) out += line + "\n";
        return out;
    };
    const GameRun replay = Game("--headless --frames 2 --seed " + a);
    ASSERT_EQ(replay.status, 0) << replay.output;
    EXPECT_EQ(SeedOf(replay.output), a);
    EXPECT_FALSE(nights(first.output).empty());
    EXPECT_EQ(nights(replay.output), nights(first.output));
}

TEST(GameLaunch, ABadFlagSaysSoInOneLineAndExitsWithTwo) {
    for (const char* flags : {"--no-such-flag", "--frames -3", "--mode easy", "--dt 0", "--scene Nowhere"}) {
        SCOPED_TRACE(flags);
        const GameRun run = Game(flags);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.output.find("night-checkpoint:"), std::string::npos) << run.output;
    }
}

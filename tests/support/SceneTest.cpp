/*
 * Gives a test its own engine, host and temporary folder, and clears them away afterwards. SetUp
 * makes the folder first, then the host whose preferences live in it, and loads the scene last;
 * TearDown undoes this in reverse. In between, Step and Simulate drive the frames, while the log
 * capture and the global state guard restore the old values in their destructors.
 */
#include "tests/support/SceneTest.h"

#include <algorithm>
#include <string>

#include <unistd.h>

namespace testing_support {

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor has to put the previous sink back before m_Lines
    // goes.
    m_Previous = engine::Log::SetSink([this](engine::LogLevel, std::string_view line) { m_Lines.emplace_back(line); });
}

LogCapture::~LogCapture() { engine::Log::SetSink(std::move(m_Previous)); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(m_Lines.begin(), m_Lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

GlobalStateGuard::GlobalStateGuard() : m_Host(engine::HostChannel::Current()) {}

GlobalStateGuard::~GlobalStateGuard() {
    engine::HostChannel::Install(m_Host);
    engine::Platform::ResetKindForTesting();
}

void SceneTest::SetUp() {
    engine::Log::SetEnabled(true);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_TempDir = std::filesystem::temp_directory_path() /
                (std::string("nc-test-") + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(m_TempDir);
    std::filesystem::create_directories(m_TempDir);
    m_PrefsFile = m_TempDir / "prefs.json";
    const std::optional<engine::AppHostOptions> wanted = HostOptions();
    engine::AppHostOptions options = wanted.value_or(engine::AppHostOptions{});
    options.prefsFile = m_PrefsFile;
    m_Host = MakeHost(std::move(options));
    m_Engine = &m_Host->GetEngine();
    m_Platform = &m_Host->GetPlatform();
    if (wanted) m_Host->Open();
    BeforeSceneLoad();
    m_Engine->Scenes().Register("Test", [this](engine::Scene& scene) { BuildScene(scene); });
    m_Engine->Scenes().LoadScene("Test");
}

void SceneTest::TearDown() {
    // The scenes go while the host that m_Engine points into is still alive.
    m_Engine->Scenes().UnloadAll();
    m_Host.reset();
    m_Engine = nullptr;
    m_Platform = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(m_TempDir, ignored);
}

void SceneTest::Step(double seconds) { m_Engine->Tick(seconds); }

void SceneTest::Simulate(double seconds, double frame) {
    // Rounds to the nearest whole frame: 0.6 s at 1/60 s gives 36 frames, even when the division
    // lands just below 36 and a bare cast would cut it to 35.
    const auto frames = static_cast<long>(seconds / frame + 0.5);
    for (long i = 0; i < frames; ++i) m_Engine->Tick(frame);
}

}  // namespace testing_support

#pragma once

#include "engine/app/AppHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

/// Log lines captured while a test runs.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return m_Lines; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear() { m_Lines.clear(); }

private:
    std::vector<std::string> m_Lines;
    engine::Log::Sink m_Previous;
};

/// Keeps the process-wide state a test may change (the host channel, the platform kind) and
/// puts it back when it goes, so no test leans on another's leftovers, whichever way it ended.
class GlobalStateGuard {
public:
    GlobalStateGuard();
    ~GlobalStateGuard();
    GlobalStateGuard(const GlobalStateGuard&) = delete;
    GlobalStateGuard& operator=(const GlobalStateGuard&) = delete;

private:
    engine::HostChannel* m_Host;
};

/// A fresh engine with one empty scene, a fixed frame delta and a fixed seed, on the host every
/// program runs the engine with (engine::AppHost). Engine tests get the engine and the platform
/// alone; a fixture that wants the rest (video, UI, devices, audio) says so in HostOptions(), and
/// one that runs the game makes the game's host in MakeHost().
/// Step() runs one frame; Simulate(seconds) runs whole frames until that much real time passed.
class SceneTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    /// The systems to open beside the engine and the platform; none by default. The preference
    /// file is always the test's own.
    virtual std::optional<engine::AppHostOptions> HostOptions() const { return std::nullopt; }
    /// The host the test runs on: the engine's own, or a game's.
    virtual std::unique_ptr<engine::AppHost> MakeHost(engine::AppHostOptions options) {
        return std::make_unique<engine::AppHost>(std::move(options));
    }
    /// Runs after the host is up, before the test scene is built (devices of a test's own).
    virtual void BeforeSceneLoad() {}
    /// Builds the test scene (empty by default), which SetUp makes current.
    virtual void BuildScene(engine::Scene& /*scene*/) {}

    void Step(double seconds = kFrame);
    void Simulate(double seconds, double frame = kFrame);
    /// Steps until `done` holds or `maxSeconds` of real time have passed; true if it held.
    template <typename Pred>
    bool StepUntil(Pred done, double maxSeconds, double frame = kFrame) {
        for (double t = 0.0; t < maxSeconds; t += frame) {
            if (done()) return true;
            Step(frame);
        }
        return done();
    }

    engine::Engine& GetEngine() { return *m_Engine; }
    engine::Input& GetInput() { return m_Platform->GetInput(); }
    engine::AppHost& GetHost() { return *m_Host; }
    /// A press and release between two frames: reads as down in the next frame.
    void Tap(std::string_view control) {
        GetInput().PressButton(control);
        GetInput().ReleaseButton(control);
    }
    /// This test's own preference file, in a folder removed after the test.
    const std::filesystem::path& PrefsFile() const { return m_PrefsFile; }
    engine::Scene& ActiveScene() { return *m_Engine->Scenes().ActiveScene(); }
    engine::Object* Create(std::string name, engine::Object* parent = nullptr) {
        return ActiveScene().CreateObject(std::move(name), parent);
    }

    GlobalStateGuard m_GlobalState;
    std::filesystem::path m_TempDir;
    std::filesystem::path m_PrefsFile;
    std::unique_ptr<engine::AppHost> m_Host;
    /// The host's, for as long as the test runs.
    engine::Engine* m_Engine = nullptr;
    engine::Platform* m_Platform = nullptr;
    LogCapture m_Log;
};

}  // namespace testing_support

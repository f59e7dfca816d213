#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <memory>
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

/// A fresh engine with one empty scene, a fixed frame delta and a fixed seed.
/// Step() runs one frame; Simulate(seconds) runs whole frames until that much real time passed.
class SceneTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    /// Runs after the engine and platform exist, before the test scene is built (devices).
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
    std::unique_ptr<engine::Engine> m_Engine;
    std::unique_ptr<engine::Platform> m_Platform;
    LogCapture m_Log;
};

}  // namespace testing_support

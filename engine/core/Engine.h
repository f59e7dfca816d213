#pragma once

#include "engine/core/Lifecycle.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Timers.h"
#include "engine/core/Tween.h"

#include <cstdint>
#include <vector>

namespace engine {

class EngineSystem;

struct EngineOptions {
    /// Longest real frame accepted; a stall beyond it is cut so nothing teleports.
    double maxFrameDelta = 0.1;
    /// Game seconds per physics step.
    double fixedDeltaTime = 0.02;
    std::uint64_t seed = 1;
};

/// The whole frame. The window build, the headless build and the tests all call Tick the same
/// way; only the registered systems (devices) differ, and they run in the frame's phases whatever
/// order they were made in (SystemPhase). One engine is current at a time.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    static Engine* Current() { return s_Current; }

    /// Runs one frame of `realSeconds` (clamped to maxFrameDelta, never negative).
    void Tick(double realSeconds);

    SceneManager& Scenes() { return *m_Scenes; }
    Timers& GetTimers() { return m_Timers; }
    RoutineRunner& Routines() { return m_Routines; }
    Tweens& GetTweens() { return m_Tweens; }
    Lifecycle& GetLifecycle() { return m_Lifecycle; }

    /// Not owned; must outlive the engine or be removed first. Systems run in the order of their
    /// phase (SystemPhase), those of one phase in the order they were added.
    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);

    void RequestQuit() { m_QuitRequested = true; }
    bool QuitRequested() const { return m_QuitRequested; }
    std::uint64_t FrameCount() const { return m_Frame; }

    void NotifySceneUnloading(Scene& scene);
    void NotifySceneLoaded(Scene& scene);

private:
    static inline Engine* s_Current = nullptr;

    EngineOptions m_Options;
    Lifecycle m_Lifecycle;
    Timers m_Timers;
    RoutineRunner m_Routines;
    Tweens m_Tweens;
    std::unique_ptr<SceneManager> m_Scenes;  // last member: its scenes die before the rest
    std::vector<EngineSystem*> m_Systems;
    std::uint64_t m_Frame = 0;
    double m_FixedAccumulator = 0.0;
    bool m_QuitRequested = false;
};

}  // namespace engine

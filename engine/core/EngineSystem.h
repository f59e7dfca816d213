#pragma once

namespace engine {

class Scene;

/// Where a system stands in the frame among the engine's systems: at each of the frame's steps
/// the systems run in this order, whatever order they were made in. The frame itself:
///  1. Devices: platform events become named controls and the UI's pointer feed;
///  2. Ui: the UI delivers this frame's pointers, so an on-screen control presses its named
///     control before
///  3. Input: the snapshot of the named controls every reader sees this frame;
///  then the engine's own steps (a finished scene load, Start, fixed steps with FixedUpdate and
///  physics, Update, timers, routines and tweens, LateUpdate, deferred destruction), then
///  EndFrame in the same order (the UI lays out and builds its overlay; the platform saves),
///  4. Render, and 5. Audio.
enum class SystemPhase : int {
    Devices = 0,
    Ui = 1,
    Input = 2,
    Render = 3,
    Audio = 4,
};

/// A device or service the engine drives at fixed points of the frame (input, video, audio,
/// preference flushing). Registered with Engine::AddSystem; not owned by the engine.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// The system's place in the frame (see SystemPhase); the same for the system's whole life.
    virtual SystemPhase Phase() const = 0;
    /// Step 1: platform events become input state, in phase order (devices, UI, input snapshot).
    virtual void BeginFrame() {}
    /// After LateUpdate and deferred destruction: bookkeeping that must see the frame's final state.
    virtual void EndFrame() {}
    virtual void Render() {}
    /// Positional gains, finished sources.
    virtual void AudioUpdate() {}
    /// Before a scene's objects are destroyed (scene change or shutdown).
    virtual void SceneUnloading(Scene& /*scene*/) {}
    /// After a scene has been built and its objects awoken.
    virtual void SceneLoaded(Scene& /*scene*/) {}
};

}  // namespace engine

#pragma once

namespace engine {

class Scene;

/// A device or service the engine drives at fixed points of the frame (input, video, audio,
/// preference flushing). Registered with Engine::AddSystem; not owned by the engine.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Step 1: platform events become input state.
    virtual void BeginFrame() {}
    /// Step 7, after deferred destruction: bookkeeping that must see the frame's final state.
    virtual void EndFrame() {}
    /// Step 8.
    virtual void Render() {}
    /// Step 9: positional gains, finished sources.
    virtual void AudioUpdate() {}
    /// Before a scene's objects are destroyed (scene change or shutdown).
    virtual void SceneUnloading(Scene& /*scene*/) {}
    /// After a scene has been built and its objects awoken.
    virtual void SceneLoaded(Scene& /*scene*/) {}
};

}  // namespace engine

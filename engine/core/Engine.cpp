#include "engine/core/Engine.h"

#include "engine/core/EngineSystem.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cassert>

namespace engine {

void Time::Reset() {
    s_DeltaTime = 0.0f;
    s_UnscaledDeltaTime = 0.0f;
    s_TimeScale = 1.0f;
    s_GameTime = 0.0;
    s_RealTime = 0.0;
    s_FrameCount = 0;
    s_InFixedStep = false;
}

Engine::Engine(EngineOptions options) : m_Options(options) {
    assert(!s_Current && "only one engine runs at a time");
    s_Current = this;
    Time::Reset();
    Time::SetFixedDeltaTime(options.fixedDeltaTime);
    Time::SetMaximumDeltaTime(options.maxFrameDelta);
    Random::InitState(options.seed);
    m_Scenes = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    s_Current = this;
    m_Scenes->UnloadAll();
    m_Scenes.reset();
    s_Current = nullptr;
}

void Engine::AddSystem(EngineSystem* system) {
    if (!system || std::find(m_Systems.begin(), m_Systems.end(), system) != m_Systems.end()) return;
    // After every system of its phase or an earlier one: the frame's order, stable within a phase.
    const SystemPhase phase = system->Phase();
    const auto at = std::find_if(m_Systems.begin(), m_Systems.end(), [phase](const EngineSystem* s) { return s->Phase() > phase; });
    m_Systems.insert(at, system);
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(m_Systems, system); }

void Engine::NotifySceneUnloading(Scene& scene) {
    for (EngineSystem* s : m_Systems) s->SceneUnloading(scene);
}

void Engine::NotifySceneLoaded(Scene& scene) {
    for (EngineSystem* s : m_Systems) s->SceneLoaded(scene);
}

void Engine::Tick(double realSeconds) {
    s_Current = this;
    const double delta = std::clamp(realSeconds, 0.0, Time::MaximumDeltaTime());
    ++m_Frame;
    Time::s_FrameCount = m_Frame;
    Time::s_UnscaledDeltaTime = static_cast<float>(delta);
    Time::s_DeltaTime = static_cast<float>(delta * Time::s_TimeScale);
    const double scaledDelta = static_cast<double>(Time::s_DeltaTime);
    Time::s_GameTime += scaledDelta;
    Time::s_RealTime += delta;

    // 1. Platform events -> input: devices, then the UI, then the input snapshot.
    for (EngineSystem* s : m_Systems) s->BeginFrame();
    // 2. A finished asynchronous load replaces the scene.
    m_Scenes->ApplyPendingLoad();
    // 3. Start for what became active since the last frame.
    m_Lifecycle.RunStarts();
    // 4. Fixed steps on game time.
    m_FixedAccumulator += scaledDelta;
    const double step = Time::s_FixedDeltaTime;
    while (m_FixedAccumulator >= step - 1e-9) {
        m_FixedAccumulator -= step;
        Time::s_InFixedStep = true;
        m_Lifecycle.RunFixedUpdate();
        m_Scenes->KeptScene().FixedStepServices(step);
        if (Scene* active = m_Scenes->ActiveScene()) active->FixedStepServices(step);
        Time::s_InFixedStep = false;
    }
    // 5. Update.
    m_Lifecycle.RunUpdate();
    // 6. Timers, routines, tweens.
    m_Timers.Update(m_Frame, scaledDelta, delta);
    m_Routines.Update(m_Frame, scaledDelta, delta);
    m_Tweens.Update(m_Frame, scaledDelta, delta);
    // 7. LateUpdate, then what was destroyed during the frame goes.
    m_Lifecycle.RunLateUpdate();
    m_Lifecycle.RunDestruction();
    for (EngineSystem* s : m_Systems) s->EndFrame();
    // 8. Render.
    for (EngineSystem* s : m_Systems) s->Render();
    // 9. Audio bookkeeping.
    for (EngineSystem* s : m_Systems) s->AudioUpdate();
}

}  // namespace engine

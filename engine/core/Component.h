#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace engine {

class Object;
class Scene;
class Transform;

/// Behaviour attached to an object. The engine calls, in this order over a component's life:
/// Awake (once, when its object is first active), OnEnable / OnDisable (each time it becomes
/// active-and-enabled or stops being so), Start (once, at the start of the first frame in which it
/// is active-and-enabled), then every frame FixedUpdate (per physics step), Update and LateUpdate,
/// and finally OnDestroy (when it or its object is destroyed; only if it was awoken).
/// A component that does not override Update, FixedUpdate or LateUpdate is dropped from that list
/// after the first call, so idle components cost nothing per frame.
class Component : public Tracked {
public:
    Component() = default;
    ~Component() override = default;

    Object& GetObject() const { return *m_Object; }
    Transform& GetTransform() const { return *m_Transform; }
    Scene& GetScene() const;

    bool Enabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    /// Marks only this component for destruction at the end of the frame.
    void Destroy();
    bool IsDestroying() const { return m_Destroying; }

    /// Runs `routine` now until its first suspension, then once per frame (or when what it waits
    /// on completes) while this component's object exists and is active.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() { m_Wants &= ~kWantsUpdate; }
    virtual void FixedUpdate() { m_Wants &= ~kWantsFixedUpdate; }
    virtual void LateUpdate() { m_Wants &= ~kWantsLateUpdate; }
    virtual void OnDestroy() {}

private:
    friend class Object;
    friend class Scene;
    friend class Lifecycle;

    static constexpr std::uint8_t kWantsUpdate = 1;
    static constexpr std::uint8_t kWantsFixedUpdate = 2;
    static constexpr std::uint8_t kWantsLateUpdate = 4;

    /// Sends OnEnable or OnDisable when the active-and-enabled state really changed.
    void RefreshEnabledState();

    Object* m_Object = nullptr;
    Transform* m_Transform = nullptr;  // the object's, cached: read every frame by most components
    bool m_Enabled = true;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_EnabledState = false;  // OnEnable sent and no OnDisable since
    bool m_StartQueued = false;
    bool m_InFrameLists = false;
    bool m_Destroying = false;
    std::uint8_t m_Wants = kWantsUpdate | kWantsFixedUpdate | kWantsLateUpdate;
};

}  // namespace engine

/*
 * Works out whether a component is effectively enabled from its own flag, its object's activity
 * and whether it is awoken or dying, and sends OnEnable or OnDisable when that result flips.
 * Starts, destruction and routines are handed to the engine under the component's id.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

Scene& Component::GetScene() const { return m_Object->GetScene(); }

void Component::SetEnabled(bool enabled) {
    if (m_Enabled == enabled) return;
    m_Enabled = enabled;
    Lifecycle& lifecycle = GetScene().GetEngine().GetLifecycle();
    // While objects are being constructed no callback is sent; EndConstruction refreshes the noted
    // object's components later.
    if (lifecycle.Constructing()) {
        lifecycle.NoteConstructed(*m_Object);
        return;
    }
    RefreshEnabledState();
}

bool Component::IsActiveAndEnabled() const { return m_EnabledState; }

void Component::RefreshEnabledState() {
    const bool want = m_Awoken && m_Enabled && !m_Destroying && m_Object->ActiveInHierarchy();
    if (want == m_EnabledState) return;
    // Stored before the callback, so a SetEnabled made inside OnEnable compares against the new
    // state.
    m_EnabledState = want;
    if (want) {
        OnEnable();
        // OnEnable may have switched the component off again, hence the second look at
        // m_EnabledState.
        if (!m_Started && !m_StartQueued && m_EnabledState) GetScene().GetEngine().GetLifecycle().QueueStart(*this);
    } else {
        OnDisable();
    }
}

void Component::Destroy() {
    if (m_Destroying) return;
    m_Destroying = true;
    GetScene().GetEngine().GetLifecycle().QueueDestroy(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!m_Object->ActiveInHierarchy() || m_Destroying) return {};  // a routine needs a live, active owner
    return GetScene().GetEngine().Routines().Start(std::move(routine), Id());
}

void Component::StopAllRoutines() { GetScene().GetEngine().Routines().StopOwnedBy(Id()); }

}  // namespace engine

/*
 * Mirrors pointer holds onto a named Input button. Pointer events and state changes first update
 * the holds, then SyncControl sends a press or release only when the held state flips.
 */
#include "engine/ui/ControlButton.h"

#include "engine/input/Input.h"

namespace engine {

void ControlButton::SetControlName(std::string name) {
    if (name == m_Control) return;
    Input* input = Input::Current();
    // Released under the old name before the name changes, or the old control would stay down.
    if (m_Holding && input && !m_Control.empty()) input->ReleaseButton(m_Control);
    m_Control = std::move(name);
    if (m_Holding && input && !m_Control.empty()) input->PressButton(m_Control);
}

void ControlButton::SyncControl() {
    const bool hold = IsPressed();
    if (hold == m_Holding) return;
    // Recorded even without an Input or a name, so SetControlName can press a control named during
    // the hold.
    m_Holding = hold;
    Input* input = Input::Current();
    if (!input || m_Control.empty()) return;
    if (hold)
        input->PressButton(m_Control);
    else
        input->ReleaseButton(m_Control);
}

void ControlButton::LateUpdate() {
    if (IsPressed() && !IsInteractable()) {
        // SyncControl reads IsPressed(), so the pointers must go first.
        ReleaseAllPointers();
        SyncControl();
    }
    Selectable::LateUpdate();
}

void ControlButton::OnDisable() {
    Selectable::OnDisable();
    SyncControl();
}

void ControlButton::OnDestroy() {
    ReleaseAllPointers();
    SyncControl();
}

void ControlButton::OnPointerDown(const PointerEventData& event) {
    if (IsInteractable()) HoldPointer(event.pointerId);
    SyncControl();
    ApplyTint();
}

void ControlButton::OnPointerUp(const PointerEventData& event) {
    ReleasePointer(event.pointerId);
    SyncControl();
    ApplyTint();
}

void ControlButton::OnPointerCancel(const PointerEventData& event) {
    ReleasePointer(event.pointerId);
    SyncControl();
    ApplyTint();
}

}  // namespace engine

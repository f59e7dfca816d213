/*
 * Derives a control's look from its switches, held pointers and focus, and puts it on a graphic's
 * tint and an optional frame object. The look is not stored: ApplyTint works it out afresh, run by
 * LateUpdate and also directly where a change should show at once. OnEnable and OnDisable maintain
 * the shared list of enabled controls.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cassert>

namespace engine {

bool Selectable::IsInteractable() const {
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::StateAt(GetObject()).interactable;
}

bool Selectable::ShowsFocus() const { return m_HasFocus && m_FocusShown && m_Navigable && IsInteractable(); }

Graphic* Selectable::TargetGraphic() const { return m_TargetSet ? m_Target.Get() : GetObject().GetComponent<Graphic>(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // ApplyTint will reach only the new graphic from here on, so the old one goes back to white or
    // it would keep its last tint.
    if (Graphic* old = TargetGraphic(); old && old != graphic) old->SetTint(glm::vec4(1.0f));
    m_Target = graphic;
    // Marks the choice as explicit: a null graphic now means no tint, not a fallback to the
    // object's own Graphic.
    m_TargetSet = true;
    ApplyTint();
}

Object* Selectable::FocusFrame() const { return m_FocusFrame.Get(); }

void Selectable::SetFocusFrame(Object* frame) {
    // Switching off the control's own object, or one above it, would switch off the control.
    assert((!frame || (frame != &GetObject() && !GetObject().IsChildOf(frame))) && "Selectable: the focus frame contains the control");
    if (frame && (frame == &GetObject() || GetObject().IsChildOf(frame))) return;
    Object* old = m_FocusFrame.Get();
    // ApplyFocusFrame looks only at the current frame, so a replaced one has to be switched off
    // here.
    if (old && old != frame) old->SetActive(false);
    m_FocusFrame = frame;
    ApplyFocusFrame();
}

void Selectable::ApplyFocusFrame() {
    Object* frame = m_FocusFrame.Get();
    if (!frame) return;
    const bool show = ShowsFocus();
    if (frame->ActiveSelf() != show) frame->SetActive(show);
}

void Selectable::SetFocusState(bool focused, bool shown) {
    m_HasFocus = focused;
    m_FocusShown = focused && shown;
    ApplyTint();
}

void Selectable::ShowPressedFor(double seconds) { m_PressedShownUntil = Time::RealTime() + seconds; }

void Selectable::ApplyTint() {
    // Comes before the target check so that a control without a graphic still updates its frame.
    ApplyFocusFrame();
    Graphic* target = TargetGraphic();
    if (!target) return;
    if (!IsInteractable())
        target->SetTint(m_DisabledColor);
    else if (IsPressed() || Time::RealTime() < m_PressedShownUntil)
        target->SetTint(m_PressedColor);
    else if (ShowsFocus())
        target->SetTint(m_FocusedColor);
    else
        target->SetTint(m_NormalColor);
}

void Selectable::OnEnable() { s_Enabled.push_back(this); }

void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::OnDisable() {
    std::erase(s_Enabled, this);
    m_Pointers.clear();
    // Otherwise a key's pressed tint could reappear if the control were enabled again before the
    // time ran out.
    m_PressedShownUntil = -1.0;
    if (Object* frame = m_FocusFrame.Get(); frame && frame->ActiveSelf()) frame->SetActive(false);
    // A switched-off control no longer decides how its graphic looks.
    if (Graphic* target = TargetGraphic()) target->SetTint(glm::vec4(1.0f));
}

void Selectable::HoldPointer(int pointerId) {
    // ReleasePointer erases a single entry, so a second copy of an id would leave IsPressed true
    // after the release.
    if (std::find(m_Pointers.begin(), m_Pointers.end(), pointerId) == m_Pointers.end()) m_Pointers.push_back(pointerId);
}

bool Selectable::ReleasePointer(int pointerId) {
    const auto it = std::find(m_Pointers.begin(), m_Pointers.end(), pointerId);
    if (it == m_Pointers.end()) return false;
    m_Pointers.erase(it);
    return true;
}

}  // namespace engine

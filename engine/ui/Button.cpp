#include "engine/ui/Button.h"

namespace engine {

void Button::Press() {
    if (!IsInteractable()) return;
    // A copy, so a handler that changes the list does not pull the running one out from under it.
    const std::vector<PressHandler> handlers = m_PressHandlers;
    for (const PressHandler& handler : handlers)
        if (handler) handler();
}

void Button::OnSubmit() {
    if (!IsInteractable()) return;
    ShowPressedFor(kSubmitTintSeconds);
    ApplyTint();
    Press();
}

void Button::OnPointerDown(const PointerEventData& event) {
    if (IsInteractable()) HoldPointer(event.pointerId);
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData& event) {
    const bool held = ReleasePointer(event.pointerId);
    ApplyTint();
    if (held && event.releasedOverHandler) Press();
}

void Button::OnPointerCancel(const PointerEventData& event) {
    ReleasePointer(event.pointerId);
    ApplyTint();
}

}  // namespace engine

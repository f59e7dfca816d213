#pragma once

#include "engine/ui/Selectable.h"

#include <string>

namespace engine {

/// An on-screen button that holds a named Input button (engine::Input) for as long as a pointer
/// holds it: PressButton when the first pointer goes down on it, ReleaseButton when the last one
/// lets go. What the game reads comes from Input, so an on-screen "Fire" and a key bound to "Fire"
/// are the same control.
///
/// A hidden control button cannot be pressed: inactive, disabled, under a CanvasGroup at alpha 0
/// or not taking touches, or with no raycast-target graphic, it is never hit. Hidden or made
/// non-interactable while held, it lets its control go (the UiSystem cancels its pointers at the
/// end of the frame; deactivation releases at once).
///
/// Two control buttons on the same control share one Input button: releasing either releases it.
class ControlButton : public Selectable {
public:
    const std::string& ControlName() const { return m_Control; }
    /// A held button moves its hold from the old control to the new one.
    void SetControlName(std::string name);
    /// True while this button is pressing its control.
    bool IsHeld() const { return m_Holding; }

protected:
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerCancel(const PointerEventData& event) override;

private:
    /// Presses or releases the control so that it matches whether a pointer holds this button.
    void SyncControl();

    std::string m_Control;
    bool m_Holding = false;
};

}  // namespace engine

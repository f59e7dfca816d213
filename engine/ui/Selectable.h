#pragma once

#include "engine/core/Handle.h"
#include "engine/input/UiControls.h"
#include "engine/ui/PointerHandler.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Graphic;
class Object;

/// Base of the controls a player operates (Button, Slider, ControlButton): an interactable
/// switch, the pointers currently holding it, and the tint its graphic shows for the state it is
/// in (disabled over pressed over focused over normal). The tint is applied in LateUpdate, so it
/// is on screen in the frame the state changed.
///
/// Keys and pads: a navigable control can take the UI's focus (UiSystem::SetFocus, or the
/// player's direction presses); it shows the focus only while the player works the UI with keys
/// or a pad, through the focused tint and an optional frame object.
class Selectable : public PointerHandler {
public:
    static constexpr glm::vec4 kDefaultNormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kDefaultPressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    static constexpr glm::vec4 kDefaultDisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// A cool lift over the normal colour: readable on the dark plates and on light ones.
    static constexpr glm::vec4 kDefaultFocusedColor{0.86f, 0.94f, 1.0f, 1.0f};

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    /// Its own switch, active and enabled, and every CanvasGroup above it interactable.
    bool IsInteractable() const;
    /// True while at least one pointer that went down on it while interactable is held.
    bool IsPressed() const { return !m_Pointers.empty(); }

    /// Whether keys and pads may focus it: true for Button and Slider, false for everything else
    /// (the on-screen ControlButtons of a HUD never take the focus).
    bool Navigable() const { return m_Navigable; }
    void SetNavigable(bool navigable) { m_Navigable = navigable; }
    /// The UI's focused control, shown or not.
    bool HasFocus() const { return m_HasFocus; }
    /// Focused, the focus shown (keys or a pad in use), navigable and interactable: what the
    /// focused tint and the focus frame show.
    bool ShowsFocus() const;

    /// The graphic the tint goes on: the one set, or else the first Graphic on this object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    const glm::vec4& NormalColor() const { return m_NormalColor; }
    const glm::vec4& PressedColor() const { return m_PressedColor; }
    const glm::vec4& DisabledColor() const { return m_DisabledColor; }
    const glm::vec4& FocusedColor() const { return m_FocusedColor; }
    void SetNormalColor(glm::vec4 color) { m_NormalColor = color; }
    void SetPressedColor(glm::vec4 color) { m_PressedColor = color; }
    void SetDisabledColor(glm::vec4 color) { m_DisabledColor = color; }
    void SetFocusedColor(glm::vec4 color) { m_FocusedColor = color; }

    /// An object (a frame drawn around the control, usually a child of it) made active while the
    /// control ShowsFocus and inactive otherwise; from the moment it is set. May be null: none.
    /// Does not own it.
    Object* FocusFrame() const;
    void SetFocusFrame(Object* frame);

    /// Enabled controls of the loaded scenes, in the order they were enabled: where the UI looks
    /// for focus candidates. Valid until the next enable or disable.
    static const std::vector<Selectable*>& Enabled() { return s_Enabled; }

protected:
    friend class UiFocus;

    /// A control that overrides these calls them too.
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

    /// Submit (Enter, pad A) while focused and shown: nothing unless a control says otherwise.
    virtual void OnSubmit() {}
    /// A direction pressed while focused and shown. True when the control used it (a slider
    /// stepping its value), so the focus stays; false lets the focus move on.
    virtual bool OnMove(MoveDirection /*direction*/) { return false; }

    /// Pointer bookkeeping for the controls: each pointer id is held at most once.
    void HoldPointer(int pointerId);
    /// False if the pointer was not held (released already, or went down while not interactable).
    bool ReleasePointer(int pointerId);
    void ReleaseAllPointers() { m_Pointers.clear(); }
    /// Shows the pressed tint for `seconds` of real time with no pointer on it (a key's press).
    void ShowPressedFor(double seconds);
    void ApplyTint();

private:
    static inline std::vector<Selectable*> s_Enabled;

    /// Written by the UI's focus only.
    void SetFocusState(bool focused, bool shown);
    void ApplyFocusFrame();

    std::vector<int> m_Pointers;
    Ref<Graphic> m_Target;
    Ref<Object> m_FocusFrame;
    bool m_TargetSet = false;
    bool m_Interactable = true;
    bool m_Navigable = false;
    bool m_HasFocus = false;
    bool m_FocusShown = false;
    /// Real time (Time::RealTime) until which the pressed tint shows without a pointer.
    double m_PressedShownUntil = -1.0;
    glm::vec4 m_NormalColor = kDefaultNormalColor;
    glm::vec4 m_PressedColor = kDefaultPressedColor;
    glm::vec4 m_DisabledColor = kDefaultDisabledColor;
    glm::vec4 m_FocusedColor = kDefaultFocusedColor;
};

}  // namespace engine

#pragma once

#include "engine/core/Handle.h"
#include "engine/input/UiControls.h"

#include <glm/glm.hpp>

#include <span>

namespace engine {

class Selectable;

/// A control a key or pad press may reach this frame: navigable, interactable and in front
/// (the UI's own raycast at its centre lands on it or on something of its own).
struct FocusCandidate {
    /// Valid for the current call only.
    Selectable* selectable = nullptr;
    /// Its rect's centre, window pixels, y down.
    glm::vec2 centre{0.0f};
};

/// The UI's keyboard and pad focus: at most one focused Selectable, whether the focus is shown,
/// and where a direction press takes it. The UiSystem owns it and hands it the candidates of the
/// frame; it keeps nothing but weak references.
///
/// Shown or not follows the player: a key or pad press shows it, a pointer hides it, and neither
/// changes which control is focused. A press that finds the focus hidden only shows it. With no
/// focus fit to act on (none, or the focused control is no longer a candidate: hidden, switched
/// off, behind a panel) a direction press focuses the control the game last set, if it is a
/// candidate again, or else the candidate nearest the window's top-left corner; a submit then
/// does nothing.
class UiFocus {
public:
    /// How much a candidate's distance across the direction of travel counts against it beside
    /// its distance along it: 2 keeps to the row or column at hand before any diagonal.
    static constexpr float kCrossAxisWeight = 2.0f;

    UiFocus() = default;
    /// Tells the focused control it has lost the focus.
    ~UiFocus();
    UiFocus(const UiFocus&) = delete;
    UiFocus& operator=(const UiFocus&) = delete;

    Selectable* Focused() const;
    /// Focuses a navigable control and remembers it as the one to come back to; null clears. A
    /// control that is not navigable is refused (logged).
    void SetFocus(Selectable* selectable);
    /// No focus, and no control to come back to.
    void ClearFocus();
    bool Shown() const { return m_Shown; }

    /// The player used a pointer (moved the mouse, clicked, touched): the focus hides.
    void PointerUsed();
    /// Whether the focused control is a candidate as of the latest layout: one that is not (a
    /// panel has covered it, it was hidden) shows no focus, so what the player sees is what a
    /// press would act on. Focusing a control takes it as reachable until told otherwise.
    void SetFocusedReachable(bool reachable);
    /// The mouse over a navigable control: the focus moves there, shown or not as it was.
    void Hover(Selectable& selectable);
    /// A direction press: a focused slider may take it (Selectable::OnMove); otherwise the focus
    /// moves to the nearest candidate that way, or stays where none is.
    void Move(MoveDirection direction, std::span<const FocusCandidate> candidates);
    /// Submit: the focused control's OnSubmit (a button presses), if it is a candidate.
    void Submit(std::span<const FocusCandidate> candidates);

    /// The candidate whose centre lies beyond `from` in `direction` (strictly) with the lowest
    /// distance along the direction plus kCrossAxisWeight times the distance across it; the
    /// earlier one on a tie; null if none lies that way. `exclude` is never chosen.
    static const FocusCandidate* Nearest(glm::vec2 from, MoveDirection direction, std::span<const FocusCandidate> candidates,
                                         const Selectable* exclude);
    /// The candidate whose centre is nearest the window's top-left corner.
    static const FocusCandidate* NearestTopLeft(std::span<const FocusCandidate> candidates);

private:
    static const FocusCandidate* Find(std::span<const FocusCandidate> candidates, const Selectable* selectable);
    /// Shows the focus, and returns the focused control if it is a candidate and was shown
    /// already (the press is then its to act on). Otherwise, with `enter`, focuses the entry
    /// point. Null when the press has done its work.
    const FocusCandidate* Prepare(std::span<const FocusCandidate> candidates, bool enter);
    void Focus(Selectable* selectable);
    void SetShown(bool shown);
    /// Tells the focused control what it shows.
    void Apply();

    Ref<Selectable> m_Focused;
    /// What the game last focused, to come back to.
    Ref<Selectable> m_Home;
    bool m_Shown = false;
    bool m_Reachable = true;
};

}  // namespace engine

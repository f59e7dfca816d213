/*
 * Moves one UI focus between controls and passes direction and submit presses to the control that
 * holds it. Both presses go through Prepare first, which shows a hidden focus and returns a
 * candidate only if the player could already see it; a null result means the press goes no
 * further. What a control displays depends on two flags together, shown and reachable, and Apply
 * sends it the result whenever a flag changes or the focus moves.
 */
#include "engine/ui/UiFocus.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

#include <cmath>
#include <limits>

namespace engine {

UiFocus::~UiFocus() { Focus(nullptr); }

Selectable* UiFocus::Focused() const { return m_Focused.Get(); }

void UiFocus::Apply() {
    if (Selectable* focused = m_Focused.Get()) focused->SetFocusState(true, m_Shown && m_Reachable);
}

void UiFocus::Focus(Selectable* selectable) {
    Selectable* old = m_Focused.Get();
    // Refocusing the same control skips the loss call, so it gets one SetFocusState from Apply and
    // not a loss followed by a gain.
    if (old && old != selectable) old->SetFocusState(false, false);
    m_Focused = selectable;
    // Must come before Apply, or a new control would inherit the hidden state of one that a panel
    // had covered.
    m_Reachable = true;
    Apply();
}

void UiFocus::SetShown(bool shown) {
    if (shown == m_Shown) return;
    m_Shown = shown;
    Apply();
}

void UiFocus::SetFocusedReachable(bool reachable) {
    if (reachable == m_Reachable) return;
    m_Reachable = reachable;
    Apply();
}

void UiFocus::SetFocus(Selectable* selectable) {
    if (selectable && !selectable->Navigable()) {
        Log::Warning("UI: '{}' is not navigable and cannot take the focus", selectable->GetObject().Name());
        return;
    }
    Focus(selectable);
    m_Home = selectable;
}

void UiFocus::ClearFocus() {
    Focus(nullptr);
    m_Home.Reset();
}

void UiFocus::PointerUsed() { SetShown(false); }

void UiFocus::Hover(Selectable& selectable) {
    // Uses Focus and not SetFocus, so m_Home still names the control the game chose.
    if (selectable.Navigable()) Focus(&selectable);
}

const FocusCandidate* UiFocus::Find(std::span<const FocusCandidate> candidates, const Selectable* selectable) {
    if (!selectable) return nullptr;
    for (const FocusCandidate& c : candidates)
        if (c.selectable == selectable) return &c;
    return nullptr;
}

const FocusCandidate* UiFocus::NearestTopLeft(std::span<const FocusCandidate> candidates) {
    const FocusCandidate* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const FocusCandidate& c : candidates) {
        const float distance = glm::length(c.centre);
        if (distance < bestDistance) best = &c, bestDistance = distance;
    }
    return best;
}

const FocusCandidate* UiFocus::Nearest(glm::vec2 from, MoveDirection direction, std::span<const FocusCandidate> candidates,
                                       const Selectable* exclude) {
    const FocusCandidate* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (const FocusCandidate& c : candidates) {
        if (c.selectable == exclude) continue;
        const glm::vec2 d = c.centre - from;  // y grows downwards
        float along = 0.0f;
        float across = 0.0f;
        switch (direction) {
            case MoveDirection::Up: along = -d.y, across = d.x; break;
            case MoveDirection::Down: along = d.y, across = d.x; break;
            case MoveDirection::Left: along = -d.x, across = d.y; break;
            case MoveDirection::Right: along = d.x, across = d.y; break;
        }
        if (along <= 0.0f) continue;
        // Moving right from (100, 100), a control at (220, 100) scores 120 + 2 * 0 = 120, while
        // one at (160, 140) scores 60 + 2 * 40 = 140. The one in the row wins although the other
        // is closer.
        const float score = along + kCrossAxisWeight * std::abs(across);
        if (score < bestScore) best = &c, bestScore = score;
    }
    return best;
}

const FocusCandidate* UiFocus::Prepare(std::span<const FocusCandidate> candidates, bool enter) {
    // What the player saw: a focus hidden behind a panel was not there for them.
    const bool wasShown = m_Shown && m_Reachable;
    // Overwrites m_Shown, so wasShown has to be read before it; otherwise the press that reveals
    // the focus would also act on it.
    SetShown(true);
    if (const FocusCandidate* current = Find(candidates, m_Focused.Get())) {
        SetFocusedReachable(true);
        return wasShown ? current : nullptr;
    }
    if (!enter) return nullptr;
    const FocusCandidate* entry = Find(candidates, m_Home.Get());
    if (!entry) entry = NearestTopLeft(candidates);
    // The entry point gets the focus but is not returned: this press is spent on getting there,
    // and the next one acts from it.
    if (entry) Focus(entry->selectable);
    return nullptr;
}

void UiFocus::Move(MoveDirection direction, std::span<const FocusCandidate> candidates) {
    const FocusCandidate* current = Prepare(candidates, true);
    if (!current) return;
    if (current->selectable->OnMove(direction)) return;
    if (const FocusCandidate* next = Nearest(current->centre, direction, candidates, current->selectable)) Focus(next->selectable);
}

void UiFocus::Submit(std::span<const FocusCandidate> candidates) {
    // Never into a control of its own choosing: Enter and pad A are the game's keys as well, and a
    // HUD would otherwise be one press away from a button the player never chose.
    if (const FocusCandidate* current = Prepare(candidates, false)) current->selectable->OnSubmit();
}

}  // namespace engine

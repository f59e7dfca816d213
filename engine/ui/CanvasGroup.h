#pragma once

#include "engine/core/Component.h"
#include "engine/core/Tween.h"

namespace engine {

class Object;

/// Fades and switches a whole UI subtree. Groups nest: alphas multiply, the switches AND.
/// A subtree whose combined alpha is 0 is hidden: it draws nothing and takes no pointer input,
/// exactly as if blocksRaycasts were off. A disabled CanvasGroup component has no effect.
class CanvasGroup final : public Component {
public:
    /// What the groups above an object (including its own) add up to.
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        /// Visible and taking pointer input.
        bool TakesPointer() const { return blocksRaycasts && alpha > 0.0f; }
    };

    float Alpha() const { return m_Alpha; }
    /// Clamped to [0, 1].
    void SetAlpha(float alpha);
    /// Off: Buttons, Sliders and control buttons below read as not interactable (they still
    /// block pointers, so nothing behind them is hit).
    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    /// Off: nothing in the subtree takes pointer input; pointers pass through to what is behind.
    bool BlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { m_BlocksRaycasts = blocks; }

    /// Tweens Alpha to `alpha` over `seconds` of game time; dies with this group's object.
    Tweener FadeTo(float alpha, float seconds);

    /// Walks from `object` up to the scene root, combining every enabled group on the way.
    static State StateAt(const Object& object);
    /// The combination of `parent` with this group's own settings.
    State Combine(const State& parent) const;

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
};

}  // namespace engine

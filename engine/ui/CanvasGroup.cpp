/*
 * Combines the fade and the switches of nested groups by walking up the parents, and tweens a
 * group's own alpha.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Object.h"

#include <algorithm>

namespace engine {

void CanvasGroup::SetAlpha(float alpha) { m_Alpha = std::clamp(alpha, 0.0f, 1.0f); }

Tweener CanvasGroup::FadeTo(float alpha, float seconds) {
    // Both callbacks test this reference before use, so a step after the group is gone does
    // nothing.
    const Ref<CanvasGroup> self = this;
    return Tweens::To([self] { return self ? self->Alpha() : 0.0f; },
                      [self](float a) {
                          if (self) self->SetAlpha(a);
                      },
                      alpha, seconds)
        .SetTarget(&GetObject());
}

CanvasGroup::State CanvasGroup::Combine(const State& parent) const {
    if (!Enabled()) return parent;
    return {parent.alpha * m_Alpha, parent.interactable && m_Interactable, parent.blocksRaycasts && m_BlocksRaycasts};
}

CanvasGroup::State CanvasGroup::StateAt(const Object& object) {
    State state;
    // Going upwards works because products and ANDs ignore order: 0.5 inside 0.5 gives 0.25.
    for (const Object* o = &object; o; o = o->Parent())
        if (const auto* group = o->GetComponent<CanvasGroup>()) state = group->Combine(state);
    return state;
}

}  // namespace engine

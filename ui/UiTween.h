#pragma once

#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

/// Tweens of layout rectangles used by the panels' intros, killed with their objects.
namespace engine {
class CanvasGroup;
}  // namespace engine

namespace uitween {

inline engine::Tweener Move(engine::RectTransform& rect, glm::vec2 to, float seconds) {
    engine::Ref<engine::RectTransform> r = &rect;
    return engine::Tweens::To([r] { return glm::vec3(r ? r->AnchoredPosition() : glm::vec2(0.0f), 0.0f); },
                              [r](glm::vec3 v) {
                                  if (r) r->SetAnchoredPosition(glm::vec2(v));
                              },
                              glm::vec3(to, 0.0f), seconds)
        .SetTarget(&rect.GetObject());
}

inline engine::Tweener MoveX(engine::RectTransform& rect, float x, float seconds) {
    return Move(rect, {x, rect.AnchoredPosition().y}, seconds);
}

/// Only y moves; x is read when the tween starts, so a chain may move x before.
inline engine::Tweener MoveY(engine::RectTransform& rect, float y, float seconds) {
    engine::Ref<engine::RectTransform> r = &rect;
    return engine::Tweens::To([r] { return r ? r->AnchoredPosition().y : 0.0f; },
                              [r](float v) {
                                  if (r) r->SetAnchoredPosition({r->AnchoredPosition().x, v});
                              },
                              y, seconds)
        .SetTarget(&rect.GetObject());
}

inline engine::Tweener Scale(engine::Object& object, glm::vec3 to, float seconds) {
    return engine::Tweens::Scale(object.GetTransform(), to, seconds);
}

inline engine::Tweener ScaleX(engine::Object& object, float x, float seconds) {
    engine::Transform* t = &object.GetTransform();
    return engine::Tweens::To([t] { return t->LocalScale().x; },
                              [t](float v) {
                                  glm::vec3 s = t->LocalScale();
                                  s.x = v;
                                  t->SetLocalScale(s);
                              },
                              x, seconds)
        .SetTarget(&object);
}

/// How a dialog (the battery offer) comes: its body scales in with a bounce while
/// the panel fades in over `seconds`. It takes every touch from the start, so nothing behind it
/// answers; its own buttons answer at once when `answersAtOnce`, else once it is in.
void PopIn(engine::CanvasGroup* group, engine::Object* body, float seconds, bool answersAtOnce);
/// And goes: no touches from now on, the body scales out, the panel fades out.
void PopOut(engine::CanvasGroup* group, engine::Object* body, float seconds);

/// Whole seconds as minutes, ":" and seconds, each at least two digits: 754.9 -> "12:34".
std::string MinutesSeconds(float seconds);

}  // namespace uitween

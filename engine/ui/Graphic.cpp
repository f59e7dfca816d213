/*
 * Mixes a graphic's vertex colour and fades its base colour; the tint stays out of the tween, so
 * it can change during a fade.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace engine {

glm::vec4 Graphic::DrawColor(float groupAlpha) const {
    glm::vec4 color = m_Color * m_Tint;
    color.a *= groupAlpha;
    return color;
}

Tweener Graphic::FadeColorTo(glm::vec4 color, float seconds) {
    // Both callbacks test this Ref first, so a step without the graphic reads zero and writes
    // nothing.
    const Ref<Graphic> self = this;
    return Tweens::To([self] { return self ? self->Color() : glm::vec4(0.0f); },
                      [self](glm::vec4 c) {
                          if (self) self->SetColor(c);
                      },
                      color, seconds)
        .SetTarget(&GetObject());
}

RectTransform* Graphic::GetRectTransform() const { return GetObject().GetComponent<RectTransform>(); }

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Tween.h"

#include <glm/glm.hpp>

namespace engine {

class RectTransform;
struct UiDrawContext;

/// Something a canvas draws: a colour, a tint its Button or Slider sets, and whether it takes
/// pointer input. Drawn in hierarchy order (parents before children, siblings in order), so what
/// is drawn last is on top and is hit first.
class Graphic : public Component {
public:
    /// Straight alpha, multiplied into every vertex.
    const glm::vec4& Color() const { return m_Color; }
    void SetColor(glm::vec4 color) { m_Color = color; }
    /// Off: pointers pass through this graphic to whatever is behind it. A transparent graphic
    /// (colour alpha 0) that stays a raycast target is how an invisible touch area is made.
    bool RaycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { m_RaycastTarget = target; }
    /// Multiplies the colour; written by the Selectable (Button, Slider) this graphic shows.
    const glm::vec4& Tint() const { return m_Tint; }
    void SetTint(glm::vec4 tint) { m_Tint = tint; }

    /// The vertex colour for a combined CanvasGroup alpha: colour times tint, alpha times groups.
    glm::vec4 DrawColor(float groupAlpha) const;

    /// Tweens Color to `color` over `seconds` of game time; dies with this graphic's object.
    Tweener FadeColorTo(glm::vec4 color, float seconds);

    /// May be null: an object without one fills its parent's rect.
    RectTransform* GetRectTransform() const;

protected:
    friend class UiSystem;
    /// Appends this graphic's quads for the current frame.
    virtual void Populate(const UiDrawContext& context) = 0;

private:
    glm::vec4 m_Color{1.0f};
    glm::vec4 m_Tint{1.0f};
    bool m_RaycastTarget = true;
};

}  // namespace engine

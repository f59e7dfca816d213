#include "engine/ui/Image.h"

#include "engine/render/OverlayList.h"
#include "engine/ui/UiDrawContext.h"

#include <algorithm>

namespace engine {

void Image::SetFill(ImageFill fill, FillOrigin origin) {
    m_Fill = fill;
    m_FillOrigin = origin;
}

void Image::SetFillAmount(float amount) { m_FillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::Populate(const UiDrawContext& context) {
    const glm::vec4 color = DrawColor(context.alpha);
    if (color.a <= 0.0f) return;
    UiRect quad = context.screenRect;
    UiRect uv = m_UvRect;
    if (m_Fill != ImageFill::None) {
        const float amount = m_FillAmount;
        if (amount <= 0.0f) return;
        if (m_Fill == ImageFill::Horizontal) {
            if (m_FillOrigin == FillOrigin::Right) {
                quad.min.x = quad.max.x - amount * quad.Width();
                uv.min.x = uv.max.x - amount * uv.Width();
            } else {
                quad.max.x = quad.min.x + amount * quad.Width();
                uv.max.x = uv.min.x + amount * uv.Width();
            }
        } else {
            // Screen and UV rows both run downwards, so "from the bottom" keeps their bottoms.
            if (m_FillOrigin == FillOrigin::Top) {
                quad.max.y = quad.min.y + amount * quad.Height();
                uv.max.y = uv.min.y + amount * uv.Height();
            } else {
                quad.min.y = quad.max.y - amount * quad.Height();
                uv.min.y = uv.max.y - amount * uv.Height();
            }
        }
    }
    if (quad.Width() <= 0.0f || quad.Height() <= 0.0f) return;
    context.overlay.AddQuad(quad.min, quad.max, uv.min, uv.max, color, m_Texture.get());
}

}  // namespace engine

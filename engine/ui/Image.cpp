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
    // A hairline (a frame's bar in a small window) is kept one pixel thick about its centre: thinner,
    // it would fall between pixel centres and vanish along some edges and not others.
    for (int axis = 0; axis < 2; ++axis)
        if (const float size = quad.max[axis] - quad.min[axis]; size < 1.0f) {
            const float centre = (quad.min[axis] + quad.max[axis]) * 0.5f;
            quad.min[axis] = centre - 0.5f;
            quad.max[axis] = centre + 0.5f;
        }
    context.overlay.AddQuad(quad.min, quad.max, uv.min, uv.max, color, m_Texture.get());
}

}  // namespace engine

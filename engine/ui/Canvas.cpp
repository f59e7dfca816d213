/*
 * Works out how many window pixels one canvas unit covers, and keeps the shared list of enabled
 * canvases in enabling order. SizeFor divides by ScaleFor, so both follow the same mode.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Canvas::SetMatchWidthOrHeight(float match) { m_Match = std::clamp(match, 0.0f, 1.0f); }

float Canvas::ScaleFor(glm::ivec2 screen) const {
    // Also keeps zero out of the logarithms below and out of the division in SizeFor.
    if (screen.x <= 0 || screen.y <= 0 || m_ReferenceResolution.x <= 0.0f || m_ReferenceResolution.y <= 0.0f)
        return 1.0f;
    const float widthRatio = static_cast<float>(screen.x) / m_ReferenceResolution.x;
    const float heightRatio = static_cast<float>(screen.y) / m_ReferenceResolution.y;
    switch (m_ScaleMode) {
    case CanvasScaleMode::ShrinkToFit: return std::min(widthRatio, heightRatio);
    case CanvasScaleMode::ExpandToFill: return std::max(widthRatio, heightRatio);
    case CanvasScaleMode::MatchWidthOrHeight:
        // Ratios 2 and 0.5 at match 0.5 give logs 1 and -1, whose middle 0 is a scale of 1.
        return std::exp2(std::lerp(std::log2(widthRatio), std::log2(heightRatio), m_Match));
    case CanvasScaleMode::ConstantPixelSize: return 1.0f;
    }
    return 1.0f;
}

glm::vec2 Canvas::SizeFor(glm::ivec2 screen) const { return glm::vec2(screen) / ScaleFor(screen); }

void Canvas::OnEnable() { s_Enabled.push_back(this); }

void Canvas::OnDisable() { std::erase(s_Enabled, this); }

}  // namespace engine

#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

/// How a canvas maps its reference resolution onto the window.
enum class CanvasScaleMode {
    /// Scale by the smaller of the width and height ratios: the whole reference layout fits in
    /// any window and the canvas grows along the window's longer side.
    ShrinkToFit,
    /// Scale by the larger ratio: the canvas is never larger than the reference resolution, so
    /// edges of a reference layout may fall outside a window of another shape.
    ExpandToFill,
    /// Blend of the width ratio (match 0) and the height ratio (match 1), logarithmically, so
    /// 0.5 is the geometric mean.
    MatchWidthOrHeight,
    /// One canvas unit is one window pixel.
    ConstantPixelSize,
};

/// Root of a UI tree covering the whole window. Its subtree is laid out in canvas units and
/// drawn each frame by the UiSystem; canvases are drawn in ascending sort order (ties in the order
/// they were enabled), so a higher sort order is on top and is hit first.
/// A Canvas further down another canvas' tree is a root of its own: it is skipped by the outer
/// canvas and laid out against the whole window in its own sort order.
class Canvas final : public Component {
public:
    static constexpr glm::vec2 kDefaultReferenceResolution{1920.0f, 1080.0f};

    const glm::vec2& ReferenceResolution() const { return m_ReferenceResolution; }
    void SetReferenceResolution(glm::vec2 resolution) { m_ReferenceResolution = resolution; }
    CanvasScaleMode ScaleMode() const { return m_ScaleMode; }
    void SetScaleMode(CanvasScaleMode mode) { m_ScaleMode = mode; }
    /// 0 matches the width, 1 the height; used by MatchWidthOrHeight only.
    float MatchWidthOrHeight() const { return m_Match; }
    void SetMatchWidthOrHeight(float match);
    int SortOrder() const { return m_SortOrder; }
    void SetSortOrder(int order) { m_SortOrder = order; }

    /// Window pixels per canvas unit for a window of `screen` pixels. Never 0 for a window that
    /// has an area; a degenerate window or reference resolution gives 1.
    float ScaleFor(glm::ivec2 screen) const;
    /// The canvas' size in canvas units for that window (the window divided by the scale).
    glm::vec2 SizeFor(glm::ivec2 screen) const;

    /// Enabled canvases of the loaded scenes, in the order they were enabled. Valid until the next
    /// enable or disable; the UiSystem reads it each frame.
    static const std::vector<Canvas*>& Enabled() { return s_Enabled; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> s_Enabled;

    glm::vec2 m_ReferenceResolution = kDefaultReferenceResolution;
    CanvasScaleMode m_ScaleMode = CanvasScaleMode::ShrinkToFit;
    float m_Match = 0.0f;
    int m_SortOrder = 0;
};

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>

namespace engine {

/// Where a UI object sits inside its parent's rectangle, in canvas units (reference pixels).
///
/// Layout is y-up: anchor (0, 0) is the parent's bottom-left corner, (1, 1) its top-right, and a
/// positive anchored position moves up and to the right. Each anchor edge is placed on the
/// parent's rect, the size delta is added to the distance between the anchors, and the anchored
/// position moves the pivot away from the anchors' reference point. Scale comes from the
/// object's Transform local scale (x, y) and applies about the pivot to this object and its
/// subtree (a negative scale moves the rect to the mirrored place but does not mirror what is
/// drawn in it); the Transform's position and rotation are not used by the UI.
///
/// An object under a canvas without a RectTransform fills its parent's rect.
class RectTransform final : public Component {
public:
    const glm::vec2& AnchorMin() const { return m_AnchorMin; }
    const glm::vec2& AnchorMax() const { return m_AnchorMax; }
    const glm::vec2& Pivot() const { return m_Pivot; }
    const glm::vec2& AnchoredPosition() const { return m_AnchoredPosition; }
    const glm::vec2& SizeDelta() const { return m_SizeDelta; }
    void SetAnchorMin(glm::vec2 anchor) { m_AnchorMin = anchor; }
    void SetAnchorMax(glm::vec2 anchor) { m_AnchorMax = anchor; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) { m_AnchorMin = min, m_AnchorMax = max; }
    void SetPivot(glm::vec2 pivot) { m_Pivot = pivot; }
    void SetAnchoredPosition(glm::vec2 position) { m_AnchoredPosition = position; }
    void SetSizeDelta(glm::vec2 delta) { m_SizeDelta = delta; }

    /// Both anchors at `anchor` (a fixed-size element): size is then `size` exactly.
    void Place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size);
    /// Fills the parent's rect, inset by nothing.
    void Stretch();

    glm::vec2 LocalScale() const;
    void SetLocalScale(glm::vec2 scale);

    /// This object's rect for a parent rect given in the same units (canvas units, y-up),
    /// before this object's own scale. Pure: uses only the fields above.
    UiRect RectInParent(const UiRect& parentRect) const;

    // Written by the UI layout pass (each frame at EndFrame, and at BeginFrame while pointers are
    // in play; UiSystem::UpdateLayout forces one). Zero until the object was first laid out.

    /// On the canvas, in canvas units, y-up, origin at the canvas' bottom-left; scale included.
    const UiRect& CanvasRect() const { return m_CanvasRect; }
    /// In window pixels, y-down, origin at the top-left; min is the top-left corner.
    const UiRect& ScreenRect() const { return m_ScreenRect; }
    /// Width and height in this object's own units (before any scale).
    glm::vec2 Size() const { return m_LocalRect.Size(); }
    /// Window pixels per canvas unit of the canvas this object was last laid out in.
    float CanvasScale() const { return m_CanvasScale; }

private:
    friend class UiSystem;

    glm::vec2 m_AnchorMin{0.5f};
    glm::vec2 m_AnchorMax{0.5f};
    glm::vec2 m_Pivot{0.5f};
    glm::vec2 m_AnchoredPosition{0.0f};
    glm::vec2 m_SizeDelta{100.0f};

    UiRect m_LocalRect;
    UiRect m_CanvasRect;
    UiRect m_ScreenRect;
    float m_CanvasScale = 0.0f;
};

}  // namespace engine

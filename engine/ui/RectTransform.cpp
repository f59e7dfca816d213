/*
 * Resolves anchors, pivot, position and size delta into a rect; Place and Stretch only preset
 * those fields, while scale lives in the Transform.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Transform.h"

namespace engine {

void RectTransform::Place(glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
    m_AnchorMin = m_AnchorMax = anchor;
    m_Pivot = pivot;
    m_AnchoredPosition = position;
    m_SizeDelta = size;
}

// Leaves the pivot alone: with a zero size delta and position it cancels out of RectInParent.
void RectTransform::Stretch() {
    m_AnchorMin = glm::vec2(0.0f);
    m_AnchorMax = glm::vec2(1.0f);
    m_AnchoredPosition = glm::vec2(0.0f);
    m_SizeDelta = glm::vec2(0.0f);
}

glm::vec2 RectTransform::LocalScale() const { return glm::vec2(GetTransform().LocalScale()); }

void RectTransform::SetLocalScale(glm::vec2 scale) {
    GetTransform().SetLocalScale(glm::vec3(scale, GetTransform().LocalScale().z));
}

UiRect RectTransform::RectInParent(const UiRect& parentRect) const {
    const glm::vec2 parentSize = parentRect.Size();
    const glm::vec2 anchorMin = parentRect.min + m_AnchorMin * parentSize;
    const glm::vec2 anchorMax = parentRect.min + m_AnchorMax * parentSize;
    // On one axis, a parent from 0 to 200 with anchors 0 and 1, delta -20, pivot 0.5 and position
    // 0 gives size 180 and pivot point 100, so the rect spans 10 to 190.
    const glm::vec2 size = anchorMax - anchorMin + m_SizeDelta;
    // The pivot sits at the same fraction between the anchors as it does inside the rect.
    const glm::vec2 pivotPoint = anchorMin + (anchorMax - anchorMin) * m_Pivot + m_AnchoredPosition;
    UiRect rect;
    rect.min = pivotPoint - size * m_Pivot;
    rect.max = rect.min + size;
    return rect;
}

}  // namespace engine

/*
 * Turns pointer drags, direction presses and direct calls into one constrained value, mirrored on
 * the fill and the handle. Every write of the value goes through Set, which constrains it, updates
 * the visuals and then runs the handlers. For pointers, FractionAt converts a window position to
 * 0..1 and SetNormalizedValue maps that onto the range. A press records the dragging pointer and
 * its grab offset, which later drags rely on until up, cancel or disable.
 */
#include "engine/ui/Slider.h"

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool Horizontal(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft; }
bool Reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }

}  // namespace

void Slider::SetRange(float min, float max) {
    m_Min = min;
    m_Max = max;
    // Setting the old value again pulls it into the new range: 0.8 under a new range of 0 to 0.5
    // becomes 0.5 and notifies.
    Set(m_Value, true);
}

void Slider::SetValue(float value) { Set(value, true); }
void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const {
    const float span = m_Max - m_Min;
    // Also holds for a range that runs downwards: min 10, max 0, value 7 gives -3 / -10 = 0.3.
    return span == 0.0f ? 0.0f : std::clamp((m_Value - m_Min) / span, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float normalized) { Set(std::lerp(m_Min, m_Max, std::clamp(normalized, 0.0f, 1.0f)), true); }

void Slider::SetWholeNumbers(bool whole) {
    m_WholeNumbers = whole;
    Set(m_Value, true);
}

void Slider::SetDirection(SliderDirection direction) {
    m_Direction = direction;
    UpdateVisuals();
}

void Slider::SetFillImage(Image* fill) {
    m_Fill = fill;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
    m_Handle = handle;
    UpdateVisuals();
}

float Slider::Constrain(float value) const {
    // std::clamp needs its bounds in order, and min may be above max.
    const float lo = std::min(m_Min, m_Max), hi = std::max(m_Min, m_Max);
    // std::clamp lets NaN through, and as NaN differs from itself, each later Set would count as a
    // change.
    if (std::isnan(value)) value = lo;
    value = std::clamp(value, lo, hi);
    // Rounding can leave a fractional range, hence the second clamp: in 0 to 2.6, the value 2.6
    // rounds to 3 and comes back to 2.
    if (m_WholeNumbers) value = std::clamp(std::round(value), std::ceil(lo), std::floor(hi));
    return value;
}

void Slider::Set(float value, bool notify) {
    const float constrained = Constrain(value);
    const bool changed = constrained != m_Value;
    m_Value = constrained;
    // Needed even for an unchanged value, because the range may have moved: 1 is the end of 0 to 1
    // but the middle of 0 to 2.
    UpdateVisuals();
    if (!changed || !notify) return;
    const std::vector<ValueChangedHandler> handlers = m_ValueChanged;  // a handler may change the list
    // m_Value is read afresh for each call, so if one handler sets the value, those after it
    // receive the newer one.
    for (const ValueChangedHandler& handler : handlers)
        if (handler) handler(m_Value);
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    if (Image* fill = m_Fill.Get()) {
        switch (m_Direction) {
        case SliderDirection::LeftToRight: fill->SetFill(ImageFill::Horizontal, FillOrigin::Left); break;
        case SliderDirection::RightToLeft: fill->SetFill(ImageFill::Horizontal, FillOrigin::Right); break;
        case SliderDirection::BottomToTop: fill->SetFill(ImageFill::Vertical, FillOrigin::Bottom); break;
        case SliderDirection::TopToBottom: fill->SetFill(ImageFill::Vertical, FillOrigin::Top); break;
        }
        fill->SetFillAmount(t);
    }
    if (RectTransform* handle = m_Handle.Get()) {
        // Anchors are y-up, so "top to bottom" is the reversed vertical.
        const float anchor = Reversed(m_Direction) ? 1.0f - t : t;
        glm::vec2 min = handle->AnchorMin(), max = handle->AnchorMax();
        const int axis = Horizontal(m_Direction) ? 0 : 1;
        min[axis] = max[axis] = anchor;
        handle->SetAnchors(min, max);
    }
}

float Slider::NavigationStep() const {
    // A range of 0 to 30 gives 1.5 by default, which whole numbers round to 2; 0 to 10 gives 0.5,
    // raised to 1.
    const float step = m_NavigationStep > 0.0f ? m_NavigationStep : std::abs(m_Max - m_Min) / 20.0f;
    return m_WholeNumbers ? std::max(1.0f, std::round(step)) : step;
}

bool Slider::OnMove(MoveDirection direction) {
    const bool horizontal = Horizontal(m_Direction);
    const bool along = horizontal ? direction == MoveDirection::Left || direction == MoveDirection::Right
                                  : direction == MoveDirection::Up || direction == MoveDirection::Down;
    if (!along || !IsInteractable()) return false;
    // Towards the maximum is the way the handle moves as the value grows.
    const bool towardsEnd = direction == MoveDirection::Right || direction == MoveDirection::Up;
    const bool grows = towardsEnd != Reversed(m_Direction);
    // The range may run downwards (min > max): a step then takes the value down as it grows.
    const float sign = (grows ? 1.0f : -1.0f) * (m_Max >= m_Min ? 1.0f : -1.0f);
    SetValue(m_Value + sign * NavigationStep());
    // Also true at the end of the range, where Set clamps the step away, so the focus does not
    // leave the slider.
    return true;
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::OnDisable() {
    Selectable::OnDisable();
    // A drag flag left set would make OnPointerDown ignore new presses once the slider is enabled
    // again.
    m_Dragging = false;
}

float Slider::Along(glm::vec2 position) const { return Horizontal(m_Direction) ? position.x : -position.y; }

float Slider::FractionAt(glm::vec2 position) const {
    const RectTransform* rect = GetObject().GetComponent<RectTransform>();
    if (!rect) return NormalizedValue();
    const UiRect& r = rect->ScreenRect();
    const float length = Horizontal(m_Direction) ? r.Width() : r.Height();
    if (length <= 0.0f) return NormalizedValue();
    // Along() flips y, so the rect's start on the axis is its left edge or its bottom edge.
    const float start = Horizontal(m_Direction) ? r.min.x : -r.max.y;
    // For a vertical rect from y 100 to 300 and a pointer at y 250 with no grab offset: (-250 +
    // 300) / 200 = 0.25 from the bottom, or 0.75 when reversed.
    const float t = std::clamp((Along(position) - m_GrabOffset - start) / length, 0.0f, 1.0f);
    return Reversed(m_Direction) ? 1.0f - t : t;
}

void Slider::OnPointerDown(const PointerEventData& event) {
    if (m_Dragging || !IsInteractable()) return;
    HoldPointer(event.pointerId);
    m_Dragging = true;
    m_DragPointer = event.pointerId;
    m_GrabOffset = 0.0f;
    // Pressed at x 206 on a handle centred at 200, the offset is 6, so FractionAt measures from
    // 200 and the handle does not jump. It must be set before the value is.
    if (const RectTransform* handle = m_Handle.Get(); handle && handle->ScreenRect().Contains(event.position))
        m_GrabOffset = Along(event.position) - Along(handle->ScreenRect().Center());
    SetNormalizedValue(FractionAt(event.position));
    ApplyTint();
}

void Slider::OnPointerDrag(const PointerEventData& event) {
    // Losing interactability only pauses the drag: m_Dragging stays set, so it resumes if the
    // slider becomes interactable with the pointer still down.
    if (!m_Dragging || event.pointerId != m_DragPointer || !IsInteractable()) return;
    SetNormalizedValue(FractionAt(event.position));
}

void Slider::StopDragging(int pointerId) {
    ReleasePointer(pointerId);
    if (m_Dragging && pointerId == m_DragPointer) m_Dragging = false;
    ApplyTint();
}

void Slider::OnPointerUp(const PointerEventData& event) { StopDragging(event.pointerId); }
void Slider::OnPointerCancel(const PointerEventData& event) { StopDragging(event.pointerId); }

}  // namespace engine

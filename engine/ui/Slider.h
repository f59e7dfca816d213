#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"

#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace engine {

class Image;
class RectTransform;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A value between a minimum and a maximum, set by dragging along the slider's own rect. A pointer
/// that goes down on the handle keeps its offset from the handle's centre; anywhere else on the
/// slider the value jumps to the pointer. One pointer drags at a time.
///
/// Shows its value through an optional fill image (switched to a fill along the slider's
/// direction, its filled fraction the normalised value) and an optional handle (both of its
/// anchors on the slider's axis moved to the normalised value).
///
/// Navigable by default. While it has the UI's focus (shown), the directions along its axis (left
/// and right for a horizontal slider, up and down for a vertical one) step its value by
/// NavigationStep, the handle moving the way pressed, instead of moving the focus.
class Slider : public Selectable {
public:
    using ValueChangedHandler = std::function<void(float)>;

    Slider() { SetNavigable(true); }

    float MinValue() const { return m_Min; }
    float MaxValue() const { return m_Max; }
    /// The value is clamped into the new range (which notifies if that changed it).
    void SetRange(float min, float max);
    float Value() const { return m_Value; }
    /// Clamped to the range and, with whole numbers, rounded; handlers run if the value changed.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// 0 at the minimum, 1 at the maximum; 0 for an empty range.
    float NormalizedValue() const;
    void SetNormalizedValue(float normalized);
    bool WholeNumbers() const { return m_WholeNumbers; }
    void SetWholeNumbers(bool whole);
    SliderDirection Direction() const { return m_Direction; }
    void SetDirection(SliderDirection direction);

    Image* FillImage() const { return m_Fill.Get(); }
    void SetFillImage(Image* fill);
    RectTransform* HandleRect() const { return m_Handle.Get(); }
    void SetHandleRect(RectTransform* handle);

    /// Run with the new value after every change by the player or by SetValue.
    void AddValueChangedHandler(ValueChangedHandler handler) { m_ValueChanged.push_back(std::move(handler)); }
    void ClearValueChangedHandlers() { m_ValueChanged.clear(); }

    bool IsDragging() const { return m_Dragging; }

    /// How far one key or pad step moves the value: the step set, or else a twentieth of the
    /// range; with whole numbers never less than 1 (and whole).
    float NavigationStep() const;
    /// 0 or less: the default.
    void SetNavigationStep(float step) { m_NavigationStep = step; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerCancel(const PointerEventData& event) override;
    bool OnMove(MoveDirection direction) override;

private:
    float Constrain(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    /// 0..1 along the slider's direction for a window pixel, from its last laid-out rect.
    float FractionAt(glm::vec2 position) const;
    /// Window pixels along the slider's direction (x, or y measured upwards).
    float Along(glm::vec2 position) const;
    void StopDragging(int pointerId);

    float m_Min = 0.0f;
    float m_Max = 1.0f;
    float m_Value = 0.0f;
    bool m_WholeNumbers = false;
    SliderDirection m_Direction = SliderDirection::LeftToRight;
    Ref<Image> m_Fill;
    Ref<RectTransform> m_Handle;
    std::vector<ValueChangedHandler> m_ValueChanged;
    bool m_Dragging = false;
    int m_DragPointer = 0;
    float m_GrabOffset = 0.0f;  // window pixels along the axis from the handle's centre
    float m_NavigationStep = 0.0f;
};

}  // namespace engine

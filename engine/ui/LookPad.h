#pragma once

#include "engine/ui/PointerHandler.h"

#include <string>
#include <vector>

namespace engine {

/// A touch area (give it a raycast-target graphic, usually a transparent Image) that turns drags
/// into look input: every move of a pointer held on it adds to the "Mouse X" and "Mouse Y" axes
/// of engine::Input through AddAxisDelta, so the game's look code reads touch and mouse alike.
///
/// Units: axis delta (look motion, an amount: the same drag turns the same at any frame rate) =
/// drag in canvas units (window pixels divided by the canvas scale, so a swipe across the same
/// part of the screen turns the same on every resolution) times Sensitivity. Right and up are
/// positive, as for a mouse. With the default of 1/600 a swipe across the whole width of a
/// 1920-unit canvas adds 3.2 to "Mouse X".
///
/// Every pointer held on the pad adds its own moves. While a CanvasGroup above makes it
/// non-interactable, drags add nothing; hidden, it takes no pointers at all.
class LookPad : public PointerHandler {
public:
    static constexpr float kDefaultSensitivity = 1.0f / 600.0f;

    float Sensitivity() const { return m_Sensitivity; }
    void SetSensitivity(float sensitivity) { m_Sensitivity = sensitivity; }
    const std::string& XAxis() const { return m_XAxis; }
    const std::string& YAxis() const { return m_YAxis; }
    void SetAxes(std::string xAxis, std::string yAxis);
    bool IsDragging() const { return !m_Pointers.empty(); }

    bool IsLookSurface() const override { return true; }

protected:
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerCancel(const PointerEventData& event) override;

private:
    void Forget(int pointerId);

    float m_Sensitivity = kDefaultSensitivity;
    std::string m_XAxis = "Mouse X";
    std::string m_YAxis = "Mouse Y";
    std::vector<int> m_Pointers;
};

}  // namespace engine

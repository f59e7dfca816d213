/*
 * Turns drags into axis deltas: a press records the pointer id, drags count only for recorded ids,
 * and a release, a cancel or disabling the pad drops them.
 */
#include "engine/ui/LookPad.h"

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

namespace engine {

void LookPad::SetAxes(std::string xAxis, std::string yAxis) {
    m_XAxis = std::move(xAxis);
    m_YAxis = std::move(yAxis);
}

void LookPad::OnDisable() { m_Pointers.clear(); }

void LookPad::OnPointerDown(const PointerEventData& event) {
    if (std::find(m_Pointers.begin(), m_Pointers.end(), event.pointerId) == m_Pointers.end())
        m_Pointers.push_back(event.pointerId);
}

void LookPad::OnPointerDrag(const PointerEventData& event) {
    if (std::find(m_Pointers.begin(), m_Pointers.end(), event.pointerId) == m_Pointers.end()) return;
    Input* input = Input::Current();
    // The scale is a divisor below, so zero or less stops here. The pointer stays recorded, so its
    // drags count again once the group is interactable.
    if (!input || event.canvasScale <= 0.0f || !CanvasGroup::StateAt(GetObject()).interactable) return;
    // At a canvas scale of 2, a 120-pixel drag is 60 units, which the default sensitivity turns
    // into 0.1.
    const glm::vec2 canvasUnits = event.delta / event.canvasScale;
    // Window y runs down; looking up is positive.
    if (canvasUnits.x != 0.0f) input->AddAxisDelta(m_XAxis, canvasUnits.x * m_Sensitivity);
    if (canvasUnits.y != 0.0f) input->AddAxisDelta(m_YAxis, -canvasUnits.y * m_Sensitivity);
}

void LookPad::Forget(int pointerId) { std::erase(m_Pointers, pointerId); }

void LookPad::OnPointerUp(const PointerEventData& event) { Forget(event.pointerId); }
void LookPad::OnPointerCancel(const PointerEventData& event) { Forget(event.pointerId); }

}  // namespace engine

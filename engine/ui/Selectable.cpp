#include "engine/ui/Selectable.h"

#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {

bool Selectable::IsInteractable() const {
    return m_Interactable && IsActiveAndEnabled() && CanvasGroup::StateAt(GetObject()).interactable;
}

Graphic* Selectable::TargetGraphic() const { return m_TargetSet ? m_Target.Get() : GetObject().GetComponent<Graphic>(); }

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = TargetGraphic(); old && old != graphic) old->SetTint(glm::vec4(1.0f));
    m_Target = graphic;
    m_TargetSet = true;
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* target = TargetGraphic();
    if (!target) return;
    if (!IsInteractable())
        target->SetTint(m_DisabledColor);
    else if (IsPressed())
        target->SetTint(m_PressedColor);
    else
        target->SetTint(m_NormalColor);
}

void Selectable::LateUpdate() { ApplyTint(); }

void Selectable::OnDisable() {
    m_Pointers.clear();
    // A switched-off control no longer decides how its graphic looks.
    if (Graphic* target = TargetGraphic()) target->SetTint(glm::vec4(1.0f));
}

void Selectable::HoldPointer(int pointerId) {
    if (std::find(m_Pointers.begin(), m_Pointers.end(), pointerId) == m_Pointers.end()) m_Pointers.push_back(pointerId);
}

bool Selectable::ReleasePointer(int pointerId) {
    const auto it = std::find(m_Pointers.begin(), m_Pointers.end(), pointerId);
    if (it == m_Pointers.end()) return false;
    m_Pointers.erase(it);
    return true;
}

}  // namespace engine

#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/PointerHandler.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Graphic;

/// Base of the controls a player operates (Button, Slider, ControlButton): an interactable
/// switch, the pointers currently holding it, and the tint its graphic shows for the state it is
/// in (disabled over pressed over normal). The tint is applied in LateUpdate, so it is on screen
/// in the frame the state changed.
class Selectable : public PointerHandler {
public:
    static constexpr glm::vec4 kDefaultNormalColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kDefaultPressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    static constexpr glm::vec4 kDefaultDisabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool interactable) { m_Interactable = interactable; }
    /// Its own switch, active and enabled, and every CanvasGroup above it interactable.
    bool IsInteractable() const;
    /// True while at least one pointer that went down on it while interactable is held.
    bool IsPressed() const { return !m_Pointers.empty(); }

    /// The graphic the tint goes on: the one set, or else the first Graphic on this object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    const glm::vec4& NormalColor() const { return m_NormalColor; }
    const glm::vec4& PressedColor() const { return m_PressedColor; }
    const glm::vec4& DisabledColor() const { return m_DisabledColor; }
    void SetNormalColor(glm::vec4 color) { m_NormalColor = color; }
    void SetPressedColor(glm::vec4 color) { m_PressedColor = color; }
    void SetDisabledColor(glm::vec4 color) { m_DisabledColor = color; }

protected:
    void LateUpdate() override;
    void OnDisable() override;

    /// Pointer bookkeeping for the controls: each pointer id is held at most once.
    void HoldPointer(int pointerId);
    /// False if the pointer was not held (released already, or went down while not interactable).
    bool ReleasePointer(int pointerId);
    void ReleaseAllPointers() { m_Pointers.clear(); }
    void ApplyTint();

private:
    std::vector<int> m_Pointers;
    Ref<Graphic> m_Target;
    bool m_TargetSet = false;
    bool m_Interactable = true;
    glm::vec4 m_NormalColor = kDefaultNormalColor;
    glm::vec4 m_PressedColor = kDefaultPressedColor;
    glm::vec4 m_DisabledColor = kDefaultDisabledColor;
};

}  // namespace engine

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
class Object;
}  // namespace engine

/// What the pause button opens in the yard until the settings screen exists: a centred card with
/// the title "Pause" and a continue button that brings the HUD back. The night goes on behind it,
/// as it does behind the settings screen. The back control (Escape, pad B or Start) continues too.
class PauseCard : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// The card body that scales in and out.
    engine::Ref<engine::Object> bg;
    engine::Ref<engine::Button> continueBtn;

    void SetActive(bool isActive);
    bool IsOpen() const { return m_Open; }
    /// Closes the card and shows the HUD again.
    void Continue();

protected:
    void Awake() override;
    void Update() override;

private:
    bool m_Open = false;
};

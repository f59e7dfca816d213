#include "ui/PauseCard.h"

#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/ControlNames.h"
#include "ui/ControllerPanel.h"
#include "ui/UIManager.h"
#include "ui/UiTween.h"

namespace {

constexpr float kPopSeconds = 0.3f;

bool BackPressed() {
    const engine::Input* input = engine::Input::Current();
    return input && input->GetButtonDown(controls::kBack);
}

}  // namespace

void PauseCard::Awake() {
    engine::Ref<PauseCard> self = this;
    if (engine::Button* button = continueBtn.Get()) button->AddPressHandler([self] {
            if (self) self->Continue();
        });
}

void PauseCard::Update() {
    if (!BackPressed()) return;
    if (m_Open) {
        Continue();
        return;
    }
    // On a desktop the back control is the pause key: the same as pressing the pause button.
    // Only from the HUD itself: not behind a result or battery panel, nor while it is hidden.
    if (UIManager* registry = UIManager::FindInstance())
        if (ControllerPanel* hud = registry->ControllerPanel.Get(); hud && hud->InFront()) hud->OnPause();
}

void PauseCard::Continue() {
    if (!m_Open) return;
    SetActive(false);
    if (UIManager* registry = UIManager::FindInstance())
        if (ControllerPanel* hud = registry->ControllerPanel.Get()) hud->SetActive(true);
}

void PauseCard::SetActive(bool isActive) {
    m_Open = isActive;
    // Its button answers at once, so a second tap on the pause spot lands on "Continue".
    if (isActive) uitween::PopIn(canvasGroup.Get(), bg.Get(), kPopSeconds, true);
    else uitween::PopOut(canvasGroup.Get(), bg.Get(), kPopSeconds);
}

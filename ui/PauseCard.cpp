#include "ui/PauseCard.h"

#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

namespace {

constexpr float kPopSeconds = 0.3f;

bool BackPressed() {
    const engine::Input* input = engine::Input::Current();
    return input && input->GetButtonDown("Back");
}

bool TakesTouches(const engine::Ref<engine::CanvasGroup>& group) { return group && group->BlocksRaycasts(); }

/// The HUD is up and no result or battery panel is in front of it.
bool HudInFront(const UIManager& registry) {
    const ControllerPanel* hud = registry.ControllerPanel.Get();
    if (!hud || !TakesTouches(hud->canvasGroup)) return false;
    if (const WinPanel* win = registry.WinPanel.Get(); win && TakesTouches(win->canvasGroup)) return false;
    if (const FailPanel* fail = registry.FailPanel.Get(); fail && TakesTouches(fail->canvasGroup)) return false;
    if (const GetBatteryPanel* battery = registry.GetBatteryPanel.Get(); battery && TakesTouches(battery->canvasGroup)) return false;
    return true;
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
    if (UIManager* registry = UIManager::FindInstance(); registry && HudInFront(*registry)) registry->ControllerPanel->OnPause();
}

void PauseCard::Continue() {
    if (!m_Open) return;
    SetActive(false);
    if (UIManager* registry = UIManager::FindInstance())
        if (ControllerPanel* hud = registry->ControllerPanel.Get()) hud->SetActive(true);
}

void PauseCard::SetActive(bool isActive) {
    m_Open = isActive;
    engine::CanvasGroup* group = canvasGroup.Get();
    engine::Object* body = bg.Get();
    if (body) {
        engine::Tweens::Scale(body->GetTransform(), glm::vec3(isActive ? 1.0f : 0.0f), kPopSeconds)
            .SetEase(isActive ? engine::Ease::OutBack : engine::Ease::InBack);
    }
    if (!group) return;
    // Touches reach the card at once, so a second tap on the pause spot lands on "Continue".
    group->SetBlocksRaycasts(isActive);
    group->SetInteractable(isActive);
    group->FadeTo(isActive ? 1.0f : 0.0f, kPopSeconds);
}

#include "ui/GetBatteryPanel.h"

#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/GameManager.h"
#include "player/Player.h"

void GetBatteryPanel::Awake() {
    engine::Ref<GetBatteryPanel> self = this;
    if (adBtn) adBtn->AddPressHandler([self] {
            if (!self) return;
            self->ChargeBattery();
            self->SetActive(false);
        });
    if (closeBtn) closeBtn->AddPressHandler([self] {
            if (self) self->SetActive(false);
        });
}

void GetBatteryPanel::ChargeBattery() {
    if (Player* player = GameManager::Instance()->player.Get()) player->ChargeBattery();
}

void GetBatteryPanel::SetActive(bool isActive) {
    engine::CanvasGroup* group = canvasGroup.Get();
    if (isActive) {
        if (engine::Object* body = bg.Get()) engine::Tweens::Scale(body->GetTransform(), glm::vec3(1.0f), 0.3f).SetEase(engine::Ease::OutBack);
        if (!group) return;
        // In front at once, so no touch reaches the HUD behind it; its buttons answer once it
        // has popped in.
        group->SetBlocksRaycasts(true);
        group->SetInteractable(false);
        engine::Ref<engine::CanvasGroup> groupRef = group;
        group->FadeTo(1.0f, 0.3f).OnComplete([groupRef] {
            if (groupRef) groupRef->SetInteractable(true);
        });
        return;
    }
    if (group) {
        group->SetBlocksRaycasts(false);
        group->SetInteractable(false);
    }
    if (engine::Object* body = bg.Get()) engine::Tweens::Scale(body->GetTransform(), glm::vec3(0.0f), 0.3f).SetEase(engine::Ease::InBack);
    if (group) group->FadeTo(0.0f, 0.3f);
}

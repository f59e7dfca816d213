/*
 * Shows and hides the battery dialog and answers its two buttons. Both buttons close it; adBtn
 * first has the player held by GameManager recharge the battery. Start checks that the pieces are
 * set, and Awake still tests each button before wiring it.
 */
#include "ui/GetBatteryPanel.h"

#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/core/Wiring.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "ui/UiTween.h"

void GetBatteryPanel::Awake() {
    // The handlers capture a Ref and test it at press time, so a press after the panel is gone
    // does nothing.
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

void GetBatteryPanel::Start() {
    const auto need = [this](bool present, std::string_view field) { engine::Wiring::Require(*this, "GetBatteryPanel", present, field); };
    need(static_cast<bool>(canvasGroup), "canvasGroup");
    need(static_cast<bool>(bg), "bg");
    need(static_cast<bool>(adBtn), "adBtn");
    need(static_cast<bool>(closeBtn), "closeBtn");
}

void GetBatteryPanel::ChargeBattery() {
    if (Player* player = GameManager::Instance()->player.Get()) player->ChargeBattery();
}

void GetBatteryPanel::SetActive(bool isActive) {
    if (isActive) {
        uitween::PopIn(canvasGroup.Get(), bg.Get(), kPopSeconds, false);
        // Focus moves only on showing, so keys and pads land on the recharge offer.
        if (engine::UiSystem* ui = engine::UiSystem::Current())
            if (engine::Button* recharge = adBtn.Get()) ui->SetFocus(recharge);
    } else {
        uitween::PopOut(canvasGroup.Get(), bg.Get(), kPopSeconds);
    }
}

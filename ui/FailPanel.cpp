#include "ui/FailPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "ui/ControllerPanel.h"
#include "ui/UIManager.h"

namespace {
void LoadMainMenu() { engine::SceneManager::Get().LoadSceneAsync("MainMenu"); }
}  // namespace

void FailPanel::Awake() {
    if (menuBtn) menuBtn->AddPressHandler(LoadMainMenu);
    engine::Ref<FailPanel> self = this;
    if (restartBtn) restartBtn->AddPressHandler([self] {
            if (self) self->OnRestart();
        });
    CacheRects();
}

void FailPanel::Start() { CheckWiring("FailPanel"); }

void FailPanel::OnRestart() {
    if (ControllerPanel* hud = UIManager::Instance()->ControllerPanel.Get()) hud->SetActive(true);
    GameManager::Instance()->Restart();
    SetActive(false);
}

void FailPanel::SetActive(bool isActive) {
    if (!isActive) {
        Hide();
        return;
    }
    ResetCommon();
    engine::Ref<FailPanel> self = this;
    FadeIn([self] {
        if (!self) return;
        self->PlayIntro(80.0f, [self] {
            if (self) self->TakeTouches(true);
        });
    });
}

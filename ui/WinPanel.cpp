/*
 * Fills the win panel with the run's time and seed, then plays its entrance as a chain in which
 * each step starts when the one before completes: the fade, the shared intro, then a pop of the
 * time. Touches are turned on at the end of that chain. The buttons, wired once on waking, load
 * the menu or a fresh game.
 */
#include "ui/WinPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Wiring.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "ui/UiTween.h"

#include <fmt/format.h>

namespace {
void LoadMainMenu() { engine::SceneManager::Get().LoadSceneAsync("MainMenu"); }
void LoadGame() { engine::SceneManager::Get().LoadSceneAsync("13_3"); }
}  // namespace

std::string WinPanel::SeedLabel() {
    const std::string seed = fmt::format("{} {}", GameData::GetLanguage("Seed"), GameData::RunSeed());
    if (!GameData::DailyRun()) return seed;
    return fmt::format("{} {}  \u00b7  {}", GameData::GetLanguage("Daily"), GameData::DailyDate(), seed);
}

void WinPanel::Awake() {
    if (menuBtn) menuBtn->AddPressHandler(LoadMainMenu);
    if (restartBtn) restartBtn->AddPressHandler(LoadGame);
    timeRect = timeTxt ? timeTxt->GetObject().GetComponent<engine::RectTransform>() : nullptr;
    CacheRects();
}

void WinPanel::Start() {
    CheckWiring("WinPanel");
    engine::Wiring::Require(*this, "WinPanel", static_cast<bool>(timeTxt), "timeTxt");
}

void WinPanel::SetActive(bool isActive) {
    if (!isActive) {
        Hide();
        return;
    }
    ResetCommon();
    // Looked up again in case the panel is shown before Awake has cached it.
    if (timeTxt && !timeRect) timeRect = timeTxt->GetObject().GetComponent<engine::RectTransform>();
    // Ten times too wide and with no height, the time can't be seen until its own tween squeezes
    // it into shape.
    if (engine::RectTransform* t = timeRect.Get()) t->GetTransform().SetLocalScale({10.0f, 0.0f, 1.0f});
    if (engine::Text* text = timeTxt.Get()) {
        // Without a manager the time reads "00:00".
        const GameManager* manager = GameManager::FindInstance();
        text->SetText(uitween::MinutesSeconds(manager ? manager->GameTime() : 0.0f));
    }
    // Shown with the panel's fade, outside the intro's moves.
    if (engine::Text* text = seedTxt.Get()) text->SetText(SeedLabel());
    engine::Ref<WinPanel> self = this;
    FadeIn([self] {
        if (!self) return;
        self->PlayIntro(120.0f, [self] {
            if (!self || !self->timeRect) {
                // With no time to pop, touches are turned on as soon as the intro ends.
                if (self) self->TakeTouches(true);
                return;
            }
            engine::Object& time = self->timeRect->GetObject();
            // The pop takes 0.2 + 0.3 + 0.15 + 0.15 = 0.8 seconds after the intro, and touches
            // come on after its last step.
            uitween::Scale(time, glm::vec3(1.0f), 0.3f).SetDelay(0.2f).OnComplete([self] {
                if (!self || !self->timeRect) return;
                engine::Object& t = self->timeRect->GetObject();
                uitween::Scale(t, glm::vec3(1.4f), 0.15f).OnComplete([self] {
                    if (!self || !self->timeRect) return;
                    uitween::Scale(self->timeRect->GetObject(), glm::vec3(1.0f), 0.15f).OnComplete([self] {
                        if (self) self->TakeTouches(true);
                    });
                });
            });
        });
    });
}

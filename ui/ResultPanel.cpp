/*
 * Plays the entrance and exit of a result panel as a chain of tweens. ResetCommon puts the pieces
 * at their start and shields what lies behind, FadeIn raises the panel, and PlayIntro brings the
 * pieces in, each stage begun by the end of the one before. The callbacks let a derived panel link
 * these steps and act at the end. Opening the buttons with TakeTouches(true) is left to the
 * caller, while Hide closes them itself.
 */
#include "ui/ResultPanel.h"

#include "engine/core/Object.h"
#include "engine/core/Tween.h"
#include "engine/core/Wiring.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "ui/UiTween.h"

namespace {
// Distances from the middle: `right` uses them as they are and `left` negated, so the two mirror
// each other.
constexpr float kOrnamentStart = 750.0f;
constexpr float kOrnamentEnd = 100.0f;
constexpr glm::vec2 kMenuButtonStart{-280.0f, -175.0f};
constexpr glm::vec2 kRestartButtonStart{280.0f, -175.0f};
// The intro moves the buttons in y only, from -175 to 175; their x stays as ResetCommon set it.
constexpr float kButtonEndY = 175.0f;
}  // namespace

bool ResultPanel::TakesTouches() const {
    const engine::CanvasGroup* group = canvasGroup.Get();
    // Both flags count: during the intro the group already blocks raycasts but is not
    // interactable, so the first alone would say yes too early.
    return group && group->BlocksRaycasts() && group->Interactable();
}

void ResultPanel::CheckWiring(std::string_view type) const {
    const auto need = [this, type](bool present, std::string_view field) { engine::Wiring::Require(*this, type, present, field); };
    need(static_cast<bool>(canvasGroup), "canvasGroup");
    need(static_cast<bool>(icon), "icon");
    need(static_cast<bool>(titleRect), "titleRect");
    need(static_cast<bool>(right), "right");
    need(static_cast<bool>(left), "left");
    need(static_cast<bool>(menuBtn), "menuBtn");
    need(static_cast<bool>(restartBtn), "restartBtn");
}

void ResultPanel::TakeTouches(bool take) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetBlocksRaycasts(take);
        group->SetInteractable(take);
    }
    // Keys and pads start on the restart: the first arrow or Enter shows it, the next acts.
    if (take)
        if (engine::UiSystem* ui = engine::UiSystem::Current())
            if (engine::Button* restart = restartBtn.Get()) ui->SetFocus(restart);
}

void ResultPanel::CacheRects() {
    // Stays null while the button is unset; ResetCommon looks for that and calls this again.
    menuBtnRect = menuBtn ? menuBtn->GetObject().GetComponent<engine::RectTransform>() : nullptr;
    restartBtnRect = restartBtn ? restartBtn->GetObject().GetComponent<engine::RectTransform>() : nullptr;
}

void ResultPanel::ResetCommon() {
    // In front from now on: touches stop here, so nothing of the HUD behind the fading panel can
    // be touched (a pass behind the win panel would play a fifteenth night); its own buttons
    // answer once the intro is over.
    if (engine::CanvasGroup* group = canvasGroup.Get()) {
        group->SetBlocksRaycasts(true);
        group->SetInteractable(false);
    }
    // Buttons wired after creation (a panel built in pieces) are found here.
    if ((menuBtn && !menuBtnRect) || (restartBtn && !restartBtnRect)) CacheRects();
    if (engine::Image* i = icon.Get()) {
        // Only the alpha goes to zero. The colour is kept, so the fade in PlayIntro ends on the
        // same tint, while the scale shrinks from 3 to 1.
        i->SetColor(glm::vec4(glm::vec3(i->Color()), 0.0f));
        i->GetTransform().SetLocalScale(glm::vec3(3.0f));
    }
    if (engine::RectTransform* t = titleRect.Get()) {
        t->SetAnchoredPosition({0.0f, 0.0f});
        // A width of zero hides the title until PlayIntro opens it.
        t->GetTransform().SetLocalScale({0.0f, 1.0f, 1.0f});
    }
    if (engine::RectTransform* r = right.Get()) {
        r->SetAnchoredPosition({kOrnamentStart, 0.0f});
        // Both ornaments stay switched off until the last stage of PlayIntro slides them in.
        r->GetObject().SetActive(false);
    }
    if (engine::RectTransform* l = left.Get()) {
        l->SetAnchoredPosition({-kOrnamentStart, 0.0f});
        l->GetObject().SetActive(false);
    }
    engine::RectTransform* menu = menuBtnRect.Get();
    if (menu) menu->SetAnchoredPosition(kMenuButtonStart);
    // Where the scene leaves the menu button out, the restart button stands alone in the middle.
    const bool alone = !menu || !menu->GetObject().ActiveSelf();
    // Standing alone, the button starts at x = 0 instead of 280, and the intro leaves that x
    // untouched.
    if (engine::RectTransform* r = restartBtnRect.Get()) r->SetAnchoredPosition({alone ? 0.0f : kRestartButtonStart.x, kRestartButtonStart.y});
}

void ResultPanel::FadeIn(std::function<void()> intro) {
    engine::CanvasGroup* group = canvasGroup.Get();
    // `intro` hangs on the end of the fade, so without a group it does not run.
    if (!group) return;
    group->FadeTo(1.0f, 0.3f).SetDelay(0.05f).OnComplete(std::move(intro));
}

void ResultPanel::PlayIntro(float titleY, std::function<void()> then) {
    engine::Ref<ResultPanel> self = this;
    engine::RectTransform* title = titleRect.Get();
    if (!title) return;
    // OutBack overshoots the full width slightly before settling. With all pieces present, `then`
    // comes about 0.2 + 0.5 + 0.5 + 0.3 + 0.5 = 2 seconds after this call.
    uitween::ScaleX(title->GetObject(), 1.0f, 0.5f).SetEase(engine::Ease::OutBack).SetDelay(0.2f).OnComplete([self, titleY, then] {
        // The panel or its title may have gone while the tween ran, so both are tested again
        // before the title is used.
        if (!self || !self->titleRect) return;
        uitween::MoveY(*self->titleRect, titleY, 0.5f).OnComplete([self, then] {
            if (!self) return;
            if (engine::Image* i = self->icon.Get()) {
                i->FadeColorTo(glm::vec4(glm::vec3(i->Color()), 1.0f), 0.5f);
                uitween::Scale(i->GetObject(), glm::vec3(1.0f), 0.5f);
            }
            if (engine::RectTransform* r = self->right.Get()) {
                r->GetObject().SetActive(true);
                uitween::MoveX(*r, kOrnamentEnd, 0.5f);
            }
            if (engine::RectTransform* l = self->left.Get()) {
                l->GetObject().SetActive(true);
                uitween::MoveX(*l, -kOrnamentEnd, 0.5f);
            }
            // The delay lets the icon and the ornaments set off first; the buttons arrive last.
            if (engine::RectTransform* m = self->menuBtnRect.Get()) uitween::MoveY(*m, kButtonEndY, 0.5f).SetDelay(0.3f);
            if (engine::RectTransform* r = self->restartBtnRect.Get()) {
                // The restart button is among the last to arrive, so its tween carries `then`.
                // Where there is no such button, `then` is called directly, or the caller would
                // wait for it in vain.
                uitween::MoveY(*r, kButtonEndY, 0.5f).SetDelay(0.3f).OnComplete(then);
            } else if (then) {
                then();
            }
        });
    });
}

void ResultPanel::Hide() {
    // Touches end before the fade begins, so a panel on its way out cannot be pressed.
    TakeTouches(false);
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->FadeTo(0.0f, 0.3f);
}

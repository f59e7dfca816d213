/*
 * Drives one panel that is the settings screen in the menu and the pause screen in a run, with
 * GameData::InGame deciding which. Awake attaches the handlers and Start then loads stored values
 * into the sliders, an order the volumes depend on. Changes go straight to GameData or the
 * InputBindings, and the Refresh methods rewrite the labels from there, so the panel keeps no copy
 * of a setting. Update handles the back control and the rebinding timeout. A rebinding runs from
 * Listen through the device capture to its callback; a timeout, page change, reset, closing or
 * destruction ends it early through StopListening.
 */
#include "ui/SettingPanel.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/i18n/Localization.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ControlNames.h"
#include "game/GameData.h"
#include "ui/ControllerPanel.h"
#include "ui/MainMenuPanel.h"
#include "ui/UIManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace {

// Null when there is no UIManager or it has no ControllerPanel, so callers test the result before
// use.
ControllerPanel* Hud() {
    UIManager* registry = UIManager::FindInstance();
    return registry ? registry->ControllerPanel.Get() : nullptr;
}

bool BackPressed() {
    const engine::Input* input = engine::Input::Current();
    return input && input->GetButtonDown(controls::kBack);
}

/// Keys and mouse buttons are one player's hands, pads another's: a new control replaces the
/// action's controls of its own kind and keeps the others.
bool SameHands(const engine::InputBinding& a, const engine::InputBinding& b) {
    using D = engine::InputBinding::Device;
    // Pad buttons and triggers count as one kind, while a key and a mouse button match only their
    // own device. A new trigger therefore replaces a pad button, but a new key leaves a bound
    // mouse button in place.
    const auto pad = [](D d) { return d == D::PadButton || d == D::PadTrigger; };
    return pad(a.device) == pad(b.device) && (pad(a.device) || a.device == b.device);
}

}  // namespace

void SettingPanel::Awake() {
    // The handlers capture this Ref and test it before touching the panel, instead of holding a
    // raw pointer to it.
    engine::Ref<SettingPanel> self = this;
    if (engine::Button* b = closeBtn.Get()) b->AddPressHandler([self] {
            if (self) self->Close();
        });
    if (engine::Button* b = menuBtn.Get()) b->AddPressHandler([self] {
            if (self) self->BackToMenu();
        });
    if (engine::Button* b = continueBtn.Get()) b->AddPressHandler([self] {
            if (self) self->Continue();
        });
    // Every movement is stored at once; the setters apply the volumes to the mixer.
    if (engine::Slider* s = soundBar.Get()) s->AddValueChangedHandler([](float v) { GameData::SetSFXVolume(v); });
    if (engine::Slider* s = bgmBar.Get()) s->AddValueChangedHandler([](float v) { GameData::SetBGMVolume(v); });
    if (engine::Slider* s = sensitivityBar.Get()) s->AddValueChangedHandler([](float v) { GameData::SetSensitivity(v); });
    // Rounds to the nearest percent: 0.666 gives 66.6 and shows "67%", where a plain cast would
    // show 66.
    if (engine::Slider* s = renderScaleBar.Get()) s->AddValueChangedHandler([self](float v) {
            GameData::SetRenderScale(v);
            if (self && self->renderScaleText) self->renderScaleText->SetText(fmt::format("{}%", static_cast<int>(std::lround(v * 100.0f))));
        });
    // Captures the index, not a reference to the element, so a reallocation of the vector leaves
    // nothing dangling; the handler checks the index again when pressed.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (engine::Button* b = choices[i].button.Get()) b->AddPressHandler([self, i] {
                if (!self || i >= self->choices.size()) return;
                Choice& choice = self->choices[i];
                const int count = static_cast<int>(choice.valueKeys.size());
                // Steps with wrap-around: with three values, 2 becomes (2 + 1) % 3 = 0. The count
                // test also prevents a modulo by zero.
                if (count > 0 && choice.get && choice.set) choice.set((choice.get() + 1) % count);
                self->RefreshChoices();
            });
    for (std::size_t i = 0; i < bindingRows.size(); ++i)
        if (engine::Button* b = bindingRows[i].button.Get()) b->AddPressHandler([self, i] {
                if (self && i < self->bindingRows.size()) self->Listen(self->bindingRows[i].action);
            });
    if (engine::Button* b = resetBindingsBtn.Get()) b->AddPressHandler([self] {
            if (!self) return;
            // Ends a pending capture first, so that its press cannot land on top of the restored
            // defaults.
            self->StopListening();
            if (engine::SdlInputDevices* devices = engine::SdlInputDevices::Current()) devices->Bindings().ResetToDefaults();
            else engine::InputBindings().ResetToDefaults();
            self->RefreshBindings();
        });
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (engine::Button* b = pages[i].tab.Get()) b->AddPressHandler([self, i] {
                if (self) self->ShowPage(i);
            });
}

void SettingPanel::Start() {
    // The handlers are on already: a stored value that differs from the slider's own goes back
    // through the setters, which puts the stored volumes into the mixer.
    if (engine::Slider* s = soundBar.Get()) s->SetValue(GameData::SFXVolume());
    if (engine::Slider* s = bgmBar.Get()) s->SetValue(GameData::BGMVolume());
    if (engine::Slider* s = sensitivityBar.Get()) s->SetValue(GameData::Sensitivity());
    // Set without notifying, so the handler from Awake does not run and the label has to be
    // written here. It reads the slider's own value, so the two agree.
    if (engine::Slider* s = renderScaleBar.Get()) {
        s->SetValueWithoutNotify(GameData::RenderScale());
        if (renderScaleText) renderScaleText->SetText(fmt::format("{}%", static_cast<int>(std::lround(s->Value() * 100.0f))));
    }
    ShowPage(0);
    RefreshChoices();
    RefreshBindings();
}

void SettingPanel::OnDestroy() { StopListening(); }

void SettingPanel::Update() {
    // While a control is awaited the devices keep every press for it, Escape included.
    if (!m_Listening.empty()) {
        // Checked against real time, so the game's time scale does not stretch the wait. The
        // return keeps the back control from closing the panel while a control is awaited.
        if (engine::Time::RealTime() > m_ListenUntil) StopListening();
        return;
    }
    if (m_Open) RefreshChoices();  // F11 may have changed the window meanwhile
    if (!BackPressed()) return;
    // Returns after closing: Continue and Close bring the HUD back, and falling through to the
    // check below could pause again on the same press.
    if (m_Open) {
        if (GameData::InGame) Continue();
        else Close();
        return;
    }
    // On a desktop the back control is the pause key: the same as the HUD's pause button, and
    // only from the HUD itself: not behind a result or battery panel, nor while it is hidden.
    if (GameData::InGame)
        if (ControllerPanel* hud = Hud(); hud && hud->InFront()) hud->OnPause();
}

void SettingPanel::WindowFocusLost() {
    if (m_Open || !GameData::InGame || !GameData::PauseOnFocusLoss()) return;
    if (ControllerPanel* hud = Hud(); hud && hud->InFront()) hud->OnPause();
}

bool SettingPanel::TakesTouches() const {
    const engine::CanvasGroup* group = canvasGroup.Get();
    // m_Open turns true as soon as opening starts, but the group becomes interactable when the
    // pop-in completes, so this stays false in between.
    return m_Open && group && group->Interactable() && group->BlocksRaycasts();
}

// Shows and hides through m_Open, the group's alpha and flags, and the body's scale. It does not
// deactivate the panel's own object, as Update has to run while closed to notice the back control.
void SettingPanel::SetActive(bool isActive) {
    engine::CanvasGroup* group = canvasGroup.Get();
    engine::Object* body = bg.Get();
    m_Open = isActive;
    if (!isActive) {
        StopListening();
        if (group) {
            group->SetInteractable(false);
            group->SetBlocksRaycasts(false);
            group->FadeTo(0.0f, kPopSeconds).SetUnscaled();
        }
        if (body) engine::Tweens::Scale(body->GetTransform(), glm::vec3(0.0f), kPopSeconds).SetEase(engine::Ease::InBack).SetUnscaled();
        return;
    }
    if (group) {
        // It covers what is behind at once, and answers once it is in.
        group->SetBlocksRaycasts(true);
        group->SetInteractable(false);
        group->FadeTo(1.0f, kPopSeconds).SetUnscaled();
    }
    engine::Ref<engine::CanvasGroup> groupRef = group;
    engine::Ref<SettingPanel> self = this;
    if (body)
        engine::Tweens::Scale(body->GetTransform(), glm::vec3(kShownScale), kPopSeconds)
            .SetEase(engine::Ease::OutBack)
            .SetUnscaled()
            .OnComplete([groupRef, self] {
                // Closing during the pop-in clears m_Open, so a completion that still arrives
                // leaves the group non-interactable.
                if (groupRef && self && self->m_Open) groupRef->SetInteractable(true);
            });
    else if (group)
        group->SetInteractable(true);
    // Set on each opening, because the same panel serves both the menu and a run.
    if (engine::Text* text = title.Get()) text->SetText(GameData::GetLanguage(GameData::InGame ? "Pause" : "Setting"));
    if (engine::Object* row = bottom.Get()) row->SetActive(GameData::InGame);
    ShowPage(0);
    RefreshChoices();
    RefreshBindings();
    if (engine::UiSystem* ui = engine::UiSystem::Current()) {
        // Focus starts on Continue in a run, otherwise on the first tab, or on the close button if
        // there are no pages.
        engine::Button* first = GameData::InGame ? continueBtn.Get() : (pages.empty() ? closeBtn.Get() : pages[0].tab.Get());
        if (first) ui->SetFocus(first);
    }
}

void SettingPanel::Close() {
    SetActive(false);
    if (GameData::InGame) {
        if (ControllerPanel* hud = Hud()) hud->SetActive(true);
    } else if (MainMenuPanel* menu = MainMenuPanel::FindInstance()) {
        menu->SetActive(true);
    }
}

void SettingPanel::Continue() {
    SetActive(false);
    if (ControllerPanel* hud = Hud()) hud->SetActive(true);
}

// The 0.4 s delay outlasts the 0.3 s pop-out. The delayed call captures nothing, so it does not
// depend on this panel.
void SettingPanel::BackToMenu() {
    SetActive(false);
    // Real time: a sped-up night does not shorten it. InGame is reset by the menu itself.
    GameData::DelayEvent(kMenuDelaySeconds, [] { engine::SceneManager::Get().LoadSceneAsync(kMenuScene); });
}

// An index out of range changes nothing, which lets Start and SetActive ask for page 0 even when
// there are no pages.
void SettingPanel::ShowPage(std::size_t index) {
    if (index >= pages.size()) return;
    StopListening();
    m_Page = index;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (engine::Object* page = pages[i].page.Get()) page->SetActive(i == index);
        if (engine::Object* mark = pages[i].mark.Get()) mark->SetActive(i == index);
    }
}

void SettingPanel::RefreshChoices() {
    for (const Choice& choice : choices) {
        engine::Text* text = choice.value.Get();
        if (!text || !choice.get || choice.valueKeys.empty()) continue;
        // A stored value outside the list shows the nearest phrase: 5 with three keys shows index
        // 2. The setting itself is not corrected. The empty check above matters here, since clamp
        // needs its upper bound to be no less than 0.
        const int value = std::clamp(choice.get(), 0, static_cast<int>(choice.valueKeys.size()) - 1);
        text->SetText(GameData::GetLanguage(choice.valueKeys[static_cast<std::size_t>(value)]));
    }
}

void SettingPanel::RefreshBindings() {
    // Declared outside the branch because `bindings` may point to it until the loop below ends.
    engine::InputBindings stored;
    const engine::InputBindings* bindings = nullptr;
    if (engine::SdlInputDevices* devices = engine::SdlInputDevices::Current()) {
        bindings = &devices->Bindings();
    } else {
        stored.Load();
        bindings = &stored;
    }
    for (const BindingRow& row : bindingRows) {
        engine::Text* text = row.bound.Get();
        if (!text) continue;
        // The awaited action shows the prompt, so m_Listening must be up to date before this
        // method is called.
        if (row.action == m_Listening) {
            text->SetText(GameData::GetLanguage("PressAKey"));
            continue;
        }
        std::string shown;
        for (const engine::InputBinding& b : bindings->Bindings(row.action))
            shown += (shown.empty() ? "" : ", ") + engine::InputBindings::Label(b);
        text->SetText(shown.empty() ? GameData::GetLanguage("Unbound") : shown);
    }
}

void SettingPanel::Listen(const std::string& action) {
    engine::SdlInputDevices* devices = engine::SdlInputDevices::Current();
    if (!devices) return;  // nothing to press a new control on
    // Must come before m_Listening is set, as it clears that field; it also cancels a capture
    // begun for another row.
    StopListening();
    m_Listening = action;
    m_ListenUntil = engine::Time::RealTime() + kListenSeconds;
    RefreshBindings();
    engine::Ref<SettingPanel> self = this;
    // The callback runs later, so it holds its own copy of the action name and looks the devices
    // up again.
    devices->CaptureNextBinding([self, action](std::optional<engine::InputBinding> pressed) {
        // Drops a capture that was stopped or replaced by one for another action.
        if (!self || self->m_Listening != action) return;
        self->m_Listening.clear();
        engine::SdlInputDevices* live = engine::SdlInputDevices::Current();
        // With no control delivered the bindings stay as they were, and the row just returns from
        // the prompt to its old text.
        if (pressed && live) {
            engine::InputBindings& bindings = live->Bindings();
            // The new control leaves whatever action had it, so one key never does two things.
            for (std::string_view other : engine::InputBindings::kActions) {
                if (other == action) continue;
                std::vector<engine::InputBinding> list = bindings.Bindings(other);
                // Works on a copy and writes back only if something was removed. An action that
                // loses its last control this way shows as unbound.
                if (std::erase(list, *pressed) > 0) bindings.SetBindings(other, std::move(list));
            }
            // Example: with key A, pad button B and mouse button C bound, pressing key D drops A
            // and puts D in front, giving D, B, C.
            std::vector<engine::InputBinding> list = bindings.Bindings(action);
            std::erase_if(list, [&](const engine::InputBinding& b) { return SameHands(b, *pressed); });
            list.insert(list.begin(), *pressed);
            bindings.SetBindings(action, std::move(list));
        }
        self->RefreshBindings();
    });
}

// Does nothing when no control is awaited, so callers need not check first.
void SettingPanel::StopListening() {
    if (m_Listening.empty()) return;
    // Cleared before the cancel, so the callback would find no matching action if cancelling
    // invoked it, and before the refresh, so the row shows its controls again.
    m_Listening.clear();
    if (engine::SdlInputDevices* devices = engine::SdlInputDevices::Current()) devices->CancelCapture();
    RefreshBindings();
}

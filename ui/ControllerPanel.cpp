/*
 * Runs the scope's HUD: it shows the values other code passes in, and decides which actions the
 * player can use at the moment. Start gathers the control buttons and aim ticks, wires the pause
 * button and zoom bar, hides the optional pieces and makes the first layout. From then on Update
 * lays the controls out again when the input device changes, while LateUpdate passes InFront() to
 * the pointer and resizes the aim sign. The setters change what is visible, and ControlAvailable
 * reads that same visibility back, so hiding a button also withdraws its action. A setter skips a
 * piece whose handle is empty.
 */
#include "ui/ControllerPanel.h"

#include "engine/core/Object.h"
#include "engine/core/Utf8.h"
#include "engine/core/Wiring.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "host/SendToAndroid.h"
#include "player/Player.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/GobalPanel.h"
#include "ui/SettingPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"
#include "ui/UiTween.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace {

template <typename T>
void Show(const engine::Ref<T>& ref, bool show) {
    if (T* c = ref.Get()) c->GetObject().SetActive(show);
}

// Being no template, this overload wins for a handle to an object, so that object itself is
// switched and not the owner of a component.
void Show(const engine::Ref<engine::Object>& ref, bool show) {
    if (engine::Object* o = ref.Get()) o->SetActive(show);
}

/// Canvas units `text` takes on one line at `size`, from the UI's own fonts (an estimate of 0.6 em
/// a character without a UI).
float TextWidth(std::string_view text, float size) {
    std::vector<char32_t> codepoints;
    engine::DecodeUtf8(text, codepoints);
    engine::UiSystem* ui = engine::UiSystem::Current();
    // Eight characters at size 28 are taken as 0.6 * 28 * 8 = 134.4 units.
    if (!ui) return 0.6f * size * static_cast<float>(codepoints.size());
    engine::GlyphAtlas& atlas = ui->Fonts();
    // Glyphs are measured at the atlas's own pixel size, so the sum is in those pixels until the
    // last line scales it back to canvas units.
    const int pixels = atlas.PixelSizeFor(size);
    float width = 0.0f;
    const engine::AtlasGlyph* previous = nullptr;
    for (char32_t c : codepoints) {
        const engine::AtlasGlyph& glyph = atlas.Glyph(c, pixels);
        // Kerning belongs to a pair of glyphs, so the first character adds only its advance.
        if (previous) width += atlas.Kerning(*previous, glyph, pixels);
        width += glyph.advance;
        previous = &glyph;
    }
    // If the atlas uses 56 pixels for size 28, a sum of 270 pixels becomes 270 * 28 / 56 = 135
    // units.
    return width * size / static_cast<float>(pixels);
}

/// One handler for the zoom bar: dragging it zooms the camera directly.
void ZoomBarChanged(float value) {
    if (GameManager* manager = GameManager::FindInstance())
        if (Player* player = manager->player.Get()) player->SetCameraFov(value);
}

}  // namespace

void ControllerPanel::Start() {
    // The three count texts (nights, anomalies, guard damage) are not checked below, because a
    // scene may leave them empty.
    const auto need = [this](bool present, std::string_view field) { engine::Wiring::Require(*this, "ControllerPanel", present, field); };
    for (const ControlFaces& faces : controlFaces) need(static_cast<bool>(faces.control), "controlFaces[].control");
    need(static_cast<bool>(canvasGroup), "canvasGroup");
    need(static_cast<bool>(passBtn), "passBtn");
    need(static_cast<bool>(markBtn), "markBtn");
    need(static_cast<bool>(speedUpBtn), "speedUpBtn");
    need(static_cast<bool>(nightVisionBtn), "nightVisionBtn");
    need(static_cast<bool>(speedUpHL), "speedUpHL");
    need(static_cast<bool>(zoomHL), "zoomHL");
    need(static_cast<bool>(nightVisionHL), "nightVisionHL");
    need(static_cast<bool>(passAnimation), "passAnimation");
    need(static_cast<bool>(markAnimation), "markAnimation");
    need(static_cast<bool>(zoomBar), "zoomBar");
    need(static_cast<bool>(nightVisionTimeBar), "nightVisionTimeBar");
    need(static_cast<bool>(nightVisionTimeText), "nightVisionTimeText");
    need(static_cast<bool>(gameTimeText), "gameTimeText");
    need(static_cast<bool>(zoomMask), "zoomMask");
    need(static_cast<bool>(maskSign), "maskSign");
    need(static_cast<bool>(pauseBtn), "pauseBtn");
    // Until this has run m_Controls is empty, so ControlAvailable finds no name and answers with
    // InFront() alone.
    FindControls();
    engine::Ref<ControllerPanel> self = this;
    // The handler holds a handle and tests it on each press, so it does not rely on the panel
    // still being there. The zoom bar's handler is a free function and needs no such check.
    if (engine::Button* pause = pauseBtn.Get()) pause->AddPressHandler([self] {
            if (self) self->OnPause();
        });
    if (engine::Slider* bar = zoomBar.Get()) bar->AddValueChangedHandler(ZoomBarChanged);
    // Starting state: the mark button goes together with the aim sign, and the zoom bar with its
    // highlight. The pass button is not touched and keeps the state the scene gave it.
    SetMarkBtn(false);
    SetSpeedUpBtn(false);
    SetNightVisionBtn(false);
    SetZoomHL(false);
    Show(speedUpHL, false);
    Show(nightVisionHL, false);
    SetPassAnimation(false);
    SetMarkAnimation(false);
    // Called directly because Update lays out only on a change of style. m_Style already starts as
    // Buttons, so on Android no change would be seen and the button layout would not be applied
    // here.
    SetStyle(engine::Platform::IsAndroid() ? ControlStyle::Buttons : ControlStyle::KeyHints);
}

void ControllerPanel::Update() {
    const ControlStyle next = controlhints::StyleAfterFrame(m_Style, engine::Input::Current(), engine::PointerInput::Current());
    if (next != m_Style) SetStyle(next);
}

void ControllerPanel::SetStyle(ControlStyle style) {
    m_Style = style;
    const bool buttons = style == ControlStyle::Buttons;
    engine::InputBindings bindings;
    // The bindings are read once per call and shared by all the controls. The button look names no
    // keys, so it skips the load.
    if (!buttons && !controlFaces.empty()) bindings.Load();
    for (const ControlFaces& faces : controlFaces) {
        engine::ControlButton* control = faces.control.Get();
        if (!control) continue;
        if (engine::Object* face = faces.buttonFace.Get()) face->SetActive(buttons);
        engine::Text* hint = faces.hintText.Get();
        if (hint) hint->GetObject().SetActive(!buttons);
        auto* rect = control->GetObject().GetComponent<engine::RectTransform>();
        // Without a rect the control has already swapped its face and hint, but keeps its place
        // and size.
        if (!rect) continue;
        if (buttons) {
            rect->Place(faces.button.anchor, faces.button.pivot, faces.button.position, faces.button.size);
            continue;
        }
        // Keys "[E]" and label "PASS" give "[E] PASS"; an action with nothing bound shows "PASS"
        // alone, without a leading space. A label with a key is looked up on every layout, so it
        // is in the language set at that time.
        const std::string keys = controlhints::BoundControls(bindings, control->ControlName(), style);
        const std::string label = faces.labelKey.empty() ? faces.label : GameData::GetLanguage(faces.labelKey);
        const std::string text = keys.empty() ? label : keys + " " + label;
        if (hint) {
            hint->SetText(text);
            hint->SetFontSize(kHintFontSize);
        }
        // The width follows the text, so a longer key name widens the clickable area too: a text
        // of 134.4 units gives 134.4 + 2 * 16 = 166.4.
        rect->Place(faces.hint.anchor, faces.hint.pivot, faces.hint.position,
                    {TextWidth(text, kHintFontSize) + 2.0f * kHintPadding, faces.hint.size.y});
    }
}

void ControllerPanel::FitAimSign() {
    engine::Image* sign = maskSign.Get();
    const engine::Camera* camera = engine::Camera::Main();
    if (!sign || !camera) return;
    engine::RectTransform* rect = sign->GetRectTransform();
    const auto* view = GetObject().GetComponent<engine::RectTransform>();
    if (!rect || !view || view->Size().y <= 0.0f) return;  // not laid out yet
    // The view's height spans the camera's vertical field of view; the open centre spans its
    // fixed angle of it.
    const float hollow =
        view->Size().y * std::tan(glm::radians(kAimHollowDegrees * 0.5f)) / std::tan(glm::radians(camera->FieldOfView() * 0.5f));
    // A tick's length is added on both sides, so the ticks end where the open centre begins. In a
    // view 1080 units high, a 60 degree field of view gives a centre of about 19.6 and a sign of
    // 91.6; at 10 degrees they are about 129.3 and 201.3. Zooming in therefore opens the centre
    // while the ticks keep their length.
    rect->SetSizeDelta(glm::vec2(hollow + 2.0f * kAimTickLength));
}

void ControllerPanel::FindControls() {
    m_Controls.clear();
    std::vector<engine::Object*> objects;
    GetObject().GetSelfAndDescendants(objects);
    for (engine::Object* o : objects)
        if (engine::ControlButton* button = o->GetComponent<engine::ControlButton>()) m_Controls.emplace_back(button);
    m_AimTicks.clear();
    if (engine::Image* sign = maskSign.Get()) {
        // The list is reused, so the panel's own objects must go first, or every image of the HUD
        // could be taken for a tick.
        objects.clear();
        sign->GetObject().GetSelfAndDescendants(objects);
        // The sign's own image is left out because SetMarkSignCol gives the ticks an opaque
        // colour, which would make the sign cover the target.
        for (engine::Object* o : objects)
            if (engine::Image* tick = o->GetComponent<engine::Image>(); tick && tick != sign) m_AimTicks.emplace_back(tick);
    }
}

bool ControllerPanel::InFront() const {
    const engine::CanvasGroup* group = canvasGroup.Get();
    // Without a group nothing counts as in front, so ControlAvailable refuses every action.
    if (!group) return false;
    const engine::CanvasGroup::State state = engine::CanvasGroup::StateAt(group->GetObject());
    if (!state.TakesPointer() || !state.interactable) return false;
    // A result or battery panel swallows touches from the moment it opens (its buttons answer once
    // its intro is over), so nothing of the HUD behind it can be touched.
    const UIManager* registry = UIManager::FindInstance();
    // With no UIManager there are no panels to ask about, and the HUD's own group decides alone.
    if (!registry) return true;
    for (const engine::CanvasGroup* panel : {registry->WinPanel ? registry->WinPanel->canvasGroup.Get() : nullptr,
                                             registry->FailPanel ? registry->FailPanel->canvasGroup.Get() : nullptr,
                                             registry->GetBatteryPanel ? registry->GetBatteryPanel->canvasGroup.Get() : nullptr})
        if (panel && panel->IsActiveAndEnabled() && panel->BlocksRaycasts()) return false;
    return true;
}

bool ControllerPanel::ControlAvailable(std::string_view control) const {
    if (!InFront()) return false;
    // Several buttons may carry the same name, and one that can be touched is enough: with the
    // first hidden and the second shown, the answer is true. If the name was found but none can be
    // touched it is false; a name not found gives true, as InFront() has already passed.
    bool known = false;
    for (const auto& ref : m_Controls) {
        const engine::ControlButton* button = ref.Get();
        if (!button || button->ControlName() != control) continue;
        known = true;
        const engine::Object& object = button->GetObject();
        if (object.ActiveInHierarchy() && button->IsInteractable() && engine::CanvasGroup::StateAt(object).TakesPointer()) return true;
    }
    return !known;
}

void ControllerPanel::LateUpdate() {
    if (engine::PointerInput* pointer = engine::PointerInput::Current()) pointer->SetLookAllowed(InFront());
    FitAimSign();
}

void ControllerPanel::OnDisable() {
    // Whatever comes next (a menu, a new yard) says what it wants; nothing stays locked by a HUD
    // that is gone.
    if (engine::PointerInput* pointer = engine::PointerInput::Current()) pointer->SetLookAllowed(true);
}

void ControllerPanel::OnPause() {
    SetActive(false);
    if (GobalPanel* registry = GobalPanel::FindInstance())
        if (SettingPanel* panel = registry->settingPanel.Get()) panel->SetActive(true);
    SendToAndroid::Instance().SendToAndroidWithItemInfo(SendToAndroid::Instance().OptionScene);
}

void ControllerPanel::SetActive(bool isActive) {
    engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    // Only the opacity takes kFadeSeconds. The two flags below change at once, so a HUD that is
    // fading out already refuses touches.
    group->FadeTo(isActive ? 1.0f : 0.0f, kFadeSeconds);
    group->SetBlocksRaycasts(isActive);
    group->SetInteractable(isActive);
    // Back from the settings, where the controls may have been rebound: the hints name them anew.
    if (isActive) SetStyle(m_Style);
}

void ControllerPanel::SetZoomMask(bool isZoom) {
    if (engine::CanvasGroup* mask = zoomMask.Get()) mask->FadeTo(isZoom ? 1.0f : 0.0f, kZoomMaskSeconds);
}

void ControllerPanel::SetZoomBarValue(float value) {
    if (engine::Slider* bar = zoomBar.Get()) bar->SetValue(value);
}

void ControllerPanel::SetPassBtn(bool isShow) { Show(passBtn, isShow); }

void ControllerPanel::SetMarkSignCol(bool isShow) {
    // Red when isShow is true, white otherwise. Only the colour changes here; SetMarkBtn shows and
    // hides the sign.
    const glm::vec4 colour = isShow ? glm::vec4(1, 0, 0, 1) : glm::vec4(1, 1, 1, 1);
    // The sign keeps its own image clear (it would cover the target) and its ticks draw its colour.
    if (engine::Image* sign = maskSign.Get()) sign->SetColor(glm::vec4(glm::vec3(colour), 0.0f));
    for (const auto& ref : m_AimTicks)
        if (engine::Image* tick = ref.Get()) tick->SetColor(colour);
}

void ControllerPanel::SetMarkBtn(bool isShow) {
    Show(maskSign, isShow);
    Show(markBtn, isShow);
}

void ControllerPanel::SetSpeedUpBtn(bool isShow) { Show(speedUpBtn, isShow); }
void ControllerPanel::SetNightVisionBtn(bool isShow) { Show(nightVisionBtn, isShow); }

void ControllerPanel::SetZoomHL(bool isShow) {
    Show(zoomBar, isShow);
    Show(zoomHL, isShow);
}

void ControllerPanel::SetSpeedUpHL(bool isShow) { Show(speedUpHL, isShow); }
void ControllerPanel::SetNightVisionHL(bool isShow) { Show(nightVisionHL, isShow); }

void ControllerPanel::SetPassAnimation(bool isShow) {
    Show(passAnimation, isShow);
    if (!isShow) return;
    // The delayed call needs only the picture, so it holds a handle to that and not to the panel.
    engine::Ref<engine::Object> picture = passAnimation;
    GameData::DelayEvent(kPassFeedbackSeconds, [picture] { Show(picture, false); });
}

void ControllerPanel::SetMarkAnimation(bool isShow) {
    Show(markAnimation, isShow);
    // Hiding stops here and leaves the mark button alone, so Start can clear the picture without
    // bringing back the button it has just hidden.
    if (!isShow) return;
    engine::Ref<ControllerPanel> self = this;
    GameData::DelayEvent(kMarkFeedbackSeconds, [self] {
        if (!self) return;
        // The end of the feedback also brings back the mark button and the aim sign, whatever
        // their state was before. This needs the panel's own members, hence the handle to the
        // panel.
        self->SetMarkBtn(true);
        Show(self->markAnimation, false);
    });
}

void ControllerPanel::SetNightVisionTime(float value, float maxValue) {
    // The number drops its fraction while the bar keeps it: 9.8 of 20 reads "9" with the bar at
    // 0.49.
    if (engine::Text* text = nightVisionTimeText.Get()) text->SetText(std::to_string(static_cast<std::int32_t>(value)));
    // A maximum of zero shows an empty bar and avoids the division.
    if (engine::Image* bar = nightVisionTimeBar.Get()) bar->SetFillAmount(maxValue != 0.0f ? value / maxValue : 0.0f);
}

void ControllerPanel::SetGameTime(float time) {
    if (engine::Text* text = gameTimeText.Get()) text->SetText(uitween::MinutesSeconds(time));
}

void ControllerPanel::SetEvacNight(int nights) {
    // With 14 nights to win, 5 reads "5/14". The count is printed as given, without a clamp to the
    // limit.
    if (engine::Text* text = evacNightText.Get()) text->SetText(fmt::format("{}/{}", nights, GameManager::kNightsToWin));
}

void ControllerPanel::SetFindAbnormal(int found) {
    // This count has no limit to show, so it stands as a plain number.
    if (engine::Text* text = findAbnormalText.Get()) text->SetText(std::to_string(found));
}

void ControllerPanel::SetGuardDamage(int damage) {
    // With a limit of 3, one absorbed mark reads "1/3".
    if (engine::Text* text = guardDamageText.Get()) text->SetText(fmt::format("{}/{}", damage, GameManager::kGuardDamageLimit));
}

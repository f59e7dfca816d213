#include "scenes/YardHud.h"

#include "scenes/UiKit.h"

#include "content/hud/HudTextures.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Image.h"
#include "engine/ui/LookPad.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ControlNames.h"
#include "game/GameData.h"
#include "player/Player.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/SoundCaptions.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

using engine::Object;
using namespace uikit;

namespace {

// ---- Layout and look, in canvas units of the 1920 x 1080 reference ------------------------------
// A night-time security scope: phosphor green on translucent black, thin frames, big touch targets.
constexpr glm::vec2 kButtonSize{250.0f, 120.0f};
constexpr float kMargin = 40.0f;
// The hints that stand in for the buttons with a keyboard, a mouse or a pad: one line each in a
// column at the bottom left, outside the scope's circle and away from the flare pistol the
// lookout holds at the lower right. Each action has its own row, as each button has its own
// place; a highlight frame reaches 7 units round a hint, less than the gap.
constexpr float kHintHeight = 52.0f;
constexpr float kHintGap = 18.0f;

/// An on-screen control holding `control`, on a plate, in both of its looks: a framed button with
/// a big label at `position` from the `anchor` corner, and a one-line hint in row `hintRow` of the
/// column of hints at the bottom left. Registered with the HUD, which shows one look or the other.
engine::ControlButton* ControlKey(engine::Scene& scene, ControllerPanel& hud, Object* parent, const char* name, std::string_view control,
                                  std::string_view phrase, glm::vec2 anchor, glm::vec2 position, int hintRow) {
    const std::string text = GameData::GetLanguage(phrase);
    Object* o = Node(scene, name, parent, anchor, anchor, position, kButtonSize);
    engine::Image* plate = Plate(o, kPlate);
    auto* key = o->AddComponent<engine::ControlButton>();
    key->SetControlName(std::string(control));
    key->SetTargetGraphic(plate);
    Object* buttonFace = Node(scene, "ButtonFace", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kButtonSize);
    buttonFace->GetComponent<engine::RectTransform>()->Stretch();
    Frame(scene, buttonFace, kPhosphorDim);
    Phrase(scene, buttonFace, phrase, 30.0f, kPhosphor);
    engine::Text* hint = Label(scene, o, text, ControllerPanel::kHintFontSize, kPhosphor);
    hint->GetObject().SetName("Hint");
    // Half the hint's padding on either side: the text keeps the rest as slack for rounding.
    hint->GetRectTransform()->SetSizeDelta({-ControllerPanel::kHintPadding, 0.0f});
    hud.controlFaces.push_back({.control = key,
                                .buttonFace = buttonFace,
                                .hintText = hint,
                                .label = text,
                                .labelKey = std::string(phrase),
                                .button = {anchor, anchor, position, kButtonSize},
                                .hint = {{0, 0},
                                         {0, 0},
                                         {kMargin, kMargin + static_cast<float>(hintRow) * (kHintHeight + kHintGap)},
                                         {0, kHintHeight}}});
    return key;
}

/// The aim sign's picture: none of its own (it would cover the target) and four ticks pointing in
/// from its edges, kAimTickLength long; ControllerPanel sizes it so the open centre between them
/// spans a fixed angle of the view.
engine::Image* AimSign(engine::Scene& scene, Object* parent) {
    Object* sign = Node(scene, "AimSign", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, glm::vec2(120.0f));
    engine::Image* image = Plate(sign, glm::vec4(1, 1, 1, 0));
    image->SetRaycastTarget(false);
    constexpr float kLong = ControllerPanel::kAimTickLength;
    constexpr float kThin = ControllerPanel::kAimTickWidth;
    const struct {
        glm::vec2 edge;
        glm::vec2 size;
    } ticks[] = {{{0.5f, 1}, {kThin, kLong}}, {{0.5f, 0}, {kThin, kLong}}, {{0, 0.5f}, {kLong, kThin}}, {{1, 0.5f}, {kLong, kThin}}};
    for (const auto& t : ticks)
        Plate(Node(scene, "AimTick", sign, t.edge, t.edge, {0, 0}, t.size), glm::vec4(1.0f))->SetRaycastTarget(false);
    return image;
}

ControllerPanel* Hud(engine::Scene& scene, Object* canvas) {
    Object* root = Node(scene, "ControllerPanel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    root->GetComponent<engine::RectTransform>()->Stretch();
    auto* group = root->AddComponent<engine::CanvasGroup>();
    auto* hud = root->AddComponent<ControllerPanel>();
    hud->canvasGroup = group;

    // Turning by dragging anywhere on the view; the buttons sit on top of it.
    Object* look = Node(scene, "LookPad", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    look->GetComponent<engine::RectTransform>()->Stretch();
    Plate(look, glm::vec4(0.0f));
    look->AddComponent<engine::LookPad>();

    // The scope: a dark ring around a circular view, faded in while zoomed.
    Object* mask = Node(scene, "ZoomMask", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1080});
    auto* maskGroup = mask->AddComponent<engine::CanvasGroup>();
    maskGroup->SetAlpha(0.0f);
    maskGroup->SetBlocksRaycasts(false);
    engine::Image* ring = Plate(mask, glm::vec4(1.0f));
    ring->SetTexture(content::ScopeMaskTexture());
    ring->SetRaycastTarget(false);
    // Black beyond the circle's square on all four sides, far enough for any window shape: the
    // canvas grows along a window's longer side, up or across (4:3 and 5:4 windows are taller).
    constexpr float kBand = 4000.0f;
    const struct {
        glm::vec2 anchor, pivot, size;
    } bands[] = {{{0, 0.5f}, {1, 0.5f}, {kBand, 1080 + 2 * kBand}},
                 {{1, 0.5f}, {0, 0.5f}, {kBand, 1080 + 2 * kBand}},
                 {{0.5f, 0}, {0.5f, 1}, {1080, kBand}},
                 {{0.5f, 1}, {0.5f, 0}, {1080, kBand}}};
    for (const auto& b : bands) Plate(Node(scene, "MaskBand", mask, b.anchor, b.pivot, {0, 0}, b.size), glm::vec4(0, 0, 0, 1))->SetRaycastTarget(false);
    hud->zoomMask = maskGroup;

    // The aim sign at the centre, red over something markable, open where the target's head is.
    hud->maskSign = AimSign(scene, root);

    // Actions: pass, speed-up above it, zoom and night vision beside them at the bottom right; the
    // mark at the bottom left, for the other thumb. No two controls share a place, so a tap never
    // lands on a button that the frame before showed somewhere else. As hints, from the bottom:
    // speed-up, pass, zoom, night vision, mark, so the hints of each moment of a night (pass and
    // zoom; zoom, night vision and mark) stand together.
    const glm::vec2 column1{-kMargin - kButtonSize.x * 0.5f, 0}, column2{-kMargin * 2 - kButtonSize.x * 1.5f, 0};
    const float row1 = kMargin + kButtonSize.y * 0.5f, row2 = kMargin * 2 + kButtonSize.y * 1.5f;
    hud->passBtn =
        ControlKey(scene, *hud, root, "PassButton", controls::kPass, "HudPass", {1, 0}, {column1.x, row1}, 1);
    hud->speedUpBtn = ControlKey(scene, *hud, root, "SpeedUpButton", controls::kSpeedUp, "HudSpeedUp", {1, 0},
                                 {column1.x, row2}, 0);
    ControlKey(scene, *hud, root, "ZoomButton", controls::kZoom, "HudZoom", {1, 0}, {column2.x, row1}, 2);
    hud->nightVisionBtn = ControlKey(scene, *hud, root, "NightVisionButton", controls::kNightVision,
                                     "HudNightVision", {1, 0}, {column2.x, row2}, 3);
    hud->markBtn = ControlKey(scene, *hud, root, "MarkButton", controls::kMark, "HudMark", {0, 0},
                              {kMargin + kButtonSize.x * 0.5f, row1}, 4);
    // A frame 7 units round the control, in either look.
    auto highlight = [&](const engine::Ref<engine::ControlButton>& key) {
        Object* hl = Node(scene, "Highlight", &key->GetObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kButtonSize);
        engine::RectTransform* rect = hl->GetComponent<engine::RectTransform>();
        rect->Stretch();
        rect->SetSizeDelta(glm::vec2(14.0f));
        Frame(scene, hl, kAlert, 4.0f);
        return hl;
    };
    hud->speedUpHL = highlight(hud->speedUpBtn);
    hud->nightVisionHL = highlight(hud->nightVisionBtn);

    // Zoom bar on the right edge: the field of view, filling from the bottom as the view zooms in
    // (60 degrees empty, 10 full); dragging it up zooms in, past the zoom button's 30 degrees.
    Object* bar = Node(scene, "ZoomBar", root, {1, 0.5f}, {1, 0.5f}, {-kMargin, 80}, {26, 420});
    Plate(bar, kPlate);
    Frame(scene, bar, kPhosphorDim, 2.0f);
    Object* fill = Node(scene, "ZoomFill", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {26, 420});
    fill->GetComponent<engine::RectTransform>()->Stretch();
    engine::Image* fillImage = Plate(fill, kPhosphorDim);
    auto* slider = bar->AddComponent<engine::Slider>();
    slider->SetDirection(engine::SliderDirection::BottomToTop);
    slider->SetRange(Player::kWidestFov, Player::kNarrowestFov);
    slider->SetFillImage(fillImage);
    slider->SetValueWithoutNotify(Player::kWidestFov);
    slider->SetNavigable(false);
    hud->zoomBar = slider;
    Object* zoomHL = Node(scene, "ZoomHighlight", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 434});
    Frame(scene, zoomHL, kPhosphor, 2.0f);
    hud->zoomHL = zoomHL;

    // Battery, top left: label and bar.
    Object* battery = Node(scene, "Battery", root, {0, 1}, {0, 1}, {kMargin, -kMargin}, {360, 90});
    Plate(battery, kPlate);
    Frame(scene, battery, kPhosphorDim, 2.0f);
    Object* batteryTitle = Node(scene, "BatteryTitle", battery, {0, 1}, {0, 1}, {16, -6}, {200, 40});
    Phrase(scene, batteryTitle, "Battery", 26.0f, kPhosphorDim, engine::TextAlignH::Left);
    Object* batteryText = Node(scene, "BatteryText", battery, {1, 1}, {1, 1}, {-16, -6}, {140, 40});
    hud->nightVisionTimeText = Label(scene, batteryText, "200", 30.0f, kPhosphor, engine::TextAlignH::Right);
    Object* batteryBar = Node(scene, "BatteryBar", battery, {0.5f, 0}, {0.5f, 0}, {0, 14}, {328, 20});
    Plate(batteryBar, glm::vec4(0.1f, 0.2f, 0.12f, 0.8f));
    Object* batteryFill = Node(scene, "BatteryFill", batteryBar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {328, 20});
    batteryFill->GetComponent<engine::RectTransform>()->Stretch();
    engine::Image* batteryImage = Plate(batteryFill, kPhosphor);
    batteryImage->SetFill(engine::ImageFill::Horizontal, engine::FillOrigin::Left);
    hud->nightVisionTimeBar = batteryImage;

    // Run clock, top centre.
    Object* clock = Node(scene, "GameTime", root, {0.5f, 1}, {0.5f, 1}, {0, -kMargin}, {240, 72});
    Plate(clock, kPlate);
    Frame(scene, clock, kPhosphorDim, 2.0f);
    hud->gameTimeText = Label(scene, clock, "00:00", 44.0f, kPhosphor);

    // The run's counts under the clock, the same as on the yard's scoreboard: nights of 14, the
    // anomalies found, and the wrong marks the guards have absorbed of 3.
    Object* counts = Node(scene, "Counts", root, {0.5f, 1}, {0.5f, 1}, {0, -kMargin - 72 - 10}, {780, 52});
    Plate(counts, kPlate);
    const struct {
        const char* name;
        const char* phrase;
        const char* start;
        engine::Ref<engine::Text>* field;
        glm::vec4 colour;
    } cells[] = {{"Nights", "HudNights", "0/14", &hud->evacNightText, kPhosphor},
                 {"Found", "HudFound", "0", &hud->findAbnormalText, kPhosphor},
                 {"GuardDamage", "HudGuardDamage", "0/3", &hud->guardDamageText, kPhosphor}};
    for (int i = 0; i < 3; ++i) {
        Object* cell = Node(scene, cells[i].name, counts, {0, 0.5f}, {0, 0.5f}, {static_cast<float>(i) * 260.0f, 0}, {260, 52});
        Object* title = Node(scene, "Title", cell, {0, 0.5f}, {0, 0.5f}, {14, 0}, {170, 52});
        Phrase(scene, title, cells[i].phrase, 24.0f, kPhosphorDim, engine::TextAlignH::Left);
        Object* value = Node(scene, "Value", cell, {1, 0.5f}, {1, 0.5f}, {-14, 0}, {76, 52});
        *cells[i].field = Label(scene, value, cells[i].start, 30.0f, cells[i].colour, engine::TextAlignH::Right);
    }

    // Feedback after a decision, under the clock.
    Object* passed = Node(scene, "PassFeedback", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 240}, {700, 90});
    Phrase(scene, passed, "HudPassed", 54.0f, kPhosphor);
    hud->passAnimation = passed;
    Object* marked = Node(scene, "MarkFeedback", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 240}, {700, 90});
    Phrase(scene, marked, "HudMarked", 54.0f, kAlert);
    hud->markAnimation = marked;

    // Pause, top right.
    Object* pause = Node(scene, "PauseButton", root, {1, 1}, {1, 1}, {-kMargin, -kMargin}, {96, 96});
    engine::Image* pausePlate = Plate(pause, kPlate);
    auto* pauseButton = pause->AddComponent<engine::Button>();
    pauseButton->SetTargetGraphic(pausePlate);
    // The HUD is worked by the actions' own keys (Back pauses), never by a menu's focus: Enter
    // is the pass, not a press of whatever was focused.
    pauseButton->SetNavigable(false);
    Frame(scene, pause, kPhosphorDim, 2.0f);
    for (float x : {-14.0f, 14.0f}) Plate(Node(scene, "PauseBar", pause, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0}, {12, 44}), kPhosphor)->SetRaycastTarget(false);
    hud->pauseBtn = pauseButton;
    return hud;
}

/// The captions of the threats' sounds, over the HUD and under the panels: a stack of lines at the
/// bottom centre, each a plate with an arrow turned towards the sound and its words, then a bigger
/// arrow for each line, at the view's edge or at the sound. Hidden until a cue; nothing of it
/// takes touches.
void Captions(engine::Scene& scene, Object* canvas, const ControllerPanel& hud) {
    constexpr int kLines = 3;  // one for each of the threats' sounds
    Object* root = Node(scene, "SoundCaptions", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    root->GetComponent<engine::RectTransform>()->Stretch();
    root->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
    auto* captions = root->AddComponent<SoundCaptions>();
    captions->scopeMask = hud.zoomMask;
    if (engine::Image* sign = hud.maskSign.Get()) captions->aimSign = sign->GetRectTransform();
    const std::shared_ptr<engine::Texture> picture = content::ArrowTexture();
    auto arrow = [&](Object* o) {
        auto* a = o->AddComponent<SoundCaptions::Arrow>();
        a->SetTexture(picture);
        a->SetColor(kAlert);
        a->SetRaycastTarget(false);
        return a;
    };
    for (int i = 0; i < kLines; ++i) {
        Object* line = Node(scene, "CaptionLine", root, {0.5f, 0}, {0.5f, 0}, {0, SoundCaptions::kStackBottom},
                            {SoundCaptions::kMaxLineWidth, SoundCaptions::kLineHeight});
        line->AddComponent<engine::CanvasGroup>();
        Plate(line, kPlate)->SetRaycastTarget(false);
        Frame(scene, line, kPhosphorDim, 2.0f);
        Object* icon =
            Node(scene, "Icon", line, {0, 0.5f}, {0, 0.5f}, {SoundCaptions::kLinePadding, 0}, glm::vec2(SoundCaptions::kIconSize));
        Object* words = Node(scene, "Words", line, {0, 0.5f}, {0, 0.5f}, {SoundCaptions::kTextLeft, 0},
                             {SoundCaptions::kMaxLineWidth, SoundCaptions::kLineHeight});
        captions->lines.push_back({.line = line,
                                   .text = Label(scene, words, "", SoundCaptions::kFontSize, kPhosphor, engine::TextAlignH::Left),
                                   .icon = arrow(icon)});
        line->SetActive(false);
    }
    // After every line, so an arrow at a sound low in the view is drawn over them.
    for (SoundCaptions::LineParts& parts : captions->lines) {
        Object* pointer = Node(scene, "CaptionArrow", root, {0, 0}, {0.5f, 0.5f}, {0, 0}, glm::vec2(SoundCaptions::kArrowSize));
        pointer->AddComponent<engine::CanvasGroup>();
        parts.pointer = arrow(pointer);
        pointer->SetActive(false);
    }
}

/// A centred result panel: emblem, title bar with its ornaments, and the two buttons.
template <typename Panel>
Panel* ResultPanelAt(engine::Scene& scene, Object* canvas, const char* name, std::string_view title, glm::vec4 accent,
                     std::shared_ptr<engine::Texture> emblem) {
    auto [root, group] = Overlay(scene, canvas, name, 0.55f);
    Object* card = Card(scene, root, "Card", {980, 640}, accent);
    auto* panel = root->AddComponent<Panel>();
    panel->canvasGroup = group;
    Object* icon = Node(scene, "Icon", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 230}, {120, 120});
    engine::Image* iconImage = Plate(icon, accent);
    iconImage->SetTexture(emblem);
    iconImage->SetRaycastTarget(false);
    panel->icon = iconImage;
    Object* titleBar = Node(scene, "Title", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {860, 96});
    Plate(titleBar, glm::vec4(accent.r * 0.25f, accent.g * 0.25f, accent.b * 0.25f, 0.95f));
    Phrase(scene, titleBar, title, 52.0f, accent);
    panel->titleRect = titleBar->GetComponent<engine::RectTransform>();
    for (float side : {-1.0f, 1.0f}) {
        Object* ornament = Node(scene, side > 0 ? "Right" : "Left", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 8});
        Plate(ornament, accent);
        (side > 0 ? panel->right : panel->left) = ornament->GetComponent<engine::RectTransform>();
    }
    // Hung from their top edge, so the intro's rise leaves them near the card's bottom.
    const glm::vec2 buttonSize{380, 96};
    panel->menuBtn = PlateButton(scene, card, "MenuButton", "Home", {0.5f, 0}, {0.5f, 1}, {0, 0}, buttonSize, 38.0f);
    panel->restartBtn = PlateButton(scene, card, "RestartButton", "Restart", {0.5f, 0}, {0.5f, 1}, {0, 0}, buttonSize, 38.0f);
    // A build without the menu scene (a test's) has nowhere for this button to go.
    if (!scene.GetEngine().Scenes().IsRegistered("MainMenu")) panel->menuBtn->GetObject().SetActive(false);
    return panel;
}

/// Four corner brackets round `parent`'s rect, `length` along each side.
void Brackets(engine::Scene& scene, Object* parent, glm::vec4 colour, float length, float thickness) {
    for (const glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)})
        for (const glm::vec2 size : {glm::vec2(length, thickness), glm::vec2(thickness, length)})
            Plate(Node(scene, "Bracket", parent, corner, corner, {0, 0}, size), colour)->SetRaycastTarget(false);
}

/// The fail panel's still: a picture between the ornaments and the buttons of the card (grown to
/// hold it while it is shown), a mark over the anomaly and a caption under it, and the hidden
/// camera that takes it. Hidden until a failure has an anomaly to show.
void FailStill(engine::Scene& scene, FailPanel& panel) {
    Object* card = panel.titleRect->GetObject().Parent();
    panel.card = card->GetComponent<engine::RectTransform>();
    // In the card grown by FailPanel::kStillCardGrowth: the ornaments settle 180 units above its
    // middle and the buttons' tops 325 below it; the picture and its caption fit between them.
    constexpr glm::vec2 kPicture{704, 396};
    Object* still = Node(scene, "Still", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -38}, kPicture);
    engine::Image* picture = Plate(still, glm::vec4(1.0f));
    picture->SetRaycastTarget(false);
    // Made now, at its size, so the warm-up after the scene loads draws the picture's kind of
    // texture and showing it compiles nothing.
    picture->SetTexture(std::make_shared<engine::Texture>(FailPanel::kStillPixels.x, FailPanel::kStillPixels.y,
                                                          engine::Texture::Format::RGBA8));
    Frame(scene, still, kPhosphorDim, 2.0f);
    Object* mark = Node(scene, "Mark", still, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
    Brackets(scene, mark, kAlert, 22.0f, 5.0f);
    Object* caption = Node(scene, "Caption", still, {0.5f, 0}, {0.5f, 1}, {0, -6}, {kPicture.x, 52});
    panel.stillCaption = Label(scene, caption, "", 34.0f, kAlert);
    panel.stillRoot = still;
    panel.stillImage = picture;
    panel.stillMark = mark->GetComponent<engine::RectTransform>();
    Object* eye = scene.CreateObject("FailStillCamera");
    panel.stillCamera = eye->AddComponent<engine::Camera>();
    eye->SetActive(false);
    still->SetActive(false);
}

GetBatteryPanel* BatteryPanel(engine::Scene& scene, Object* canvas) {
    auto [root, group] = Overlay(scene, canvas, "GetBatteryPanel", 0.45f);
    auto* panel = root->AddComponent<GetBatteryPanel>();
    panel->canvasGroup = group;
    Object* body = Card(scene, root, "Dialog", {760, 420}, kPhosphor);
    body->GetTransform().SetLocalScale(glm::vec3(0.0f));
    Object* title = Node(scene, "Question", body, {0.5f, 1}, {0.5f, 1}, {0, -40}, {700, 120});
    Phrase(scene, title, "GetBattery", 46.0f, kPhosphor);
    const glm::vec2 buttonSize{300, 96};
    panel->adBtn = PlateButton(scene, body, "RechargeButton", "Recharge", {0.5f, 0}, {0.5f, 0}, {-170, 50}, buttonSize, 36.0f);
    panel->closeBtn = PlateButton(scene, body, "CloseButton", "Close", {0.5f, 0}, {0.5f, 0}, {170, 50}, buttonSize, 36.0f);
    panel->bg = body;
    return panel;
}

}  // namespace

void BuildYardHud(engine::Scene& scene, UIManager& registry) {
    Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    registry.ControllerPanel = Hud(scene, canvas);
    Captions(scene, canvas, *registry.ControllerPanel);
    registry.WinPanel = ResultPanelAt<WinPanel>(scene, canvas, "WinPanel", "Win", kPhosphor, content::EmblemTexture(true));
    auto* win = registry.WinPanel.Get();
    // The run time sits between the two ornaments once they have swept in.
    Object* time = Node(scene, "Time", win->titleRect->GetObject().Parent(), {0.5f, 0.5f}, {0.5f, 0.5f},
                        {0, -4}, {140, 80});
    win->timeTxt = Label(scene, time, "00:00", 44.0f, kPhosphor);
    // The run's seed, small under the time, to play the run again with --seed.
    Object* seed = Node(scene, "Seed", win->titleRect->GetObject().Parent(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -64}, {900, 44});
    win->seedTxt = Label(scene, seed, "", 30.0f, kPhosphorDim);
    registry.FailPanel = ResultPanelAt<FailPanel>(scene, canvas, "FailPanel", "Fail", kAlert, content::EmblemTexture(false));
    FailStill(scene, *registry.FailPanel);
    registry.GetBatteryPanel = BatteryPanel(scene, canvas);
}

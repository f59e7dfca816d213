/*
 * Builds the settings dialog once as a tree of UI objects and hands the live parts to a
 * SettingPanel by filling its fields and lists. Builder makes the rows: a slider row returns its
 * slider for the caller to store, while a choice row appends its button to panel.choices together
 * with a getter and a setter. Those closures carry values to and from GameData, Localization and
 * the RenderSystem when they are called, not while the dialog is built. The three pages are made
 * first, along with their tabs, because the rows are then added to them by index.
 */
#include "scenes/SettingsUi.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/i18n/Localization.h"
#include "engine/input/InputBindings.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "scenes/YardScene.h"
#include "scenes/UiKit.h"
#include "ui/GobalPanel.h"
#include "ui/SettingPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using engine::Object;
using namespace uikit;

namespace {

// ---- Layout, in canvas units of the dialog before its 0.8 scale ----------------------------------
// Shown at 0.8, the dialog is 1360 x 880 units: inside the 1920 x 1080 reference, which every
// window shape contains, with room for the bottom row. Rows are 88 units: a 44-unit label reads at
// 14 px in an 800 x 600 window.
constexpr glm::vec2 kDialog{1700, 1100};
// The tops are negative because they are measured down from the dialog's upper edge. The stack has
// to fit in 1100: tabs end at -248, the page runs from -280 to -920, and the bottom buttons begin
// at -956. Changing one of these heights means checking the gaps below it.
constexpr float kTitleTop = -30.0f;
constexpr float kTabsTop = -160.0f;
constexpr glm::vec2 kTab{440, 88};
constexpr float kTabGap = 30.0f;
constexpr float kPageTop = -280.0f;
constexpr glm::vec2 kPage{1560, 640};
// The General page holds seven rows, 7 x 88 = 616 of the page's 640 units, so an eighth would run
// past its end.
constexpr float kRowHeight = 88.0f;
constexpr float kLabelWidth = 760.0f;
constexpr glm::vec2 kControl{640, 72};
constexpr float kValueWidth = 190.0f;
constexpr float kRowFont = 42.0f;
/// An action's controls in a line ("Left Shift, Right Shift, F, Pad X"): the action's name needs
/// less room than a setting's.
constexpr glm::vec2 kBindingControl{1020, 72};
constexpr glm::vec2 kBottomButton{460, 104};
/// The look sensitivity's range: a quarter of the base turn to three times it.
constexpr float kMinSensitivity = 0.25f;
constexpr float kMaxSensitivity = 3.0f;
/// The panel draws over every scene's canvas.
constexpr int kCanvasOrder = 100;

// Holds references to the scene and the panel, so it must not outlive either; it is meant as a
// local of the building function.
struct Builder {
    engine::Scene& scene;
    SettingPanel& panel;

    /// A row of a page: its label at the left, and the place for its control at the right.
    Object* Row(Object* page, int index, std::string_view phrase) {
        // Rows hang from the page's top edge and move down with the index: row 3 starts 264 units
        // below it. Two rows with the same index would overlap.
        Object* row = Node(scene, "Row", page, {0.5f, 1}, {0.5f, 1}, {0, -kRowHeight * static_cast<float>(index)}, {kPage.x, kRowHeight});
        Object* label = Node(scene, "Label", row, {0, 0.5f}, {0, 0.5f}, {0, 0}, {kLabelWidth, kRowHeight});
        Phrase(scene, label, phrase, kRowFont, kPhosphor, engine::TextAlignH::Left);
        return row;
    }

    // Anchored and pivoted at the row's right edge, so a wider size grows to the left, towards the
    // label.
    Object* ControlPlace(Object* row, glm::vec2 size = kControl) { return Node(scene, "Control", row, {1, 0.5f}, {1, 0.5f}, {0, 0}, size); }

    /// A slider over the control's place less a value label at its right.
    engine::Slider* SliderRow(Object* page, int index, std::string_view phrase, float min, float max, float value,
                              engine::Ref<engine::Text>* valueText) {
        Object* place = ControlPlace(Row(page, index, phrase));
        // The bar gets what the value label leaves, less a gap of 20: 640 - 190 - 20 = 430 units.
        Object* bar = Node(scene, "Slider", place, {0, 0.5f}, {0, 0.5f}, {0, 0}, {kControl.x - kValueWidth - 20.0f, 40});
        Plate(bar, kPlate);
        Frame(scene, bar, kPhosphorDim, 2.0f);
        Object* fill = Node(scene, "Fill", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // The fill is placed without a size because stretching makes it follow the bar's rect.
        fill->GetComponent<engine::RectTransform>()->Stretch();
        engine::Image* fillImage = Plate(fill, kPhosphorDim);
        // The fill lies over the bar, so it must let touches through to the bar, which carries the
        // slider.
        fillImage->SetRaycastTarget(false);
        auto* slider = bar->AddComponent<engine::Slider>();
        slider->SetFillImage(fillImage);
        slider->SetRange(min, max);
        // Giving the bar its starting position is not a change of the setting, hence no
        // notification. Anything that mirrors the value has to read it once itself, as ShowPercent
        // and ShowFactor do.
        slider->SetValueWithoutNotify(value);
        slider->SetTargetGraphic(bar->GetComponent<engine::Image>());
        FocusFrame(scene, *slider);
        Object* shown = Node(scene, "Value", place, {1, 0.5f}, {1, 0.5f}, {0, 0}, {kValueWidth, kControl.y});
        engine::Text* text = Label(scene, shown, "", kRowFont, kPhosphor, engine::TextAlignH::Right);
        // A caller that passes null still gets the value label in the row, just no reference to
        // it.
        if (valueText) *valueText = text;
        return slider;
    }

    /// A button that steps through `values` (phrase keys).
    void ChoiceRow(Object* page, int index, std::string_view phrase, std::vector<std::string> values, std::function<int()> get,
                   std::function<void(int)> set) {
        // The order of `values` is a contract with the closures: `get` returns an index into it
        // and `set` takes one. Reordering the keys without changing both closures would make the
        // button show one choice and store another.
        Object* place = ControlPlace(Row(page, index, phrase));
        engine::Button* button = PlateButton(scene, place, "Choice", "", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kControl, kRowFont);
        button->GetObject().GetComponent<engine::RectTransform>()->Stretch();
        // The label is the only Text under the button, since its frames are made of images alone,
        // so this search finds the right one.
        engine::Text* value = button->GetObject().GetComponentInChildren<engine::Text>();
        panel.choices.push_back({.button = button, .value = value, .valueKeys = std::move(values), .get = std::move(get), .set = std::move(set)});
    }
};

/// The volumes show as percentages, the sensitivity as a factor.
void ShowPercent(engine::Slider* slider, engine::Text* text) {
    // The handler lives on the slider and may be called long after this function returns, so it
    // keeps a Ref and tests it before each use. Rounding gives the nearest percentage: 0.456 shows
    // as 46%, where a plain cast would give 45%.
    auto show = [text = engine::Ref<engine::Text>(text)](float v) {
        if (text) text->SetText(std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%");
    };
    // The slider got its value without a notification, so the first text has to be written by
    // hand.
    show(slider->Value());
    slider->AddValueChangedHandler(show);
}

void ShowFactor(engine::Slider* slider, engine::Text* text) {
    auto show = [text = engine::Ref<engine::Text>(text)](float v) {
        if (!text) return;
        // The longest text in the slider's range, such as "3.00x", needs 6 bytes with its
        // terminator; snprintf would cut a longer one short instead of overrunning the buffer.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.2fx", static_cast<double>(v));
        text->SetText(buffer);
    };
    show(slider->Value());
    slider->AddValueChangedHandler(show);
}

// Off is index 0 and On is index 1, which the switches rely on: their getters return 0 or 1 and
// their setters test for nonzero.
const std::vector<std::string> kOffOn = {"Off", "On"};

}  // namespace

void EnsureSettingsPanel(engine::Scene& scene) {
    // Makes repeated calls harmless: the first one builds the panel and later ones leave it as it
    // is.
    if (GobalPanel::FindInstance()) return;
    Object* root = scene.CreateObject("GobalPanel");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->SetSortOrder(kCanvasOrder);
    auto* registry = root->AddComponent<GobalPanel>();

    auto [overlay, group] = Overlay(scene, root, "SettingPanel", 0.5f);
    auto* panel = overlay->AddComponent<SettingPanel>();
    panel->canvasGroup = group;
    registry->settingPanel = panel;
    Object* body = Card(scene, overlay, "Dialog", kDialog, kPhosphor);
    // The body starts at scale zero, so the dialog has no visible size until its scale is raised,
    // even if the overlay is shown.
    body->GetTransform().SetLocalScale(glm::vec3(0.0f));
    panel->bg = body;
    Builder b{scene, *panel};

    Object* title = Node(scene, "Title", body, {0.5f, 1}, {0.5f, 1}, {0, kTitleTop}, {1000, 120});
    // A plain label, looked up once in the language of the moment. It has no LocalizedText, unlike
    // the tabs, so later wording is written through panel->title.
    panel->title = Label(scene, title, GameData::GetLanguage("Setting"), 68.0f, kPhosphor);
    panel->closeBtn = PlateButton(scene, body, "CloseButton", "", {1, 1}, {1, 1}, {-30, -30}, {110, 110}, 56.0f);
    panel->closeBtn->GetObject().GetComponentInChildren<engine::Text>()->SetText("X");

    // Tabs, each showing its page.
    const char* tabs[] = {"TabGeneral", "TabDisplay", "TabControls"};
    std::vector<Object*> pageObjects;
    for (int i = 0; i < 3; ++i) {
        // Counting from the middle tab centres the three: x is -470, 0 and 470.
        const float x = (static_cast<float>(i) - 1.0f) * (kTab.x + kTabGap);
        engine::Button* tab = PlateButton(scene, body, "Tab", tabs[i], {0.5f, 1}, {0.5f, 1}, {x, kTabsTop}, kTab, 40.0f);
        Object* mark = Node(scene, "TabMark", &tab->GetObject(), {0.5f, 0}, {0.5f, 0}, {0, 6}, {kTab.x - 40, 6});
        // The mark sits on the tab itself, so it must not catch the touches meant for the tab.
        Plate(mark, kPhosphor)->SetRaycastTarget(false);
        // Each page is placed on the same spot as the others, so they overlap unless just one is
        // active at a time.
        Object* page = Node(scene, "Page", body, {0.5f, 1}, {0.5f, 1}, {0, kPageTop}, kPage);
        pageObjects.push_back(page);
        panel->pages.push_back({.tab = tab, .page = page, .mark = mark});
    }

    // General: sound, look, language, captions, colours.
    Object* general = pageObjects[0];
    // One reference serves three rows in turn. SliderRow overwrites it, so each Show call has to
    // come before the next row is made.
    engine::Ref<engine::Text> shown;
    // The last 1.0 is just a starting position; the stored volume is not read here.
    panel->soundBar = b.SliderRow(general, 0, "SFX", 0.0f, 1.0f, 1.0f, &shown);
    ShowPercent(panel->soundBar.Get(), shown.Get());
    panel->bgmBar = b.SliderRow(general, 1, "BGM", 0.0f, 1.0f, 1.0f, &shown);
    ShowPercent(panel->bgmBar.Get(), shown.Get());
    panel->sensitivityBar = b.SliderRow(general, 2, "Sensitivity", kMinSensitivity, kMaxSensitivity, 1.0f, &shown);
    ShowFactor(panel->sensitivityBar.Get(), shown.Get());
    b.ChoiceRow(general, 3, "InvertLook", kOffOn, [] { return GameData::InvertLook() ? 1 : 0; }, [](int v) { GameData::SetInvertLook(v != 0); });
    // The order of the keys matches the closures: 1 is Chinese, and a current language other than
    // Chinese shows as English.
    b.ChoiceRow(
        general, 4, "Language", {"LanguageEnglish", "LanguageChinese"},
        [] { return engine::Localization::CurrentLanguage() == engine::Localization::kChinese ? 1 : 0; },
        [](int v) { engine::Localization::SetCurrentLanguage(v == 1 ? engine::Localization::kChinese : engine::Localization::kEnglish); });
    b.ChoiceRow(general, 5, "Captions", kOffOn, [] { return GameData::Captions() ? 1 : 0; }, [](int v) { GameData::SetCaptions(v != 0); });
    b.ChoiceRow(general, 6, "ColourBlindPalette", kOffOn, [] { return GameData::ColourBlindPalette() ? 1 : 0; },
                [](int v) {
                    // Stored before the coats are fetched, because HardModeCoats is not told which
                    // palette to use.
                    GameData::SetColourBlindPalette(v != 0);
                    // A run on: the crowd is dressed in it from the next night on.
                    if (GameManager* manager = GameManager::FindInstance()) manager->hardCol = HardModeCoats();
                });

    // Display.
    Object* display = pageObjects[1];
    b.ChoiceRow(
        display, 0, "Fullscreen", kOffOn,
        [] {
            // With a renderer that has a GPU, the answer is the window's actual state; otherwise
            // it is the saved setting. The null test has to come first, as there may be no current
            // renderer.
            const engine::RenderSystem* render = engine::RenderSystem::Current();
            return (render && render->HasGpu() ? render->IsFullscreen() : GameData::Fullscreen()) ? 1 : 0;
        },
        [](int v) { GameData::SetFullscreen(v != 0); });
    // The value label goes into the panel instead of `shown`, and no handler that writes it is
    // attached here.
    panel->renderScaleBar = b.SliderRow(display, 1, "RenderScale", GameData::kMinRenderScale, 1.0f, 1.0f, &panel->renderScaleText);
    b.ChoiceRow(display, 2, "Vsync", kOffOn, [] { return GameData::Vsync() ? 1 : 0; }, [](int v) { GameData::SetVsync(v != 0); });
    b.ChoiceRow(
        display, 3, "Quality", {"QualityLow", "QualityMedium", "QualityHigh"},
        [] {
            const engine::RenderSystem* render = engine::RenderSystem::Current();
            return render ? render->QualityLevel() : std::max(GameData::Quality(), 1);
        },
        [](int v) { GameData::SetQuality(v); });
    b.ChoiceRow(display, 4, "PauseOnFocusLoss", kOffOn, [] { return GameData::PauseOnFocusLoss() ? 1 : 0; },
                [](int v) { GameData::SetPauseOnFocusLoss(v != 0); });

    // Controls: one row per action; its button listens for the new control.
    Object* controlsPage = pageObjects[2];
    // Counts the rows as they are made, so the reset button below lands under the last one however
    // many actions there are. With five it would sit at -448.
    int row = 0;
    for (std::string_view action : engine::InputBindings::kActions) {
        // Each action needs a phrase whose key is "Action" plus its name. The control covers the
        // right 1020 of the row's 1560 units, so the action's name has 540 to itself, less than
        // the label's own width.
        Object* place = b.ControlPlace(b.Row(controlsPage, row++, "Action" + std::string(action)), kBindingControl);
        engine::Button* button = PlateButton(scene, place, "Rebind", "", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kBindingControl, 34.0f);
        button->GetObject().GetComponent<engine::RectTransform>()->Stretch();
        panel->bindingRows.push_back(
            {.action = std::string(action), .button = button, .bound = button->GetObject().GetComponentInChildren<engine::Text>()});
    }
    panel->resetBindingsBtn =
        PlateButton(scene, controlsPage, "ResetControls", "ResetControls", {1, 1}, {1, 1}, {0, -kRowHeight * static_cast<float>(row) - 8.0f},
                    kControl, 36.0f);

    // In a run: back to the menu, or on with the night.
    Object* bottom = Node(scene, "Bottom", body, {0.5f, 0}, {0.5f, 0}, {0, 40}, {kPage.x, kBottomButton.y});
    // Offsets of 280 with buttons 460 wide leave a gap of 100 between the two, centred on the
    // dialog.
    panel->menuBtn = PlateButton(scene, bottom, "MenuButton", "Home", {0.5f, 0.5f}, {0.5f, 0.5f}, {-280, 0}, kBottomButton, 44.0f);
    panel->continueBtn = PlateButton(scene, bottom, "ContinueButton", "Continue", {0.5f, 0.5f}, {0.5f, 0.5f}, {280, 0}, kBottomButton, 44.0f);
    panel->bottom = bottom;
    // Inactive from the start; panel->bottom is kept so that both buttons can be switched on
    // together.
    bottom->SetActive(false);
}

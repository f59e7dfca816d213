#include "scenes/MenuScene.h"

#include "content/hud/MenuBackdrop.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/AudioRig.h"
#include "scenes/PromoUi.h"
#include "scenes/SettingsUi.h"
#include "scenes/UiKit.h"
#include "ui/ClickWebtoButtonNew.h"
#include "ui/MainMenuPanel.h"
#include "ui/RecordsPanel.h"

using engine::Object;
using namespace uikit;

namespace {

// ---- Layout, in canvas units of the 1920 x 1080 reference ---------------------------------------
/// The picture covers every window shape from 5:4 to 2.67:1 (the canvas grows along the longer side).
constexpr glm::vec2 kBackdrop{2880, 1620};
constexpr float kTitleY = -150.0f;
constexpr float kTitleFont = 124.0f;
/// Three cards: the two modes and the daily run.
constexpr glm::vec2 kModeCard{540, 300};
constexpr float kModeGap = 60.0f;
/// The daily run's day and seed, under its card.
constexpr float kDailyInfoY = kModeCard.y * 0.5f + 40.0f;
constexpr float kModeY = -10.0f;
constexpr glm::vec2 kMenuButton{440, 100};
constexpr float kMenuRowY = 150.0f;
constexpr float kMenuRowGap = 60.0f;

// The records page: a dialog inside the 1920 x 1080 reference that every window shape contains.
// Its smallest text, 32 units, reads at 13 px in an 800 x 600 window.
constexpr glm::vec2 kRecordsDialog{1760, 1000};
constexpr glm::vec2 kRecordsTab{440, 84};
constexpr float kRecordsTabsTop = -150.0f;
constexpr float kRecordsPageTop = -260.0f;
constexpr glm::vec2 kRecordsPage{1640, 700};
constexpr float kColumnGap = 40.0f;
constexpr float kColumnWidth = (kRecordsPage.x - kColumnGap) * 0.5f;
constexpr int kStatRowsPerColumn = 7;
constexpr float kStatRowHeight = 84.0f;
constexpr float kStatFont = 40.0f;
constexpr int kKindRowsPerColumn = 10;
constexpr float kKindRowHeight = 60.0f;
constexpr float kKindFont = 34.0f;
constexpr float kKindCountWidth = 130.0f;
constexpr float kKindDateWidth = 210.0f;
constexpr glm::vec2 kPageButton{140, 84};

/// A mode's card: the button with its name and what it asks of the player, its best time below.
engine::Button* ModeCard(engine::Scene& scene, Object* parent, const char* name, const char* mode, const char* hint, float x,
                         engine::Ref<engine::Text>& best) {
    engine::Button* button = PlateButton(scene, parent, name, "", {0.5f, 0.5f}, {0.5f, 0.5f}, {x, kModeY}, kModeCard, 72.0f);
    Object& card = button->GetObject();
    // The plate button's own label is the mode's name, high on the card.
    engine::Text* label = card.GetComponentInChildren<engine::Text>();
    label->GetObject().GetComponent<engine::RectTransform>()->Place({0.5f, 1}, {0.5f, 1}, {0, -28}, {kModeCard.x - 40, 96});
    label->GetObject().GetComponent<engine::LocalizedText>()->SetKey(mode);
    Object* hintRow = Node(scene, "Hint", &card, {0.5f, 1}, {0.5f, 1}, {0, -128}, {kModeCard.x - 60, 70});
    engine::Text* hintText = Phrase(scene, hintRow, hint, 30.0f, kPhosphorDim);
    hintText->SetWrap(true);
    Object* bestRow = Node(scene, "Best", &card, {0.5f, 0}, {0.5f, 0}, {0, 24}, {kModeCard.x - 60, 60});
    Object* bestTitle = Node(scene, "Title", bestRow, {0, 0.5f}, {0, 0.5f}, {0, 0}, {280, 60});
    Phrase(scene, bestTitle, "BestTime", 36.0f, kPhosphorDim, engine::TextAlignH::Left);
    Object* bestValue = Node(scene, "Value", bestRow, {1, 0.5f}, {1, 0.5f}, {0, 0}, {190, 60});
    best = Label(scene, bestValue, "--", 44.0f, kPhosphor, engine::TextAlignH::Right);
    return button;
}

/// The records page over the menu: statistics and compendium, each behind its tab.
RecordsPanel* BuildRecords(engine::Scene& scene, Object* canvas) {
    auto [overlay, group] = Overlay(scene, canvas, "RecordsPanel", 0.6f);
    auto* panel = overlay->AddComponent<RecordsPanel>();
    panel->canvasGroup = group;
    Object* body = Card(scene, overlay, "Dialog", kRecordsDialog, kPhosphor);
    Object* title = Node(scene, "Title", body, {0.5f, 1}, {0.5f, 1}, {0, -30}, {1000, 110});
    Phrase(scene, title, "Records", 64.0f, kPhosphor);
    panel->closeBtn = PlateButton(scene, body, "CloseButton", "", {1, 1}, {1, 1}, {-30, -30}, {100, 100}, 52.0f);
    panel->closeBtn->GetObject().GetComponentInChildren<engine::Text>()->SetText("X");

    const char* tabs[] = {"RecordsStatistics", "RecordsCompendium"};
    for (int i = 0; i < 2; ++i) {
        const float x = (static_cast<float>(i) - 0.5f) * (kRecordsTab.x + kColumnGap);
        engine::Button* tab = PlateButton(scene, body, "Tab", tabs[i], {0.5f, 1}, {0.5f, 1}, {x, kRecordsTabsTop}, kRecordsTab, 40.0f);
        Object* mark = Node(scene, "TabMark", &tab->GetObject(), {0.5f, 0}, {0.5f, 0}, {0, 6}, {kRecordsTab.x - 40, 6});
        Plate(mark, kPhosphor)->SetRaycastTarget(false);
        Object* page = Node(scene, "Page", body, {0.5f, 1}, {0.5f, 1}, {0, kRecordsPageTop}, kRecordsPage);
        panel->pages.push_back({.tab = tab, .page = page, .mark = mark});
    }
    const auto column = [](int index) { return (static_cast<float>(index) - 0.5f) * (kColumnWidth + kColumnGap); };

    // Statistics: label at the left of each row, value at its right, down one column then the next.
    Object* stats = panel->pages[0].page.Get();
    for (std::size_t i = 0; i < RecordsPanel::kStatPhrases.size(); ++i) {
        const int c = static_cast<int>(i) / kStatRowsPerColumn;
        const int r = static_cast<int>(i) % kStatRowsPerColumn;
        Object* row = Node(scene, "Stat", stats, {0.5f, 1}, {0.5f, 1}, {column(c), -kStatRowHeight * static_cast<float>(r)},
                           {kColumnWidth, kStatRowHeight});
        Object* label = Node(scene, "Label", row, {0, 0.5f}, {0, 0.5f}, {0, 0}, {kColumnWidth - 240, kStatRowHeight});
        Phrase(scene, label, RecordsPanel::kStatPhrases[i], kStatFont, kPhosphorDim, engine::TextAlignH::Left);
        Object* value = Node(scene, "Value", row, {1, 0.5f}, {1, 0.5f}, {0, 0}, {230, kStatRowHeight});
        panel->statValues.push_back(Label(scene, value, "0", kStatFont, kPhosphor, engine::TextAlignH::Right));
    }

    // Compendium: a page of kinds in two columns, and the buttons that turn the pages.
    Object* kinds = panel->pages[1].page.Get();
    const float nameWidth = kColumnWidth - kKindCountWidth - kKindDateWidth;
    for (int i = 0; i < 2 * kKindRowsPerColumn; ++i) {
        const int c = i / kKindRowsPerColumn;
        const int r = i % kKindRowsPerColumn;
        Object* row = Node(scene, "Kind", kinds, {0.5f, 1}, {0.5f, 1}, {column(c), -kKindRowHeight * static_cast<float>(r)},
                           {kColumnWidth, kKindRowHeight});
        Object* name = Node(scene, "Name", row, {0, 0.5f}, {0, 0.5f}, {0, 0}, {nameWidth, kKindRowHeight});
        Object* count = Node(scene, "Count", row, {0, 0.5f}, {0, 0.5f}, {nameWidth, 0}, {kKindCountWidth, kKindRowHeight});
        Object* date = Node(scene, "Date", row, {1, 0.5f}, {1, 0.5f}, {0, 0}, {kKindDateWidth, kKindRowHeight});
        panel->kindRows.push_back({.row = row,
                                   .name = Label(scene, name, "", kKindFont, kPhosphor, engine::TextAlignH::Left),
                                   .count = Label(scene, count, "", kKindFont, kPhosphor, engine::TextAlignH::Right),
                                   .date = Label(scene, date, "", 32.0f, kPhosphorDim, engine::TextAlignH::Right)});
    }
    const float navY = -(kRecordsPage.y - kPageButton.y * 0.5f);
    panel->prevBtn = PlateButton(scene, kinds, "PreviousPage", "", {0.5f, 1}, {0.5f, 0.5f}, {-200, navY}, kPageButton, 48.0f);
    panel->prevBtn->GetObject().GetComponentInChildren<engine::Text>()->SetText("<");
    panel->nextBtn = PlateButton(scene, kinds, "NextPage", "", {0.5f, 1}, {0.5f, 0.5f}, {200, navY}, kPageButton, 48.0f);
    panel->nextBtn->GetObject().GetComponentInChildren<engine::Text>()->SetText(">");
    Object* pageNumber = Node(scene, "PageNumber", kinds, {0.5f, 1}, {0.5f, 0.5f}, {0, navY}, {200, kPageButton.y});
    panel->pageLabel = Label(scene, pageNumber, "1/2", 40.0f, kPhosphor);
    return panel;
}

}  // namespace

void BuildMainMenuScene(engine::Scene& scene) {
    BuildAudioManager(scene);
    BuildNightAmbience(scene);
    EnsureSettingsPanel(scene);

    Object* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();

    Object* backdrop = Node(scene, "Backdrop", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kBackdrop);
    engine::Image* picture = Plate(backdrop, glm::vec4(1.0f));
    picture->SetTexture(content::MenuBackdropTexture());
    picture->SetRaycastTarget(false);

    Object* root = Node(scene, "MainMenuPanel", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1920, 1080});
    root->GetComponent<engine::RectTransform>()->Stretch();
    auto* group = root->AddComponent<engine::CanvasGroup>();
    auto* menu = root->AddComponent<MainMenuPanel>();
    menu->canvasGroup = group;

    Object* title = Node(scene, "Title", root, {0.5f, 1}, {0.5f, 1}, {0, kTitleY}, {1600, 150});
    Phrase(scene, title, "GameTitle", kTitleFont, kPhosphor);
    Object* tagline = Node(scene, "Tagline", root, {0.5f, 1}, {0.5f, 1}, {0, kTitleY - 150}, {1600, 60});
    Phrase(scene, tagline, "GameTagline", 38.0f, kPhosphorDim);

    const float offset = kModeCard.x + kModeGap;
    menu->startBtn = ModeCard(scene, root, "StartButton", "Normal", "NormalHint", -offset, menu->normalBest);
    menu->hardCordeBtn = ModeCard(scene, root, "HardCordeButton", "HardCorde", "HardHint", 0.0f, menu->hardBest);
    menu->dailyBtn = ModeCard(scene, root, "DailyButton", "Daily", "DailyHint", offset, menu->dailyBest);
    Object* dailyInfo = Node(scene, "DailyInfo", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {offset, kModeY - kDailyInfoY},
                             {kModeCard.x, 50});
    // On a plate of its own: the yard's fence behind it would swallow the digits.
    Plate(dailyInfo, kPlate)->SetRaycastTarget(false);
    menu->dailyInfo = Label(scene, dailyInfo, "", 30.0f, kPhosphor);

    // The bottom row: the records, the settings, and on a desktop the way out.
    const bool desktop = !engine::Platform::IsAndroid();
    const float step = kMenuButton.x + kMenuRowGap;
    const float first = desktop ? -step : -step * 0.5f;
    menu->recordsBtn = PlateButton(scene, root, "RecordsButton", "Records", {0.5f, 0}, {0.5f, 0.5f}, {first, kMenuRowY}, kMenuButton, 44.0f);
    menu->settingBtn = PlateButton(scene, root, "SettingButton", "Setting", {0.5f, 0}, {0.5f, 0.5f}, {first + step, kMenuRowY}, kMenuButton, 44.0f);
    if (desktop) {
        menu->quitBtn =
            PlateButton(scene, root, "QuitButton", "Quit", {0.5f, 0}, {0.5f, 0.5f}, {first + 2.0f * step, kMenuRowY}, kMenuButton, 44.0f);
    } else {
        // The host's pages: its privacy notice, and the game centre's more games (shown by the menu
        // on that build only).
        engine::Ref<MainMenuPanel> self = menu;
        engine::Button* privacy = PlateButton(scene, root, "PrivacyButton", "Privacy", {0, 0}, {0, 0}, {40, 40}, {300, 80}, 32.0f);
        privacy->AddPressHandler([self] {
            if (self) self->PrivacyBtnClick();
        });
        engine::Button* more = PlateButton(scene, root, "MoreFun", "MoreGames", {1, 0}, {1, 0}, {-40, 40}, {300, 80}, 32.0f);
        more->AddPressHandler([self] {
            if (self) self->MoreFunBtnClick();
        });
        menu->moreFun = &more->GetObject();
        more->GetObject().SetActive(false);
    }

    // The host app's cross-promotion, in the right-hand column: a phone build's, whose host shows
    // the ads it pays for. A desktop has no host and asks no server anything unless a promotion
    // server is set up in the settings (scripts/promo-demo does).
    if (!desktop || engine::Prefs::HasKey(promo_keys::kEndpoint) || engine::Prefs::HasKey(promo_keys::kEndpointOther))
        BuildPromotion(scene, canvas);
    // Last, so it covers the menu and the promotion while it is open.
    menu->records = BuildRecords(scene, canvas);
}

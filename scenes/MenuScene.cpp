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

using engine::Object;
using namespace uikit;

namespace {

// ---- Layout, in canvas units of the 1920 x 1080 reference ---------------------------------------
/// The picture covers every window shape from 5:4 to 2.67:1 (the canvas grows along the longer side).
constexpr glm::vec2 kBackdrop{2880, 1620};
constexpr float kTitleY = -150.0f;
constexpr float kTitleFont = 124.0f;
constexpr glm::vec2 kModeCard{600, 300};
constexpr float kModeGap = 80.0f;
constexpr float kModeY = -10.0f;
constexpr glm::vec2 kMenuButton{440, 100};
constexpr float kMenuRowY = 150.0f;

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
    Object* bestTitle = Node(scene, "Title", bestRow, {0, 0.5f}, {0, 0.5f}, {0, 0}, {330, 60});
    Phrase(scene, bestTitle, "BestTime", 36.0f, kPhosphorDim, engine::TextAlignH::Left);
    Object* bestValue = Node(scene, "Value", bestRow, {1, 0.5f}, {1, 0.5f}, {0, 0}, {200, 60});
    best = Label(scene, bestValue, "--", 44.0f, kPhosphor, engine::TextAlignH::Right);
    return button;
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

    const float offset = (kModeCard.x + kModeGap) * 0.5f;
    menu->startBtn = ModeCard(scene, root, "StartButton", "Normal", "NormalHint", -offset, menu->normalBest);
    menu->hardCordeBtn = ModeCard(scene, root, "HardCordeButton", "HardCorde", "HardHint", offset, menu->hardBest);

    const bool desktop = !engine::Platform::IsAndroid();
    menu->settingBtn = PlateButton(scene, root, "SettingButton", "Setting", {0.5f, 0}, {0.5f, 0.5f},
                                   {desktop ? -(kMenuButton.x * 0.5f + 30.0f) : 0.0f, kMenuRowY}, kMenuButton, 44.0f);
    if (desktop) {
        menu->quitBtn = PlateButton(scene, root, "QuitButton", "Quit", {0.5f, 0}, {0.5f, 0.5f}, {kMenuButton.x * 0.5f + 30.0f, kMenuRowY},
                                    kMenuButton, 44.0f);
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
}

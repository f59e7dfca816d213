/*
 * Plays through the menu, the settings panel and the way into and out of a run, and checks the
 * labels, stored values, scene changes and codes sent to the host that result. A test loads a
 * scene, works its controls and runs frames until loads and fades have had their time. Controls
 * are worked in two ways: Press calls the button directly, while Click sends pointer events to its
 * place on screen and so also meets a panel that is not taking touches yet. GameData and the
 * preferences carry state across scene loads, so starting values are set before a scene is opened.
 */
#include "engine/core/AppIdentity.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "engine/i18n/Localization.h"
#include "engine/input/PointerEvents.h"
#include "engine/platform/HostChannel.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "content/character/ClothingPalette.h"
#include "game/ControlNames.h"
#include "game/GameManager.h"
#include "game/GameData.h"
#include "game/PrefKeys.h"
#include "tests/scenes/GameScenesTest.h"
#include "ui/ControllerPanel.h"
#include "ui/GobalPanel.h"
#include "ui/MainMenuPanel.h"
#include "ui/SettingPanel.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testing_support {
namespace {

/// The host's side of the item codes, recorded.
struct RecordingHost : engine::HostChannel {
    // In order of arrival, since whole sequences are compared.
    std::vector<int> items;
    void SendItemInfo(std::int32_t item) override { items.push_back(item); }
    void SendStatisticInfo(std::int32_t, std::int32_t) override {}
};

/// The game from its menu on, on a 1280 x 720 window with a UI, clicked with a mouse.
class MenuFlowTest : public GameScenesTest {
protected:
    // SetUp asserts the UI that is asked for here, and Click depends on it.
    std::optional<engine::AppHostOptions> HostOptions() const override {
        engine::AppHostOptions options;
        options.size = {1280, 720};
        options.ui = true;
        return options;
    }
    void SetUp() override {
        GameScenesTest::SetUp();
        m_Ui = GetHost().Ui();
        ASSERT_NE(m_Ui, nullptr);
    }
    /// Loads a scene as the game does, and runs its first frames.
    void Open(std::string_view scene) {
        // This only requests the load, which is applied at the start of the next frame. Looking
        // for the scene's objects before a Step would still search the old scene.
        GetEngine().Scenes().LoadScene(scene);
        Step();
        Step();
    }
    // gtest's ASSERT macros can only be used in functions that return void, so this one uses
    // EXPECT. Call it only when a scene with the menu has been opened.
    MainMenuPanel& Menu() {
        MainMenuPanel* menu = MainMenuPanel::FindInstance();
        EXPECT_NE(menu, nullptr);
        return *menu;
    }
    // Goes through the registry and not through the menu, so it works in the yard as well. The
    // panel is kept when the scene changes, so a reference taken in the menu stays good in the
    // run.
    SettingPanel& Settings() {
        GobalPanel* registry = GobalPanel::FindInstance();
        EXPECT_NE(registry, nullptr);
        return *registry->settingPanel;
    }
    std::string Active() { return GetEngine().Scenes().ActiveScene()->Name(); }
    // The layout is brought up to date first, as the rectangle could otherwise date from before
    // the last change. Corners at (100, 40) and (300, 80) give (200, 60).
    glm::vec2 CentreOf(const engine::Component& c) {
        m_Ui->UpdateLayout();
        const engine::UiRect& r = c.GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
        return (r.min + r.max) * 0.5f;
    }
    // Down and up are queued at the same point before a single frame runs. The click is aimed at a
    // place, not at the component, so the UI decides whether anything answers it.
    void Click(const engine::Component& c) {
        const glm::vec2 at = CentreOf(c);
        GetHost().Pointers().Push({engine::PointerEvent::Kind::Down, engine::PointerEvent::kMousePointerId, at});
        GetHost().Pointers().Push({engine::PointerEvent::Kind::Up, engine::PointerEvent::kMousePointerId, at});
        Step();
    }

    engine::UiSystem* m_Ui = nullptr;
};

TEST_F(MenuFlowTest, BestTimesReadAsMinutesAndSecondsOrDashes) {
    // Stored values are seconds, and both -1 and 0 stand for no record. 754 is 12 x 60 + 34, hence
    // 12:34; 6000 shows that minutes run past 99 and are not turned into hours.
    const struct {
        int stored;
        const char* shown;
    } kCases[] = {{-1, "--"}, {0, "--"}, {59, "00:59"}, {60, "01:00"}, {754, "12:34"}, {6000, "100:00"}};
    for (const auto& c : kCases) EXPECT_EQ(MainMenuPanel::BestTimeLabel(c.stored), c.shown) << c.stored;

    // The menu reads the store on its first frame: a record in one mode, none in the other.
    engine::Prefs::SetInt(prefkeys::kHardBest, 754);
    // Set so that the menu has something to clear; the last check would otherwise prove nothing.
    GameData::InGame = true;
    Open("MainMenu");
    EXPECT_EQ(Menu().hardBest->GetText(), "12:34");
    EXPECT_EQ(Menu().normalBest->GetText(), "--");
    EXPECT_FALSE(GameData::InGame) << "the menu's first frame ends the run";
}

TEST_F(MenuFlowTest, TheBootOpensTheMenuOnItsFirstFrames) {
    // Loaded without Open, so that the frames are counted by StepUntil and the whole change of
    // scene has to fit into its 0.5 s.
    GetEngine().Scenes().LoadScene("Boot");
    EXPECT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }, 0.5)) << "the boot went nowhere";
}

TEST_F(MenuFlowTest, AModeButtonStartsOneRunAndLocksBothWhileTheYardLoads) {
    Open("MainMenu");
    MainMenuPanel& menu = Menu();
    // Pressed between two frames: the load is applied at the start of the next one.
    menu.hardCordeBtn->Press();
    // No frame has run since the press, so the mode, the run flag and the locks have to be set by
    // the press itself.
    EXPECT_EQ(GameData::GameMode, GameMode::HardCorde);
    EXPECT_TRUE(GameData::InGame);
    EXPECT_FALSE(menu.startBtn->Interactable());
    EXPECT_FALSE(menu.hardCordeBtn->Interactable());
    EXPECT_TRUE(menu.settingBtn->IsInteractable()) << "the settings stay open to the player";
    // Press does not go through the pointer, so this shows that the locked button itself refuses
    // and not merely that a click cannot reach it.
    menu.startBtn->Press();
    EXPECT_EQ(GameData::GameMode, GameMode::HardCorde) << "a second press changed the run";
    // The settings opened during the load are already the pause screen.
    menu.settingBtn->Press();
    EXPECT_EQ(Settings().title->GetText(), GameData::GetLanguage("Pause"));
    EXPECT_TRUE(Settings().bottom->ActiveSelf());
    ASSERT_TRUE(StepUntil([&] { return Active() == "13_3"; }, 1.0));
    // Runs on for a while, so that another load still waiting and leading elsewhere would show.
    Simulate(0.5);
    EXPECT_EQ(Active(), "13_3") << "one load only";
}

TEST_F(MenuFlowTest, TheMenuSettingsAreTitledSettingAndCloseBackToTheMenu) {
    Open("MainMenu");
    MainMenuPanel& menu = Menu();
    SettingPanel& settings = Settings();
    Click(*menu.settingBtn);
    EXPECT_EQ(settings.title->GetText(), GameData::GetLanguage("Setting"));
    EXPECT_FALSE(settings.bottom->ActiveSelf()) << "no run to leave or continue";
    // The menu is locked while the panel is open, and unlocked as soon as the panel closes, before
    // its fade has finished.
    EXPECT_FALSE(menu.canvasGroup->Interactable());

    // A click during the pop-in is ignored; once in, the close button answers.
    Simulate(0.1);
    Click(*settings.closeBtn);
    EXPECT_TRUE(settings.IsOpen()) << "the panel took a touch before it was in";
    // Together with the 0.1 s above, this puts the next click a little over 0.4 s after the
    // opening, when the pop-in is done.
    Simulate(0.3);
    ASSERT_TRUE(settings.TakesTouches());
    Click(*settings.closeBtn);
    EXPECT_FALSE(settings.IsOpen());
    EXPECT_TRUE(menu.canvasGroup->Interactable());
    // Covers the 0.3 s fade with 0.05 s to spare.
    Simulate(0.35);
    EXPECT_NEAR(menu.canvasGroup->Alpha(), 1.0f, 1e-3f) << "the menu fades back in over 0.3 s";
    EXPECT_NEAR(settings.canvasGroup->Alpha(), 0.0f, 1e-3f);
}

TEST_F(MenuFlowTest, InARunCloseAndContinueBringTheHudBackAndTheMenuButtonLoadsTheMenuLater) {
    Open("MainMenu");
    Menu().startBtn->Press();
    ASSERT_TRUE(StepUntil([&] { return Active() == "13_3"; }, 1.0));
    Step();
    ControllerPanel* hud = UIManager::Instance()->ControllerPanel.Get();
    SettingPanel& settings = Settings();
    // Both buttons have to do the same thing in a run. Each round ends with the HUD back in front,
    // which is where the next pause starts from.
    for (engine::Button* leave : {settings.closeBtn.Get(), settings.continueBtn.Get()}) {
        hud->OnPause();
        EXPECT_EQ(settings.title->GetText(), GameData::GetLanguage("Pause"));
        EXPECT_TRUE(settings.bottom->ActiveSelf());
        EXPECT_FALSE(hud->InFront());
        // Needed before the click, because the panel ignores touches while it is popping in.
        Simulate(0.4);
        Click(*leave);
        EXPECT_FALSE(settings.IsOpen()) << leave->GetObject().Name();
        Simulate(0.4);
        EXPECT_TRUE(hud->InFront()) << leave->GetObject().Name();
    }

    hud->OnPause();
    Simulate(0.4);
    Click(*settings.menuBtn);
    // Brackets the delay: after 0.3 s the yard must still be the active scene, and within another
    // 0.3 s the menu must have replaced it.
    Simulate(0.3);
    EXPECT_EQ(Active(), "13_3") << "the menu loads 0.4 s after the panel starts going";
    ASSERT_TRUE(StepUntil([&] { return Active() == "MainMenu"; }, 0.3));
    Step();
    EXPECT_FALSE(GameData::InGame);
    EXPECT_EQ(GobalPanel::FindInstance(), &*GobalPanel::FindInstance()) << "the settings panel is kept";
    // Compares addresses: it has to be the very panel from before the run, not a new one made with
    // the menu.
    EXPECT_EQ(&Settings(), &settings);
}

TEST_F(MenuFlowTest, TheSlidersShowTheStoredValuesAndStoreEveryMovement) {
    // A stored value the slider does not start at is written back through the setters.
    engine::Prefs::SetFloat(prefkeys::kSFXVolume, 0.25f);
    engine::Prefs::SetFloat(prefkeys::kBGMVolume, 0.5f);
    engine::Prefs::SetFloat(prefkeys::kSensitivity, 2.0f);
    // GameData keeps values it has already read, so without this the preferences written just
    // above could be missed.
    GameData::ResetCacheForTesting();
    Open("MainMenu");
    SettingPanel& settings = Settings();
    EXPECT_FLOAT_EQ(settings.soundBar->Value(), 0.25f);
    EXPECT_FLOAT_EQ(settings.bgmBar->Value(), 0.5f);
    EXPECT_FLOAT_EQ(settings.sensitivityBar->Value(), 2.0f);
    // The new values all differ from the stored ones, so a slider that moved without storing would
    // be caught.
    settings.soundBar->SetValue(0.75f);
    settings.bgmBar->SetValue(0.1f);
    settings.sensitivityBar->SetValue(1.5f);
    // The fallback of -1 is none of the values used here, so a key that was never written fails
    // the check as well.
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(prefkeys::kSFXVolume, -1.0f), 0.75f);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(prefkeys::kBGMVolume, -1.0f), 0.1f);
    EXPECT_FLOAT_EQ(GameData::Sensitivity(), 1.5f);
    EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(prefkeys::kSensitivity, -1.0f), 1.5f);
}

TEST_F(MenuFlowTest, EveryChoiceStepsThroughItsValuesAndStoresThem) {
    Open("MainMenu");
    SettingPanel& settings = Settings();
    Menu().settingBtn->Press();
    Simulate(0.4);
    for (std::size_t i = 0; i < settings.choices.size(); ++i) {
        SettingPanel::Choice& choice = settings.choices[i];
        SCOPED_TRACE(choice.valueKeys.front());
        const int before = choice.get();
        // The first four choices are on page 0 and the others on page 1; the page is shown before
        // its button is pressed.
        settings.ShowPage(i < 4 ? 0 : 1);
        choice.button->Press();
        const int after = choice.get();
        // The last value wraps round to the first: with three values, 0 goes to 1, 1 to 2 and 2 to
        // 0.
        EXPECT_EQ(after, (before + 1) % static_cast<int>(choice.valueKeys.size())) << "button " << i;
        EXPECT_EQ(choice.value->GetText(), GameData::GetLanguage(choice.valueKeys[static_cast<std::size_t>(after)]));
    }
}

TEST_F(MenuFlowTest, TheColourBlindPaletteDressesTheHardModesCrowdFromItsNextNight) {
    // Copies the span into a vector so that it can be compared with the manager's own list.
    const auto coats = [](content::ClothingPalette palette) {
        const std::span<const glm::vec4> c = content::HardModeCoatColours(palette);
        return std::vector<glm::vec4>(c.begin(), c.end());
    };
    // Set before the yard is loaded, so that the manager finds it when it starts.
    GameData::SetColourBlindPalette(true);
    Open("13_3");
    GameManager* manager = GameManager::FindInstance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->hardCol, coats(content::ClothingPalette::ColourBlindSafe));
    // Turned off in the pause: the run's next nights are dressed in the standard coats.
    SettingPanel& settings = Settings();
    UIManager::Instance()->ControllerPanel->OnPause();
    Simulate(0.4);
    // The row is found by its label, two parents above the button. The label is compared with the
    // translated text, so the search does not depend on the language in use.
    for (SettingPanel::Choice& c : settings.choices)
        if (c.button->GetObject().Parent()->Parent()->GetComponentInChildren<engine::Text>(true)->GetText() == GameData::GetLanguage("ColourBlindPalette"))
            c.button->Press();
    // Also proves that the row was found: with no match nothing is pressed and the palette stays
    // on.
    EXPECT_FALSE(GameData::ColourBlindPalette());
    // Same manager, no reload: the colours for the coming nights change in the middle of the run.
    EXPECT_EQ(manager->hardCol, coats(content::ClothingPalette::Standard));
}

TEST_F(MenuFlowTest, ChoosingALanguageRelabelsTheMenuAndTheSettingsAtOnce) {
    // Fixed first, because the labels below are compared with literal English and Chinese text.
    engine::Localization::SetCurrentLanguage(engine::Localization::kEnglish);
    Open("MainMenu");
    // Kept across the change of language, so the check further down is that this same text is
    // relabelled in place, without the menu being opened again.
    engine::Text* startLabel = Menu().startBtn->GetObject().GetComponentInChildren<engine::Text>();
    ASSERT_EQ(startLabel->GetText(), "Normal");
    SettingPanel& settings = Settings();
    SettingPanel::Choice* language = nullptr;
    // The choice is recognised by its first value, English, so its place in the list may change.
    // One press from there steps on to Chinese.
    for (SettingPanel::Choice& c : settings.choices)
        if (c.valueKeys.front() == "LanguageEnglish") language = &c;
    ASSERT_NE(language, nullptr);
    Menu().settingBtn->Press();
    Simulate(0.4);
    language->button->Press();
    Step();
    EXPECT_EQ(engine::Localization::CurrentLanguage(), engine::Localization::kChinese);
    EXPECT_EQ(startLabel->GetText(), "普通");
    EXPECT_EQ(language->value->GetText(), "中文");
    // A page that was hidden meanwhile shows the new language as it comes up.
    settings.ShowPage(2);
    engine::Text* resetLabel = settings.resetBindingsBtn->GetObject().GetComponentInChildren<engine::Text>(true);
    EXPECT_EQ(resetLabel->GetText(), "恢复默认");
    // Puts English back under the language key, so the choice made in this test is not the one
    // left in the store.
    engine::Prefs::SetString(engine::Localization::kLanguageKey, engine::Localization::kEnglish);
}

TEST_F(MenuFlowTest, TheHostHearsTheMenuAndItsBackKeyOnAPhoneOnly) {
    RecordingHost host;
    engine::HostChannel::Install(&host);
    for (const engine::PlatformKind kind : {engine::PlatformKind::Desktop, engine::PlatformKind::Android}) {
        SCOPED_TRACE(kind == engine::PlatformKind::Android ? "phone" : "desktop");
        engine::Platform::SetKindForTesting(kind);
        // Each platform is compared with its own codes only.
        host.items.clear();
        Open("MainMenu");
        Tap(controls::kBack);
        Step();
        Tap(controls::kBack);
        Step();
        // A phone sends 0 when the menu opens and then 23 for each of the two taps; the desktop
        // sends nothing.
        const std::vector<int> phone = {0, 23, 23};
        EXPECT_EQ(host.items, kind == engine::PlatformKind::Android ? phone : std::vector<int>{});
    }
    // In the yard the back key is the pause, not the host's.
    host.items.clear();
    // The loop ended on Android, so the yard is tried on the platform where the same key does
    // reach the host from the menu.
    Open("13_3");
    Tap(controls::kBack);
    Step();
    // Only 23 is counted, which leaves the yard free to send other codes.
    EXPECT_EQ(std::count(host.items.begin(), host.items.end(), 23), 0);
    engine::Platform::ResetKindForTesting();
}

TEST_F(MenuFlowTest, OnlyTheGameCentreBuildShowsMoreGames) {
    engine::Platform::SetKindForTesting(engine::PlatformKind::Android);
    // Both cases run as Android, so the identifier alone makes the difference.
    for (const auto& [identifier, shown] : {std::pair{"com.tavrin.morrowick.nearme.gamecenter", true}, std::pair{"com.tavrin.morrowick.vivo", false}}) {
        SCOPED_TRACE(identifier);
        const engine::AppIdentity previous = engine::AppIdentity::Get();
        engine::AppIdentity identity = previous;
        identity.identifier = identifier;
        engine::AppIdentity::Set(identity);
        Open("MainMenu");
        // The identity matters only while the menu opens. Putting it back before the checks means
        // that a failed ASSERT cannot leave the changed one behind.
        engine::AppIdentity::Set(previous);
        ASSERT_TRUE(Menu().moreFun);
        EXPECT_EQ(Menu().moreFun->ActiveSelf(), shown);
    }
    engine::Platform::ResetKindForTesting();
}

}  // namespace
}  // namespace testing_support

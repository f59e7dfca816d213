/*
 * Plays the yard through its on-screen controls and checks that the HUD, the pause card and the
 * player's state follow. Clicks and raw pointer events go in, frames run, and the tests read the
 * player, the scene and the panels' canvas groups. Whether a panel takes clicks is checked right
 * after the input, but its alpha only after half a second, since it fades. The last suite opens
 * every panel at once in each language and measures the labels.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEvents.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/i18n/Localization.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "scenes/GameScenes.h"
#include "tests/scenes/YardUiFixture.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/WinPanel.h"
#include "ui/SettingPanel.h"
#include "ui/UIManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class YardHudTest : public testing_support::YardUiFixture {};

}  // namespace

// A single night in sequence: every state checked here is reached by the clicks before it, so the
// steps cannot be reordered.
TEST_F(YardHudTest, TheHudShowsExactlyTheActionsThePlayerHasAndEachShownOneTakesAClick) {
    ExpectHud({"PassButton", "ZoomButton", "PauseButton"}, {"MarkButton", "AimSign", "SpeedUpButton", "NightVisionButton", "ZoomBar"},
              "a new night, not zoomed");

    Click("ZoomButton");
    Simulate(0.5);
    ASSERT_TRUE(m_Player->IsZoom()) << "the on-screen zoom button zooms";
    ExpectHud({"MarkButton", "ZoomButton", "NightVisionButton", "ZoomBar", "PauseButton"}, {"PassButton", "SpeedUpButton"},
              "zoomed, undecided");
    EXPECT_TRUE(Shown("AimSign"));

    Click("NightVisionButton");
    EXPECT_TRUE(m_Player->IsNightVision()) << "the on-screen night-vision button switches it on";
    // Pass is offered only when zoomed out, so the zoom has to end before the pass below can be
    // clicked.
    Click("ZoomButton");
    Simulate(0.5);
    EXPECT_FALSE(m_Player->IsNightVision()) << "zooming out switches it off";

    Click("PassButton");
    ExpectHud({"SpeedUpButton", "ZoomButton", "PauseButton"}, {"PassButton", "MarkButton", "NightVisionButton", "ZoomBar"},
              "passed, the crowd about to walk");

    Click("ZoomButton");
    Simulate(0.5);
    ExpectHud({"SpeedUpButton", "ZoomButton", "NightVisionButton", "ZoomBar", "PauseButton"}, {"PassButton", "MarkButton"},
              "zoomed in after the pass: no mark once the night is decided");

    // Clicked while still zoomed in, so the control has to work in that view too.
    Click("SpeedUpButton");
    EXPECT_TRUE(m_Player->IsSpeedUp()) << "the on-screen speed-up button speeds the walk";
}

TEST_F(YardHudTest, ATapOnAnOnScreenControlIsReadInTheFrameItHappens) {
    // Down and up between two frames, as a quick tap: the very next frame acts on it.
    const glm::vec2 pass = CentreOf("PassButton");
    // Both events are queued before the frame runs. Code that only asked once a frame whether the
    // pointer is held would find it up again and miss the tap.
    Pointers().Push({engine::PointerEvent::Kind::Down, 0, pass});
    Pointers().Push({engine::PointerEvent::Kind::Up, 0, pass});
    Step();
    EXPECT_TRUE(m_Player->Decided()) << "the pass was read one frame late";
}

TEST_F(YardHudTest, PauseOpensACardWhoseContinueBringsTheHudBackAndTheBackKeyDoesBoth) {
    Click("PauseButton");
    EXPECT_TRUE(m_Pause->IsOpen());
    EXPECT_FALSE(m_Hud->canvasGroup->BlocksRaycasts());
    Simulate(0.5);
    EXPECT_NEAR(m_Pause->canvasGroup->Alpha(), 1.0f, 1e-3f);
    const float clock = m_Manager->GameTime();
    Simulate(1.0);
    // One second is simulated and more than 0.9 must show on the clock; a paused clock would show
    // none.
    EXPECT_GT(m_Manager->GameTime(), clock + 0.9f) << "the night goes on behind the pause card";

    // A click where the pass button was reaches the card, not the hidden HUD.
    ClickAt(CentreOf("PassButton"));
    // The flare is looked for now and again two seconds later, so a pass that fires with a delay
    // is caught as well.
    EXPECT_FALSE(ActiveScene().Find("SignalFlare"));
    Simulate(2.0);
    EXPECT_FALSE(ActiveScene().Find("SignalFlare")) << "the pass under the card must not fire";

    const engine::UiRect& r = m_Pause->continueBtn->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
    ClickAt((r.min + r.max) * 0.5f);
    EXPECT_FALSE(m_Pause->IsOpen());
    EXPECT_TRUE(m_Hud->canvasGroup->BlocksRaycasts());
    Simulate(0.5);
    EXPECT_NEAR(m_Hud->canvasGroup->Alpha(), 1.0f, 1e-3f);
    EXPECT_NEAR(m_Pause->canvasGroup->Alpha(), 0.0f, 1e-3f);

    // The back control (Escape, pad B or Start) pauses and continues the same way.
    Tap("Back");
    Step();
    EXPECT_TRUE(m_Pause->IsOpen());
    EXPECT_FALSE(m_Hud->canvasGroup->BlocksRaycasts());
    Simulate(0.5);
    Tap("Back");
    Step();
    EXPECT_FALSE(m_Pause->IsOpen());
    EXPECT_TRUE(m_Hud->canvasGroup->BlocksRaycasts());
}

TEST_F(YardHudTest, TheBackKeyDoesNotPauseBehindAResultPanel) {
    UIManager::Instance()->FailPanel->SetActive(true);
    // Gives the fail panel the same four seconds the language test allows for the intros, so Back
    // arrives with the panel fully up.
    Simulate(4.0);
    Tap("Back");
    Step();
    EXPECT_FALSE(m_Pause->IsOpen());
}

/// The yard's HUD and panels in one of the game's languages.
class YardHudLanguageTest : public YardHudTest, public testing::WithParamInterface<const char*> {
protected:
    // Set before the scene loads, so the labels are in this language from the start.
    void BeforeSceneLoad() override { engine::Localization::SetCurrentLanguage(GetParam()); }
};

TEST_P(YardHudLanguageTest, EveryLabelFitsItsPlateWithEveryPanelOpen) {
    // Stops if the language was not taken, since the labels measured would then be those of
    // another one.
    ASSERT_EQ(engine::Localization::CurrentLanguage(), GetParam());
    m_Hud->SetMarkBtn(true);
    m_Hud->SetSpeedUpBtn(true);
    m_Hud->SetNightVisionBtn(true);
    m_Hud->SetZoomHL(true);
    m_Hud->SetPassAnimation(true);
    m_Hud->SetMarkAnimation(true);
    UIManager& panels = *UIManager::Instance();
    panels.WinPanel->SetActive(true);
    panels.FailPanel->SetActive(true);
    panels.GetBatteryPanel->SetActive(true);
    m_Pause->SetActive(true);
    Simulate(1.0);
    m_Hud->SetPassAnimation(true);
    m_Hud->SetMarkAnimation(true);
    Simulate(3.0);  // every intro has played
    ASSERT_TRUE(panels.WinPanel->TakesTouches());
    ASSERT_TRUE(panels.FailPanel->TakesTouches());
    // The returned overlay is not used; the call is there so that the texts are laid out before
    // they are measured.
    m_Ui->OverlayFor(kWindow);

    std::vector<engine::Text*> texts;
    ActiveScene().FindObjectsOfType(texts);
    int measured = 0;
    for (const engine::Text* text : texts) {
        // Hidden or empty texts have no line to measure and would fail the width check below.
        if (!text->GetObject().ActiveInHierarchy() || text->GetText().empty()) continue;
        const engine::UiRect& plate = text->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
        const std::string where = text->GetObject().Parent() ? text->GetObject().Parent()->Name() : text->GetObject().Name();
        EXPECT_GT(text->WidestLinePixels(), 0.0f) << where << ": \"" << text->GetText() << "\" was not laid out";
        // Half a pixel is allowed for rounding: a plate 200 wide accepts a line of up to 200.5.
        EXPECT_LE(text->WidestLinePixels(), plate.Width() + 0.5f) << where << ": \"" << text->GetText() << "\" runs over its plate";
        // A label that wrapped could still pass the width check, as each of its lines is shorter.
        EXPECT_EQ(text->LineCount(), 1) << where << ": \"" << text->GetText() << "\"";
        ++measured;
    }
    // Keeps the test from passing on a loop that skipped nearly every text.
    EXPECT_GE(measured, 15) << "the HUD's buttons, the battery, the clock, the feedback and the panels' titles and buttons";
}

INSTANTIATE_TEST_SUITE_P(Languages, YardHudLanguageTest, testing::Values("English", "Chinese"));

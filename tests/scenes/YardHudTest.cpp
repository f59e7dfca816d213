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
#include "content/PhraseTable.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "scenes/GameScenes.h"
#include "tests/support/PointerDevice.h"
#include "tests/support/SceneTest.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/WinPanel.h"
#include "ui/PauseCard.h"
#include "ui/UIManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::PointerDevice;

/// The real game scene with its real HUD, laid out on a 1280 x 720 window and clicked with a mouse.
class YardHudTest : public testing_support::SceneTest {
protected:
    static constexpr glm::ivec2 kWindow{1280, 720};

    void BeforeSceneLoad() override {
        m_Audio = std::make_unique<engine::AudioSystem>(GetEngine(), engine::AudioBackend::None);
        engine::PointerInput::SetCurrent(&m_Pointers);
        GetEngine().AddSystem(&m_PointerDevice);
        engine::UiSystem::Options options;
        options.screenSize = kWindow;
        m_Ui = std::make_unique<engine::UiSystem>(GetEngine(), options);
        RegisterGameScenes(GetEngine().Scenes());
    }
    void SetUp() override {
        SceneTest::SetUp();
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        Step();
        m_Manager = GameManager::FindInstance();
        ASSERT_NE(m_Manager, nullptr);
        m_Player = m_Manager->player.Get();
        ASSERT_NE(m_Player, nullptr);
        m_Hud = UIManager::Instance()->ControllerPanel.Get();
        ASSERT_NE(m_Hud, nullptr);
        m_Pause = ActiveScene().FindObjectOfType<PauseCard>(true);
        ASSERT_NE(m_Pause, nullptr);
        for (const char* name : {"PassButton", "MarkButton", "SpeedUpButton", "ZoomButton", "NightVisionButton", "AimSign",
                                 "ZoomBar", "PauseButton"}) {
            m_Controls[name] = m_Hud->GetObject().Find(name);
            ASSERT_NE(m_Controls[name], nullptr) << name;
        }
    }
    void TearDown() override {
        GetEngine().Scenes().UnloadAll();
        m_Ui.reset();
        GetEngine().RemoveSystem(&m_PointerDevice);
        engine::PointerInput::SetCurrent(nullptr);
        m_Audio.reset();
        SceneTest::TearDown();
    }

    bool Shown(const std::string& name) { return m_Controls.at(name)->ActiveInHierarchy(); }
    glm::vec2 CentreOf(const std::string& name) {
        const engine::UiRect& r = m_Controls.at(name)->GetComponent<engine::RectTransform>()->ScreenRect();
        return (r.min + r.max) * 0.5f;
    }
    void ClickAt(glm::vec2 position) {
        m_Pointers.Push({engine::PointerEvent::Kind::Down, engine::PointerEvent::kMousePointerId, position});
        m_Pointers.Push({engine::PointerEvent::Kind::Up, engine::PointerEvent::kMousePointerId, position});
        Step();
        Step();
    }
    void Click(const std::string& name) { ClickAt(CentreOf(name)); }

    /// Every control in `shown` is on screen, whole, and the first thing a click at its centre
    /// reaches; every control in `hidden` is gone; no two shown controls overlap.
    void ExpectHud(const std::vector<std::string>& shown, const std::vector<std::string>& hidden, const char* when) {
        SCOPED_TRACE(when);
        m_Ui->UpdateLayout();
        for (const std::string& name : hidden) EXPECT_FALSE(Shown(name)) << name;
        std::vector<engine::UiRect> rects;
        for (const std::string& name : shown) {
            ASSERT_TRUE(Shown(name)) << name;
            const engine::UiRect& r = m_Controls.at(name)->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_GE(r.min.x, 0.0f) << name;
            EXPECT_GE(r.min.y, 0.0f) << name;
            EXPECT_LE(r.max.x, kWindow.x) << name;
            EXPECT_LE(r.max.y, kWindow.y) << name;
            EXPECT_GE(r.Width(), 16.0f) << name << " is too small to see";
            if (name != "AimSign") {
                // A pointer at the centre lands on the control or on a part of it, not on something in front.
                const engine::Graphic* hit = m_Ui->Raycast(CentreOf(name));
                ASSERT_NE(hit, nullptr) << name;
                const engine::Object* o = &hit->GetObject();
                while (o && o != m_Controls.at(name)) o = o->Parent();
                EXPECT_NE(o, nullptr) << name << " is covered by " << hit->GetObject().Name();
            }
            for (const engine::UiRect& other : rects)
                EXPECT_FALSE(r.min.x < other.max.x && other.min.x < r.max.x && r.min.y < other.max.y && other.min.y < r.max.y)
                    << name << " overlaps another shown control";
            rects.push_back(r);
        }
    }

    engine::PointerInput m_Pointers;
    PointerDevice m_PointerDevice{m_Pointers};
    std::unique_ptr<engine::UiSystem> m_Ui;
    std::unique_ptr<engine::AudioSystem> m_Audio;
    GameManager* m_Manager = nullptr;
    Player* m_Player = nullptr;
    ControllerPanel* m_Hud = nullptr;
    PauseCard* m_Pause = nullptr;
    std::map<std::string, engine::Object*> m_Controls;
};

}  // namespace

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

    Click("SpeedUpButton");
    EXPECT_TRUE(m_Player->IsSpeedUp()) << "the on-screen speed-up button speeds the walk";
}

TEST_F(YardHudTest, PauseOpensACardWhoseContinueBringsTheHudBackAndTheBackKeyDoesBoth) {
    Click("PauseButton");
    EXPECT_TRUE(m_Pause->IsOpen());
    EXPECT_FALSE(m_Hud->canvasGroup->BlocksRaycasts());
    Simulate(0.5);
    EXPECT_NEAR(m_Pause->canvasGroup->Alpha(), 1.0f, 1e-3f);
    const float clock = m_Manager->GameTime();
    Simulate(1.0);
    EXPECT_GT(m_Manager->GameTime(), clock + 0.9f) << "the night goes on behind the pause card";

    // A click where the pass button was reaches the card, not the hidden HUD.
    ClickAt(CentreOf("PassButton"));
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
    Simulate(4.0);
    Tap("Back");
    Step();
    EXPECT_FALSE(m_Pause->IsOpen());
}

/// The yard's HUD and panels in one of the game's languages.
class YardHudLanguageTest : public YardHudTest, public testing::WithParamInterface<const char*> {
protected:
    void BeforeSceneLoad() override {
        engine::Localization::LoadPhrases(PhraseTableJson());
        engine::Localization::SetCurrentLanguage(GetParam());
        YardHudTest::BeforeSceneLoad();
    }
    void TearDown() override {
        YardHudTest::TearDown();
        engine::Localization::Clear();
    }
};

TEST_P(YardHudLanguageTest, EveryLabelFitsItsPlateWithEveryPanelOpen) {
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
    m_Ui->OverlayFor(kWindow);

    std::vector<engine::Text*> texts;
    ActiveScene().FindObjectsOfType(texts);
    int measured = 0;
    for (const engine::Text* text : texts) {
        if (!text->GetObject().ActiveInHierarchy() || text->GetText().empty()) continue;
        const engine::UiRect& plate = text->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
        const std::string where = text->GetObject().Parent() ? text->GetObject().Parent()->Name() : text->GetObject().Name();
        EXPECT_GT(text->WidestLinePixels(), 0.0f) << where << ": \"" << text->GetText() << "\" was not laid out";
        EXPECT_LE(text->WidestLinePixels(), plate.Width() + 0.5f) << where << ": \"" << text->GetText() << "\" runs over its plate";
        EXPECT_EQ(text->LineCount(), 1) << where << ": \"" << text->GetText() << "\"";
        ++measured;
    }
    EXPECT_GE(measured, 15) << "the HUD's buttons, the battery, the clock, the feedback and the panels' titles and buttons";
}

INSTANTIATE_TEST_SUITE_P(Languages, YardHudLanguageTest, testing::Values("English", "Chinese"));

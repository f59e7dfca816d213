/*
 * Drives the result panels and the HUD of the small yard and checks what the player would see:
 * printed times, the battery label and bar, and the moment a panel starts to take touches. Each
 * test runs on a fresh yard that has already had one frame. A result panel gets its widgets before
 * it is switched on, since its intro moves them. Simulated time then runs to just before and just
 * after the expected end of an animation.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/game/YardFixture.h"
#include "ui/UiTween.h"

using testing_support::YardFixture;

namespace {

class PanelTest : public YardFixture {
protected:
    void SetUp() override {
        YardFixture::SetUp();
        Step();
    }
    /// Every piece a result panel animates.
    void Furnish(ResultPanel& panel) {
        engine::Object* root = &panel.GetObject();
        panel.icon = Widget<engine::Image>("Icon", root);
        panel.titleRect = Create("Title", root)->AddComponent<engine::RectTransform>();
        panel.right = Create("Right", root)->AddComponent<engine::RectTransform>();
        panel.left = Create("Left", root)->AddComponent<engine::RectTransform>();
        panel.menuBtn = Widget<engine::Button>("Menu", root);
        panel.restartBtn = Widget<engine::Button>("Restart", root);
    }
    // Puts the RectTransform on first, then the T, and returns the T so that the caller can wire
    // it straight into a panel's field.
    template <typename T>
    T* Widget(const char* name, engine::Object* parent) {
        engine::Object* o = Create(name, parent);
        o->AddComponent<engine::RectTransform>();
        return o->AddComponent<T>();
    }
};

}  // namespace

TEST_F(PanelTest, TimesPrintAsMinutesAndSecondsWithNoHourField) {
    // Fractions are cut off, not rounded: 754.9 s is 12 minutes and 34.9 s, so "12:34". Minutes
    // run on past 59, and 6000 s needs three digits.
    const std::pair<float, const char*> cases[] = {{0.0f, "00:00"}, {59.99f, "00:59"}, {61.5f, "01:01"}, {754.9f, "12:34"},
                                                   {3599.0f, "59:59"}, {3600.0f, "60:00"}, {6000.0f, "100:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(uitween::MinutesSeconds(seconds), text) << seconds;
}

TEST_F(PanelTest, TheBatteryLabelTruncatesAndTheBarFollowsTheFraction) {
    m_Hud->nightVisionTimeText = Widget<engine::Text>("BatteryText", &m_Hud->GetObject());
    m_Hud->nightVisionTimeBar = Widget<engine::Image>("BatteryBar", &m_Hud->GetObject());
    // The fill is value / 200, so 57.9 gives 0.2895. At 0.4 the label already reads "0" while the
    // bar keeps 0.002. A value just below zero must print "0", without a minus sign, and leave the
    // bar empty.
    const struct {
        float value;
        const char* text;
        float fill;
    } cases[] = {{200.0f, "200", 1.0f}, {0.4f, "0", 0.002f}, {-0.01f, "0", 0.0f}, {57.9f, "57", 0.2895f}};
    for (auto c : cases) {
        m_Hud->SetNightVisionTime(c.value, 200.0f);
        EXPECT_EQ(m_Hud->nightVisionTimeText->GetText(), c.text);
        EXPECT_NEAR(m_Hud->nightVisionTimeBar->FillAmount(), c.fill, 1e-4f);
    }
}

TEST_F(PanelTest, TheWinPanelShowsTheRunTimeAndTakesTouchesOnlyAfterItsIntro) {
    Furnish(*m_Win);
    m_Win->timeTxt = Widget<engine::Text>("Time", &m_Win->GetObject());
    m_Manager->IsPause = true;
    // Set before the panel is switched on, because the label is read right after SetActive with no
    // frame in between.
    m_Manager->SetGameTime(754.9f);
    m_Win->SetActive(true);
    EXPECT_EQ(m_Win->timeTxt->GetText(), "12:34");
    EXPECT_FALSE(m_Win->TakesTouches());
    Simulate(3.0);
    EXPECT_FALSE(m_Win->TakesTouches()) << "the intro takes about 3.15 s";
    Simulate(0.4);
    EXPECT_TRUE(m_Win->TakesTouches());
}

TEST_F(PanelTest, TheFailPanelsRestartKeepsTheSceneShowsTheHudAndRefillsTheBattery) {
    Furnish(*m_Fail);
    // The battery, the clock and the hidden HUD all start away from their expected end values, so
    // the checks below cannot pass unless the restart changes them.
    m_Player->SetNightVisionTime(3.0f);
    m_Manager->SetGameTime(99.0f);
    m_Hud->SetActive(false);
    m_Fail->SetActive(true);
    Simulate(2.2);
    EXPECT_FALSE(m_Fail->TakesTouches());
    Simulate(0.3);
    EXPECT_TRUE(m_Fail->TakesTouches()) << "about 2.35 s";
    const std::string scene = ActiveScene().Name();
    m_Fail->OnRestart();
    Simulate(0.5);
    EXPECT_EQ(ActiveScene().Name(), scene);
    EXPECT_NEAR(m_Hud->canvasGroup->Alpha(), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(m_Player->NightVisionTime(), m_Player->MaxNightVisionTime);
    // The clock went back from 99 s and has run for about half a second since.
    EXPECT_LT(m_Manager->GameTime(), 1.0f);
    EXPECT_FALSE(m_Fail->TakesTouches());
}

TEST_F(PanelTest, PauseHidesTheHudAndStopsItsTouchesAtOnce) {
    m_Hud->OnPause();
    // Read with no frame after OnPause, so the block must come from the call itself and not from
    // the end of the fade.
    EXPECT_FALSE(m_Hud->canvasGroup->BlocksRaycasts()) << "before the fade ends";
    EXPECT_GT(m_Hud->canvasGroup->Alpha(), 0.5f);
    Simulate(0.4);
    EXPECT_NEAR(m_Hud->canvasGroup->Alpha(), 0.0f, 1e-3f);
    EXPECT_TRUE(m_Log.Contains("Call Android : 1"));
}

/*
 * Plays the yard through its named controls and through clicks on the HUD, then checks what the
 * player, the manager and the panels made of them. Keys and pads act through the named controls
 * while a finger needs the button itself, and much of the code checks that both routes open and
 * close together. The tests share the fixture's pointers to the manager, the player, the HUD and
 * the pause card. These belong to the loaded scene, so a test that loads it again must fetch them
 * anew before using them.
 */
#include "actors/CanMark.h"
#include "actors/Observer.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/StatsOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ControlNames.h"
#include "game/GameManager.h"
#include "player/Player.h"
#include "tests/scenes/YardUiFixture.h"
#include "ui/ControllerPanel.h"
#include "ui/FailPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/SettingPanel.h"
#include "ui/UIManager.h"
#include "ui/WinPanel.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

/// The real yard and its HUD, played the way a player plays it: what each device may do, and
/// what the HUD shows, night after night.
class YardControlsTest : public testing_support::YardUiFixture {
protected:
    // Ties a named control, as keys and pads use it, to the HUD object a finger would touch for
    // the same action.
    struct Action {
        std::string_view control;
        const char* button;
    };
    static constexpr Action kActions[] = {{controls::kPass, "PassButton"},
                                          {controls::kMark, "MarkButton"},
                                          {controls::kZoom, "ZoomButton"},
                                          {controls::kNightVision, "NightVisionButton"},
                                          {controls::kSpeedUp, "SpeedUpButton"}};

    /// Every action is available to keys and pads exactly when a finger could touch its control.
    void ExpectKeysMatchTouch(const char* when) {
        // Two refusals match as well as two permissions do, so callers add checks of their own
        // where an action must be open or closed.
        SCOPED_TRACE(when);
        for (const Action& a : kActions)
            EXPECT_EQ(m_Hud->ControlAvailable(a.control), Touchable(a.button)) << a.button;
    }

    /// Turns the view onto an evacuee's chest until the aim finds someone markable; true if it did.
    bool AimAtSomeone() {
        // Evacuees are tried in turn, yaw on the player and pitch on the pivot, and the first view
        // that yields a target is kept. The chest is taken as 1.3 m above the evacuee's position.
        // The target may be someone other than the evacuee aimed at. The step after each turn lets
        // the player work out its target from the new view.
        engine::Object* pivot = m_Player->firstPensonTrans.Get();
        for (const auto& ref : m_Manager->observers) {
            const Observer* o = ref.Get();
            if (!o || !o->GetObject().ActiveInHierarchy()) continue;
            const glm::vec3 d = glm::normalize(o->GetTransform().Position() + glm::vec3(0, 1.3f, 0) - pivot->GetTransform().Position());
            m_Player->GetTransform().SetEulerAngles({0.0f, glm::degrees(std::atan2(d.x, d.z)), 0.0f});
            pivot->GetTransform().SetLocalEulerAngles({-glm::degrees(std::asin(d.y)), 0.0f, 0.0f});
            Step();
            if (m_Player->Target()) return true;
        }
        // The view is left on the last active evacuee tried.
        return false;
    }

    /// Plays the last night of a run: a pass on a clean night, the walk sped up; the run is won
    /// when this returns.
    void WinWithTheSpeedUpOn() {
        // The count starts one short of the goal, so this night's arrivals bring it to
        // kNightsToWin. The pass comes before the speed-up because it starts the walk that is to
        // be sped up. A failed assertion here returns only from this helper, so callers check the
        // state they need.
        m_Manager->SetEvacNight(GameManager::kNightsToWin - 1);
        MakeNightClean();
        Tap(controls::kPass);
        Simulate(0.5);
        Tap(controls::kSpeedUp);
        ASSERT_TRUE(WaitForArrivals());
    }
    // The zoom control is a toggle, so this must be called zoomed out; from a zoomed view it would
    // zoom out and the assertion would fail.
    void ZoomIn() {
        Tap(controls::kZoom);
        Simulate(0.6);
        ASSERT_TRUE(m_Player->IsZoom());
    }
    // The same toggle as ZoomIn, to be called only while zoomed in.
    void ZoomOut() {
        Tap(controls::kZoom);
        Simulate(0.6);
        ASSERT_FALSE(m_Player->IsZoom());
    }
    // Counts root objects by name, each comparison adding 0 or 1.
    int Flares() {
        std::vector<engine::Object*> roots;
        ActiveScene().RootObjects(roots);
        int n = 0;
        for (const engine::Object* o : roots) n += o->Name() == "SignalFlare";
        return n;
    }
    const std::string& HudText(const engine::Ref<engine::Text>& text) { return text->GetText(); }
};

}  // namespace

TEST_F(YardControlsTest, EveryActionIsAvailableExactlyWhenItsControlCouldBeTouched) {
    ExpectKeysMatchTouch("a new night");
    ZoomIn();
    ExpectKeysMatchTouch("zoomed");
    UIManager& panels = *UIManager::Instance();

    // Checked one step after the panel is switched on and again half a second later, so that both
    // the pop-in and the settled panel are covered.
    panels.GetBatteryPanel->SetActive(true);
    Step();
    ExpectKeysMatchTouch("the battery offer popping in");
    EXPECT_FALSE(m_Hud->ControlAvailable(controls::kZoom)) << "nothing of the HUD behind the offer";
    Simulate(0.5);
    ExpectKeysMatchTouch("the battery offer in front");
    panels.GetBatteryPanel->SetActive(false);
    Step();
    ExpectKeysMatchTouch("the battery offer gone");
    EXPECT_TRUE(m_Hud->ControlAvailable(controls::kZoom));

    Click("PauseButton");
    ExpectKeysMatchTouch("paused");
    EXPECT_FALSE(m_Hud->ControlAvailable(controls::kZoom));
    m_Pause->Continue();
    Simulate(0.5);
    ExpectKeysMatchTouch("continued");

    panels.FailPanel->SetActive(true);
    Simulate(0.2);
    ExpectKeysMatchTouch("the fail panel's intro");
    // During the intro the panel does not yet take touches for its own buttons but already keeps
    // them from the HUD. The two are checked apart because one does not follow from the other.
    EXPECT_FALSE(panels.FailPanel->TakesTouches()) << "its buttons wait for the intro";
    for (const Action& a : kActions) EXPECT_FALSE(Touchable(a.button)) << a.button << ": the panel takes every touch from the start";
    Simulate(3.0);
    ExpectKeysMatchTouch("the fail panel in front");
    panels.FailPanel->SetActive(false);
    Step();

    // Here no panel is in front: the HUD itself is hidden, and its controls must close all the
    // same.
    m_Manager->Explosion();
    Simulate(0.5);
    ExpectKeysMatchTouch("the HUD hidden by an explosion");
    EXPECT_FALSE(m_Hud->ControlAvailable(controls::kZoom));
}

TEST_F(YardControlsTest, NoKeyPadOrClickActsBehindAPanelOrAHiddenHud) {
    const char* kCases[] = {"the pause card", "the battery offer", "the fail panel", "the win panel", "the HUD hidden after an explosion"};
    for (const std::string_view name : kCases) {
        SCOPED_TRACE(name);
        // Each case starts from a fresh scene so that a panel, a pause or an explosion from the
        // one before cannot be what blocks the input.
        GetEngine().Scenes().LoadScene("13_3");
        Step();
        Step();
        m_Manager = GameManager::FindInstance();
        m_Player = m_Manager->player.Get();
        m_Hud = UIManager::Instance()->ControllerPanel.Get();
        m_Pause = GetEngine().Scenes().FindObjectOfType<SettingPanel>(true);
        // The fixture's table still points at objects of the scene before, so each entry is
        // pointed at the new HUD's control before a button is looked up.
        for (auto& [control, object] : m_Controls) object = m_Hud->GetObject().Find(control);
        // Measured before anything covers or hides the HUD, so the later clicks land exactly where
        // the buttons were.
        const glm::vec2 pass = CentreOf("PassButton");
        const glm::vec2 zoom = CentreOf("ZoomButton");
        // Counts other than zero, so that a reset would show as well as an extra night or extra
        // damage.
        m_Manager->SetEvacNight(5);
        m_Manager->SetGuardDamage(2);

        UIManager& panels = *UIManager::Instance();
        if (name == "the pause card") Click("PauseButton");
        if (name == "the battery offer") panels.GetBatteryPanel->SetActive(true);
        if (name == "the fail panel") panels.FailPanel->SetActive(true);
        if (name == "the win panel") panels.WinPanel->SetActive(true);
        if (name == "the HUD hidden after an explosion") m_Manager->Explosion();
        Simulate(0.2);
        // A key or pad button (they feed the same named controls), then a click where the button is.
        Tap(controls::kPass);
        Tap(controls::kZoom);
        Simulate(0.2);
        ClickAt(pass);
        ClickAt(zoom);
        // Time for a delayed effect of a wrongly accepted input to show before the checks.
        Simulate(6.0);
        EXPECT_FALSE(m_Player->Decided()) << "no pass";
        EXPECT_EQ(Flares(), 0);
        EXPECT_FALSE(m_Player->IsZoom()) << "no zoom";
        EXPECT_EQ(m_Manager->EvacNight(), 5) << "the counts stay as they were";
        EXPECT_EQ(m_Manager->GuardDamage(), 2);
    }
}

TEST_F(YardControlsTest, NoMarkBehindTheBatteryOffer) {
    // A mark needs the zoom and a target, so both are in place before the offer opens and only the
    // offer can stop it.
    ZoomIn();
    ASSERT_TRUE(AimAtSomeone());
    UIManager::Instance()->GetBatteryPanel->SetActive(true);
    Simulate(0.5);
    Tap(controls::kMark);
    Simulate(0.5);
    EXPECT_FALSE(m_Player->Decided()) << "a click where Recharge appears is not a mark";
    UIManager::Instance()->GetBatteryPanel->SetActive(false);
    Step();
    // The same tap with the same aim now works, which shows that the first was refused because of
    // the offer and not for want of a target.
    Tap(controls::kMark);
    Step();
    EXPECT_TRUE(m_Player->Decided()) << "with the offer gone the mark is there again";
}

TEST_F(YardControlsTest, APassBehindTheWinPanelPlaysNoFifteenthNightAndSendsNoSecondCode) {
    WinWithTheSpeedUpOn();
    ASSERT_EQ(m_Manager->EvacNight(), GameManager::kNightsToWin);
    ASSERT_TRUE(m_Manager->IsPause) << "won";
    // The code has been sent once by now; the same count at the end proves that nothing later sent
    // another.
    ASSERT_EQ(m_Log.Count("Call Android : 7"), 1);
    // The next night is set up behind the win panel 3 s later; the player keeps pressing pass.
    const glm::vec2 pass = CentreOf("PassButton");
    // Twenty rounds of half a second press pass for about 10 s, both before and after the next
    // night is set up at 3 s.
    for (int i = 0; i < 20; ++i) {
        Tap(controls::kPass);
        ClickAt(pass);
        Simulate(0.5);
    }
    // Another minute, in steps of 0.05 s, so that a pass accepted by mistake would have time to
    // play out and change the counts.
    Simulate(60.0, 0.05);
    EXPECT_EQ(m_Manager->EvacNight(), GameManager::kNightsToWin) << "no fifteenth night";
    EXPECT_EQ(m_Log.Count("Run won"), 1);
    EXPECT_EQ(m_Log.Count("Call Android : 7"), 1);
}

TEST_F(YardControlsTest, ARestartFromTheWinPanelPlaysAtNormalSpeed) {
    // Sped up, the win panel's intro (game time) ends before the next night (real time) would
    // switch the speed-up off, so its restart is pressed with the speed-up still on.
    WinWithTheSpeedUpOn();
    WinPanel* win = UIManager::Instance()->WinPanel.Get();
    // The limit of 2.5 s stays under the 3 s after which the next night is set up, so the speed-up
    // is still on when restart is clicked.
    ASSERT_TRUE(StepUntil([&] { return win->TakesTouches(); }, 2.5));
    ASSERT_TRUE(m_Player->IsSpeedUp());
    const engine::UiRect& r = win->restartBtn->GetObject().GetComponent<engine::RectTransform>()->ScreenRect();
    ClickAt((r.min + r.max) * 0.5f);
    Simulate(0.5);
    // The click loads the scene again, so the manager is looked up afresh. From here m_Manager
    // serves only for the comparison and is not to be followed.
    GameManager* fresh = GameManager::FindInstance();
    ASSERT_NE(fresh, m_Manager) << "the yard was loaded afresh";
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(fresh->player->IsSpeedUp());
    // Two simulated seconds must move the game clock by 2, give or take 0.1; at double speed it
    // would move by 4.
    const float clock = fresh->GameTime();
    Simulate(2.0);
    EXPECT_NEAR(fresh->GameTime() - clock, 2.0f, 0.1f) << "the new run's clock runs at normal speed";
}

TEST_F(YardControlsTest, TheMarkFeedbackNeverLeavesAMarkButtonOverTheNextPassNorHidesItWhenZoomed) {
    // Mark someone ordinary, zoom out before the 1.2 s mark feedback ends.
    MakeNightClean();
    // Marking needs the zoomed view, and the night was made clean first so that whoever is aimed
    // at is an ordinary evacuee.
    ZoomIn();
    ASSERT_TRUE(AimAtSomeone());
    Tap(controls::kMark);
    Step();
    ASSERT_TRUE(m_Player->Decided());
    // Zooming out one step after the mark leaves its feedback running while the HUD changes to the
    // unzoomed layout.
    Tap(controls::kZoom);
    Simulate(0.3);
    Tap(controls::kSpeedUp);
    ASSERT_TRUE(WaitForArrivals());
    // A wrong mark the guards absorb still counts the night; the HUD says so.
    EXPECT_EQ(HudText(m_Hud->evacNightText), "1/14");
    // The wrong mark costs one guard damage and finds no anomaly, while the night itself is
    // counted above.
    EXPECT_EQ(HudText(m_Hud->guardDamageText), "1/3");
    EXPECT_EQ(HudText(m_Hud->findAbnormalText), "0");
    // Decided() turns false once the next night is ready for a choice, which is the state the
    // button checks need.
    ASSERT_TRUE(StepUntil([&] { return !m_Player->Decided(); }, 4.0));
    Step();
    EXPECT_FALSE(Shown("MarkButton")) << "zoomed out: no mark button";
    EXPECT_FALSE(Shown("AimSign"));
    ClickAt(CentreOf("PassButton"));
    EXPECT_TRUE(m_Player->Decided()) << "the next night's pass tap lands on Pass";

    // Zoomed across a night change: the next night has its mark button and aim sign.
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_TRUE(StepUntil([&] { return !m_Player->Decided(); }, 4.0));
    MakeNightClean();
    ZoomIn();
    ASSERT_TRUE(AimAtSomeone());
    Tap(controls::kMark);
    Step();
    // ZoomOut already takes 0.6 s, and with the second below that makes 1.6 s since the mark, past
    // the 1.2 s feedback.
    ZoomOut();
    Simulate(1.0);  // the feedback ends and shows the mark button, zoomed out
    ZoomIn();        // which the zoom hides again: decided
    Tap(controls::kSpeedUp);
    ASSERT_TRUE(WaitForArrivals());
    ASSERT_TRUE(StepUntil([&] { return !m_Player->Decided(); }, 4.0));
    Step();
    // The zoom has to last across the night change, or the checks below would be looking at the
    // unzoomed layout.
    ASSERT_TRUE(m_Player->IsZoom());
    EXPECT_TRUE(Shown("MarkButton")) << "zoomed in on a new night: the mark button is there";
    EXPECT_TRUE(Shown("AimSign"));
    EXPECT_TRUE(Touchable("MarkButton"));
}

TEST_F(YardControlsTest, NoTwoControlsShareAPlaceAtAnyWindowSizeAsButtonsOrAsHints) {
    // Everything the HUD can show, shown at once; nothing may cover anything else.
    m_Hud->SetMarkBtn(true);
    // Pass and Mark normally take turns, but here they are shown together so that their places are
    // compared too.
    m_Hud->SetPassBtn(true);
    m_Hud->SetSpeedUpBtn(true);
    m_Hud->SetNightVisionBtn(true);
    m_Hud->SetZoomHL(true);
    m_Hud->SetPassAnimation(true);
    const char* kParts[] = {"PassButton", "MarkButton", "SpeedUpButton", "ZoomButton", "NightVisionButton", "ZoomBar",
                            "PauseButton", "Battery", "GameTime", "Counts", "PassFeedback"};
    // Narrow, wide and upright windows; with three styles and six sizes, 18 layouts are checked.
    const glm::ivec2 kWindows[] = {glm::ivec2(800, 600), glm::ivec2(1280, 720), glm::ivec2(1280, 1024), glm::ivec2(1920, 1080),
                                   glm::ivec2(2560, 1080), glm::ivec2(720, 1280)};
    for (ControlStyle style : {ControlStyle::Buttons, ControlStyle::KeyHints, ControlStyle::PadHints}) {
        m_Hud->SetStyle(style);
        for (glm::ivec2 window : kWindows) {
            SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(style) << ", " << window.x << "x" << window.y);
            m_Ui->SetScreenSize(window);
            // The layout is worked out again before any rectangle is read, or the rectangles would
            // belong to the size before.
            m_Ui->UpdateLayout();
            // The frame statistics (F3) count as one more part: they must cover none of the HUD.
            engine::StatsOverlay stats;
            const engine::OverlayList& list = stats.Build(engine::FrameStats{}, 16.6, window);
            ASSERT_FALSE(list.Vertices().empty());
            // Starts inside out, with the minimum far above the maximum, so that the first vertex
            // sets both corners. The check for vertices above keeps it from staying that way.
            engine::UiRect statsBox{glm::vec2(1e9f), glm::vec2(-1e9f)};
            for (const engine::OverlayVertex& v : list.Vertices()) {
                statsBox.min = glm::min(statsBox.min, v.position);
                statsBox.max = glm::max(statsBox.max, v.position);
            }
            // Each part is compared with those already in the list and then added, so each pair is
            // tested once. Eleven parts and the statistics make 12 rectangles and 66 pairs for a
            // layout.
            std::vector<std::pair<const char*, engine::UiRect>> rects{{"the frame statistics", statsBox}};
            for (const char* name : kParts) {
                engine::Object* o = m_Hud->GetObject().Find(name);
                ASSERT_NE(o, nullptr) << name;
                const engine::UiRect r = o->GetComponent<engine::RectTransform>()->ScreenRect();
                EXPECT_GE(r.min.x, 0.0f) << name;
                EXPECT_GE(r.min.y, 0.0f) << name;
                EXPECT_LE(r.max.x, static_cast<float>(window.x)) << name;
                EXPECT_LE(r.max.y, static_cast<float>(window.y)) << name;
                // The comparisons are strict, so parts may touch: one ending at x = 100 and
                // another starting at 100 do not overlap.
                for (const auto& [other, q] : rects)
                    EXPECT_FALSE(r.min.x < q.max.x && q.min.x < r.max.x && r.min.y < q.max.y && q.min.y < r.max.y)
                        << name << " overlaps " << other;
                rects.emplace_back(name, r);
            }
        }
    }
}

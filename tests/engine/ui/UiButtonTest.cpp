/*
 * Checks when a pointer sequence counts as a button press, and what the UI tells the game about
 * pointers that are over it. Pointer events are queued by pointer id and take effect in the next
 * Step, after which the tests read press counters, tints or the UI's pointer queries. The
 * fixture's A and B live through a whole test, so tests with several cases reset the counters, or
 * build and destroy their own panel over A. Each case also has to leave its pointer released or
 * moved away, or the next one would start with a press in progress.
 */
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LookPad.h"
#include "tests/engine/ui/UiTest.h"

#include <vector>

using namespace engine;
using ui_test::UiTest;

namespace {

/// Two buttons side by side on a 1920 x 1080 window: A at (760, 540), B at (1160, 540), each
/// 200 x 100 pixels.
class UiButtonTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_Canvas = MakeCanvas();
        m_A = MakeButton("A", {-200, 0}, m_PressesA);
        m_B = MakeButton("B", {200, 0}, m_PressesB);
        // Runs a frame so that the buttons are laid out before a test aims at them by window
        // position.
        Step();
    }

    // The press handler keeps a reference to the counter, so the counter has to outlive the
    // button; the fixture passes its own members.
    Button* MakeButton(const std::string& name, glm::vec2 position, int& presses) {
        Object* o = MakeImage(m_Canvas, name, position, {200, 100});
        auto* button = o->AddComponent<Button>();
        button->AddPressHandler([&presses] { ++presses; });
        return button;
    }

    static constexpr glm::vec2 kOnA{760, 540};
    static constexpr glm::vec2 kOnB{1160, 540};
    // Below both buttons: they cover y 490 to 590, and this point is at y 900.
    static constexpr glm::vec2 kNowhere{960, 900};

    Object* m_Canvas = nullptr;
    Button* m_A = nullptr;
    Button* m_B = nullptr;
    int m_PressesA = 0;
    int m_PressesB = 0;
};

}  // namespace

TEST_F(UiButtonTest, APressIsPointerDownAndUpOnTheSameButton) {
    enum class Kind { Down, Move, Up };
    struct Event {
        Kind kind;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        int pressesA, pressesB;
    };
    const Case kCases[] = {
        {"down and up on A", {{Kind::Down, kOnA}, {Kind::Up, kOnA}}, 1, 0},
        {"down on A, up on B", {{Kind::Down, kOnA}, {Kind::Move, kOnB}, {Kind::Up, kOnB}}, 0, 0},
        {"off A and back before up", {{Kind::Down, kOnA}, {Kind::Move, kNowhere}, {Kind::Move, kOnA}, {Kind::Up, kOnA}}, 1, 0},
        {"down elsewhere, up on B", {{Kind::Down, kNowhere}, {Kind::Move, kOnB}, {Kind::Up, kOnB}}, 0, 0},
        {"down on B, up elsewhere", {{Kind::Down, kOnB}, {Kind::Up, kNowhere}}, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A and B are shared by all cases, so counts left from the previous case would add up.
        m_PressesA = m_PressesB = 0;
        for (const Event& e : c.events) {
            // One event per frame: a press must survive the frames in between.
            if (e.kind == Kind::Down) PointerDown(1, e.at);
            if (e.kind == Kind::Move) PointerMove(1, e.at);
            if (e.kind == Kind::Up) PointerUp(1, e.at);
            Step();
        }
        EXPECT_EQ(m_PressesA, c.pressesA);
        EXPECT_EQ(m_PressesB, c.pressesB);
    }
}

TEST_F(UiButtonTest, AButtonInACanvasGroupThatTakesNoTouchesIgnoresClicks) {
    // A panel over button A, holding a button of its own; its group stops taking touches.
    Object* panel = Create("panel", m_Canvas);
    auto* group = panel->AddComponent<CanvasGroup>();
    int panelPresses = 0;
    // Same place and size as A, but created later on the same canvas, so it lies in front and gets
    // the tap first.
    Object* panelButton = MakeImage(panel, "panel button", {-200, 0}, {200, 100});
    panelButton->AddComponent<Button>()->AddPressHandler([&] { ++panelPresses; });
    Step();
    TapAt(kOnA);
    ASSERT_EQ(panelPresses, 1) << "the panel's button is on top while the group takes touches";
    ASSERT_EQ(m_PressesA, 0);

    // The counters are not reset here: panelPresses staying at 1 while m_PressesA goes from 0 to 1
    // shows that the second tap went to A alone.
    group->SetBlocksRaycasts(false);
    Step();
    TapAt(kOnA);
    EXPECT_EQ(panelPresses, 1) << "a group that takes no touches ignores clicks";
    EXPECT_EQ(m_PressesA, 1) << "the click falls through to the button behind";
}

TEST_F(UiButtonTest, ANonInteractableButtonIgnoresClicksButStillCoversWhatIsBehind) {
    struct Case {
        const char* name;
        void (*disable)(Button& button, CanvasGroup& group);
        // Switching the component off stops presses like the other two ways, but leaves the image
        // without the disabled tint.
        bool showsDisabledTint;
    };
    const Case kCases[] = {
        {"button not interactable", [](Button& b, CanvasGroup&) { b.SetInteractable(false); }, true},
        {"group not interactable", [](Button&, CanvasGroup& g) { g.SetInteractable(false); }, true},
        {"button component disabled", [](Button& b, CanvasGroup&) { b.SetEnabled(false); }, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own panel over A, because the disabling is not undone afterwards.
        Object* panel = Create("panel", m_Canvas);
        auto* group = panel->AddComponent<CanvasGroup>();
        Object* top = MakeImage(panel, "top", {-200, 0}, {200, 100});
        auto* button = top->AddComponent<Button>();
        int presses = 0;
        button->AddPressHandler([&] { ++presses; });
        c.disable(*button, *group);
        Step();
        m_PressesA = 0;
        TapAt(kOnA);
        EXPECT_EQ(presses, 0);
        EXPECT_EQ(m_PressesA, 0) << "a non-interactable button still blocks the one behind it";
        // Calls the button directly, without a pointer, so this checks the button's own refusal
        // and not the hit test.
        button->Press();
        EXPECT_EQ(presses, 0) << "not even a scripted press";
        // Compares two booleans, so the case that expects no disabled tint fails if the tint does
        // appear.
        EXPECT_EQ(top->GetComponent<Image>()->Tint() == Selectable::kDefaultDisabledColor, c.showsDisabledTint);
        // The handler refers to this iteration's presses variable, so the panel goes before the
        // next case; it would also cover A there.
        panel->Destroy();
        Step();
    }
}

TEST_F(UiButtonTest, AHeldButtonShowsItsPressedTintUntilReleased) {
    PointerDown(1, kOnA);
    Step();
    EXPECT_TRUE(m_A->IsPressed());
    // Quads come in drawing order: A was created first and is quad 0, B is quad 1.
    ui_test::Quad a = Quads()[0];
    EXPECT_EQ(a.color, Selectable::kDefaultPressedColor) << "white image times the pressed tint";
    EXPECT_EQ(Quads()[1].color, Selectable::kDefaultNormalColor) << "B is not pressed";
    PointerUp(1, kOnA);
    Step();
    EXPECT_FALSE(m_A->IsPressed());
    EXPECT_EQ(Quads()[0].color, Selectable::kDefaultNormalColor);
}

TEST_F(UiButtonTest, EachPointerPressesItsOwnButton) {
    PointerDown(1, kOnA);
    PointerDown(2, kOnB);
    Step();
    EXPECT_TRUE(m_A->IsPressed());
    EXPECT_TRUE(m_B->IsPressed());
    PointerUp(2, kOnB);
    Step();
    EXPECT_EQ(m_PressesB, 1);
    EXPECT_EQ(m_PressesA, 0) << "finger 1 still holds A";
    EXPECT_TRUE(m_A->IsPressed());
    // A second finger lands on A and leaves it; finger 1 then lifts on A.
    PointerDown(3, kOnA);
    // Finger 3 goes down, leaves and lifts within a single frame. Its release off A counts as no
    // press and must not end finger 1's hold, so the total for A is 1, from finger 1 alone.
    PointerMove(3, kNowhere);
    PointerUp(3, kNowhere);
    PointerUp(1, kOnA);
    Step();
    EXPECT_EQ(m_PressesA, 1);
    EXPECT_FALSE(m_A->IsPressed());
}

TEST_F(UiButtonTest, PointerOverUiTellsTheGameWhichDragsAreNotLooking) {
    Object* pad = MakeImage(m_Canvas, "look pad", {0, -480}, {1920, 100});  // window y [970, 1070)
    pad->AddComponent<LookPad>();
    // Fully transparent, yet it still takes the pointer, as the queries below show.
    pad->GetComponent<Image>()->SetColor(glm::vec4(0.0f));
    const glm::vec2 kOnPad{960, 1020};
    Step();
    EXPECT_TRUE(Ui().TakesPointerAt(kOnA));
    EXPECT_TRUE(Ui().TakesPointerAt(kOnPad)) << "the pad takes the pointer: the device must not look with it too";
    EXPECT_FALSE(Ui().TakesPointerAt(kNowhere));
    // What the device layer is told: a click on the pad is a click on the view (it may grab the
    // mouse for looking), one on a button never is.
    using Target = engine::PointerInput::Target;
    EXPECT_EQ(Ui().TargetAt(kOnA), Target::Control);
    EXPECT_EQ(Ui().TargetAt(kOnPad), Target::LookSurface);
    EXPECT_EQ(Ui().TargetAt(kNowhere), Target::View);
    using Kind = PointerEvent::Kind;
    struct Event {
        Kind kind;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        bool mouse;
        std::vector<Event> events;
        // For a finger, what counts is where it went down: dragged off a button it is still over
        // the UI, dragged onto one from the view it is not. A mouse counts by hovering, with no
        // button held. The look pad never counts, although it takes the pointer.
        bool overUi;
    };
    const Case kCases[] = {
        {"no pointer", false, {}, false},
        {"mouse hovering a button", true, {{Kind::Move, kOnA}}, true},
        {"mouse hovering nothing", true, {{Kind::Move, kNowhere}}, false},
        {"mouse released over a button", true, {{Kind::Down, kOnA}, {Kind::Up, kOnA}}, true},
        {"finger holding a button", false, {{Kind::Down, kOnA}}, true},
        {"finger dragged off a button", false, {{Kind::Down, kOnA}, {Kind::Move, kNowhere}}, true},
        {"finger dragging the view across a button", false, {{Kind::Down, kNowhere}, {Kind::Move, kOnA}}, false},
        {"finger lifted from a button", false, {{Kind::Down, kOnA}, {Kind::Up, kOnA}}, false},
        {"finger dragging on the look pad", false, {{Kind::Down, kOnPad}, {Kind::Move, kOnPad + glm::vec2(30, 0)}}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const int id = c.mouse ? kMouse : 3;
        // The whole sequence arrives in one frame, unlike the press test above, which steps after
        // each event.
        for (const Event& e : c.events) Push(e.kind, id, e.at);
        Step();
        // Asked without an id, the question covers any pointer; with only one in play, both forms
        // must agree.
        EXPECT_EQ(Ui().PointerOverUi(), c.overUi);
        EXPECT_EQ(Ui().PointerOverUi(id), c.overUi);
        // Out of the way for the next case: fingers lift, the mouse moves off.
        Push(c.mouse ? Kind::Move : Kind::Up, id, kNowhere);
        Step();
        ASSERT_FALSE(Ui().PointerOverUi());
    }
}

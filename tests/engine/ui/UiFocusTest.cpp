#include "engine/core/Time.h"
#include "engine/input/UiControls.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiFocus.h"
#include "tests/engine/ui/UiTest.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace engine;
using ui_test::UiTest;

namespace {

constexpr MoveDirection kUp = MoveDirection::Up;
constexpr MoveDirection kDown = MoveDirection::Down;
constexpr MoveDirection kLeft = MoveDirection::Left;
constexpr MoveDirection kRight = MoveDirection::Right;

/// Keys and pads through the named ui_controls, as the device layer feeds them, on a 1920 x 1080
/// window whose canvases are 1:1 (canvas position (x, y) is window pixel (960 + x, 540 - y)).
class UiFocusTest : public UiTest {
protected:
    /// One press and release of a menu control, then the frame that reads it.
    void Press(std::string_view control) {
        Tap(control);
        Step();
    }
    void Press(MoveDirection direction) { Press(ui_controls::DirectionControl(direction)); }

    Button* MakeButton(Object* parent, const std::string& name, glm::vec2 position, glm::vec2 size = {200, 100}) {
        Object* o = MakeImage(parent, name, position, size);
        auto* button = o->AddComponent<Button>();
        button->AddPressHandler([this, name] { ++m_Presses[name]; });
        return button;
    }
    /// An image covering the whole of its parent that takes pointers (a modal panel's plate).
    Object* MakePlate(Object* parent, const std::string& name) {
        Object* o = Create(name, parent);
        o->AddComponent<RectTransform>()->Stretch();
        o->AddComponent<Image>()->SetColor({0, 0, 0, 0.6f});
        return o;
    }
    std::string FocusedName() {
        const Selectable* focused = Ui().Focused();
        return focused ? focused->GetObject().Name() : "(none)";
    }
    static glm::vec2 Window(glm::vec2 canvas) { return {960.0f + canvas.x, 540.0f - canvas.y}; }

    std::map<std::string, int> m_Presses;
};

TEST_F(UiFocusTest, DirectionsMoveTheFocusThroughAGridAndStopAtItsEdges) {
    Object* canvas = MakeCanvas();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            MakeButton(canvas, "r" + std::to_string(row) + "c" + std::to_string(column),
                       {-300.0f + 300.0f * static_cast<float>(column), 200.0f - 200.0f * static_cast<float>(row)});
    Step();
    ASSERT_EQ(Ui().Focused(), nullptr);
    ASSERT_FALSE(Ui().FocusShown());

    // Enter is the game's key too: with nothing focused it picks no control of its own.
    Press(ui_controls::kSubmit);
    Press(ui_controls::kSubmit);
    EXPECT_EQ(Ui().Focused(), nullptr);
    // With nothing focused, a direction focuses the control nearest the top-left, shown.
    Press(kDown);
    EXPECT_EQ(FocusedName(), "r0c0");
    EXPECT_TRUE(Ui().FocusShown());
    struct Move {
        MoveDirection direction;
        const char* focused;
    };
    const Move kMoves[] = {{kRight, "r0c1"}, {kRight, "r0c2"}, {kRight, "r0c2"}, {kDown, "r1c2"}, {kDown, "r2c2"},
                           {kDown, "r2c2"},  {kLeft, "r2c1"},  {kUp, "r1c1"},    {kLeft, "r1c0"}, {kLeft, "r1c0"},
                           {kUp, "r0c0"},    {kUp, "r0c0"},    {kDown, "r1c0"},  {kRight, "r1c1"}};
    for (std::size_t i = 0; i < std::size(kMoves); ++i) {
        SCOPED_TRACE(i);
        Press(kMoves[i].direction);
        EXPECT_EQ(FocusedName(), kMoves[i].focused);
    }
    EXPECT_TRUE(m_Presses.empty()) << "moving presses nothing";
}

TEST_F(UiFocusTest, TheNearestCandidateThatWayWinsAlongTheAxisBeforeAcross) {
    // Centres in window pixels (y down) around a focused control at (500, 500).
    struct Spot {
        const char* name;
        glm::vec2 centre;
    };
    const Spot kSpots[] = {
        {"from", {500, 500}},
        {"straightRight", {900, 500}},    // 400 along
        {"diagonalRight", {650, 650}},    // 150 along, 150 across: 450 with the weight of 2
        {"slightlyRight", {520, 100}},    // in the right half-plane, but far across: 20 + 800
        {"straightDown", {500, 800}},     // 300 along
        {"nearAboveLeft", {300, 450}},    // left: 200 + 100; up: 50 + 400
        {"farAbove", {500, 100}},         // up: 400
    };
    std::vector<FocusCandidate> candidates;
    std::map<const Selectable*, std::string> names;
    for (const Spot& spot : kSpots) {
        auto* button = Create(spot.name)->AddComponent<Button>();
        candidates.push_back({button, spot.centre});
        names[button] = spot.name;
    }
    const FocusCandidate& from = candidates[0];
    struct Case {
        MoveDirection direction;
        const char* expected;
    };
    const Case kCases[] = {{kRight, "straightRight"}, {kDown, "straightDown"}, {kLeft, "nearAboveLeft"}, {kUp, "farAbove"}};
    for (const Case& c : kCases) {
        const FocusCandidate* next = UiFocus::Nearest(from.centre, c.direction, candidates, from.selectable);
        ASSERT_NE(next, nullptr) << c.expected;
        EXPECT_EQ(names[next->selectable], c.expected);
    }
    // Only centres strictly beyond the focused one count: nothing lies further right than this.
    EXPECT_EQ(UiFocus::Nearest({900, 500}, kRight, candidates, candidates[1].selectable), nullptr);
    EXPECT_EQ(names[UiFocus::NearestTopLeft(candidates)->selectable], "farAbove");
}

TEST_F(UiFocusTest, FocusNeverReachesWhatIsBehindAModalPlateNorANonNavigableControl) {
    Object* menu = MakeCanvas("Menu");
    Button* play = MakeButton(menu, "Play", {0, 200});
    Button* settings = MakeButton(menu, "Settings", {0, 0});
    MakeButton(menu, "Quit", {0, -200});
    Ui().SetFocus(settings);

    // A panel on a canvas above: a full-screen plate, two buttons along its bottom with a HUD's
    // on-screen key between them, and a slider switched off for keys.
    Object* panel = MakeCanvas("Panel", 1);
    MakePlate(panel, "Plate");
    MakeButton(panel, "Cancel", {-300, -300});
    MakeButton(panel, "Apply", {300, -300});
    Object* key = MakeImage(panel, "HudKey", {0, -300}, {200, 100});
    auto* control = key->AddComponent<ControlButton>();
    control->SetControlName("Mark");
    Object* sliderObject = MakeImage(panel, "PointerOnlySlider", {0, 0}, {600, 40});
    sliderObject->AddComponent<Slider>()->SetNavigable(false);
    Step();

    // The focused "Settings" is behind the plate: the press enters the panel at its top-left.
    Press(kDown);
    EXPECT_EQ(FocusedName(), "Cancel");
    EXPECT_FALSE(settings->ShowsFocus());
    const std::vector<MoveDirection> kSweep = {kRight, kRight, kUp, kUp, kLeft, kLeft, kDown, kUp, kRight, kDown, kLeft, kUp};
    for (MoveDirection d : kSweep) {
        Press(d);
        const std::string name = FocusedName();
        EXPECT_TRUE(name == "Cancel" || name == "Apply") << name;
    }
    Press(kLeft);
    Press(kRight);
    EXPECT_EQ(FocusedName(), "Apply") << "straight past the on-screen key";

    // Neither the game nor the mouse can focus a control that is not navigable.
    Ui().SetFocus(control);
    EXPECT_EQ(FocusedName(), "Apply");
    EXPECT_TRUE(m_Log.Contains("HudKey"));
    PointerMove(kMouse, Window({0, -300}));
    Step();
    EXPECT_EQ(FocusedName(), "Apply");
    // ...nor can the mouse over the plate reach the menu behind it.
    PointerMove(kMouse, Window({0, 200}));
    Step();
    EXPECT_EQ(FocusedName(), "Apply");

    // Closed, the panel's button is gone: the press comes back to what the game focused.
    panel->SetActive(false);
    Step();
    Press(kUp);
    EXPECT_EQ(FocusedName(), "Settings");
    Press(kUp);
    EXPECT_EQ(Ui().Focused(), play);
    Press(ui_controls::kSubmit);
    EXPECT_EQ(m_Presses["Play"], 1);
    EXPECT_EQ(m_Presses["Cancel"] + m_Presses["Apply"] + m_Presses["Settings"], 0);
}

TEST_F(UiFocusTest, SubmitPressesTheFocusedButtonOnceTheFocusShowsAndTintsItPressedForAMoment) {
    Object* canvas = MakeCanvas();
    Button* a = MakeButton(canvas, "A", {-200, 0});
    MakeButton(canvas, "B", {200, 0});
    Ui().SetFocus(a);
    Step();
    Image* face = a->GetObject().GetComponent<Image>();
    EXPECT_EQ(face->Tint(), a->NormalColor()) << "focused, but nobody is using keys yet";

    Press(ui_controls::kSubmit);
    EXPECT_EQ(m_Presses["A"], 0) << "the first press only shows where the focus is";
    EXPECT_TRUE(Ui().FocusShown());
    EXPECT_EQ(face->Tint(), a->FocusedColor());

    Press(ui_controls::kSubmit);
    EXPECT_EQ(m_Presses["A"], 1);
    EXPECT_EQ(face->Tint(), a->PressedColor());
    Simulate(Button::kSubmitTintSeconds + 0.05);
    EXPECT_EQ(face->Tint(), a->FocusedColor()) << "pressed for a moment, then focused again";
    EXPECT_EQ(m_Presses["B"], 0);

    // Held down, a submit key presses once: a press is an edge, not a level.
    GetInput().PressButton(ui_controls::kSubmit);
    Simulate(1.0);
    GetInput().ReleaseButton(ui_controls::kSubmit);
    Step();
    EXPECT_EQ(m_Presses["A"], 2);

    // A pointer hides the focus again: the next submit only shows it.
    PointerMove(kMouse, {10, 10});
    Step();
    Press(ui_controls::kSubmit);
    EXPECT_EQ(m_Presses["A"], 2);
    Press(ui_controls::kSubmit);
    EXPECT_EQ(m_Presses["A"], 3);
}

TEST_F(UiFocusTest, AFocusedSliderStepsAlongItsAxisAndClampsInsteadOfMovingTheFocus) {
    struct Case {
        const char* name;
        SliderDirection direction;
        float min, max;
        bool whole;
        float step;  // 0: the default
        float start;
        std::vector<MoveDirection> presses;
        float expected;
        int changes;
    };
    const Case kCases[] = {
        {"a twentieth of the range by default", SliderDirection::LeftToRight, 0, 1, false, 0, 0.5f, {kRight, kRight, kLeft}, 0.55f, 3},
        {"clamped at the maximum", SliderDirection::LeftToRight, 0, 1, false, 0, 0.97f, {kRight, kRight}, 1.0f, 1},
        {"clamped at the minimum", SliderDirection::LeftToRight, 0, 1, false, 0, 0.02f, {kLeft, kLeft, kLeft}, 0.0f, 1},
        {"whole numbers step by one", SliderDirection::LeftToRight, 0, 10, true, 0, 5, {kRight, kRight}, 7, 2},
        {"a step of its own", SliderDirection::LeftToRight, 0, 100, false, 10, 50, {kLeft, kLeft}, 30, 2},
        {"whole numbers never step by less than one", SliderDirection::LeftToRight, 0, 10, true, 0.3f, 5, {kRight}, 6, 1},
        {"right to left: right lowers it", SliderDirection::RightToLeft, 0, 1, false, 0, 0.5f, {kRight}, 0.45f, 1},
        {"bottom to top: up raises it", SliderDirection::BottomToTop, 0, 1, false, 0, 0.5f, {kUp, kUp, kDown}, 0.55f, 3},
        {"top to bottom: down raises it", SliderDirection::TopToBottom, 0, 1, false, 0, 0.5f, {kDown}, 0.55f, 1},
        {"a range running downwards moves the handle the way pressed", SliderDirection::BottomToTop, 60, 10, false, 0, 60, {kUp}, 57.5f, 1},
    };
    Object* canvas = MakeCanvas();
    // Neighbours on every side, so a press that moved the focus would leave the slider.
    MakeButton(canvas, "Above", {0, 300});
    MakeButton(canvas, "Below", {0, -300});
    MakeButton(canvas, "LeftOf", {-600, 0});
    MakeButton(canvas, "RightOf", {600, 0});
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const bool horizontal = c.direction == SliderDirection::LeftToRight || c.direction == SliderDirection::RightToLeft;
        Object* o = MakeImage(canvas, "Slider", {0, 0}, horizontal ? glm::vec2(600, 40) : glm::vec2(40, 400));
        auto* slider = o->AddComponent<Slider>();
        slider->SetDirection(c.direction);
        slider->SetRange(c.min, c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetNavigationStep(c.step);
        slider->SetValueWithoutNotify(c.start);
        int changes = 0;
        slider->AddValueChangedHandler([&](float) { ++changes; });
        Ui().SetFocus(slider);
        Step();
        Press(ui_controls::kSubmit);  // shows the focus; a slider has nothing to submit
        ASSERT_TRUE(slider->ShowsFocus());
        for (MoveDirection d : c.presses) Press(d);
        EXPECT_NEAR(slider->Value(), c.expected, 1e-4f);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(Ui().Focused(), slider);
        // Across its axis the focus moves on as from any control.
        Press(horizontal ? kUp : kRight);
        EXPECT_EQ(FocusedName(), horizontal ? "Above" : "RightOf");
        o->Destroy();
        Step();
    }
}

TEST_F(UiFocusTest, AFocusedControlTakenAwayShowsNoFocusTakesNoPressAndThePressGoesBackToTheGamesChoice) {
    struct Case {
        const char* name;
        std::function<void(Button& b, CanvasGroup& group, Object& cover)> takeAway;
    };
    const Case kCases[] = {
        {"hidden", [](Button& b, CanvasGroup&, Object&) { b.GetObject().SetActive(false); }},
        {"not interactable", [](Button& b, CanvasGroup&, Object&) { b.SetInteractable(false); }},
        {"component switched off", [](Button& b, CanvasGroup&, Object&) { b.SetEnabled(false); }},
        {"no longer navigable", [](Button& b, CanvasGroup&, Object&) { b.SetNavigable(false); }},
        {"its group faded out", [](Button&, CanvasGroup& g, Object&) { g.SetAlpha(0.0f); }},
        {"its group not interactable", [](Button&, CanvasGroup& g, Object&) { g.SetInteractable(false); }},
        {"its group taking no pointers", [](Button&, CanvasGroup& g, Object&) { g.SetBlocksRaycasts(false); }},
        {"covered by a plate", [](Button&, CanvasGroup&, Object& cover) { cover.SetActive(true); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_Presses.clear();
        Object* canvas = MakeCanvas();
        Button* home = MakeButton(canvas, "Home", {-300, 0});
        Object* groupObject = Create("Group", canvas);
        groupObject->AddComponent<RectTransform>()->Stretch();
        auto* group = groupObject->AddComponent<CanvasGroup>();
        Button* taken = MakeButton(groupObject, "Taken", {0, 0});
        Object* frame = MakeImage(&taken->GetObject(), "Frame", {0, 0}, {220, 120});
        frame->GetComponent<Image>()->SetRaycastTarget(false);
        taken->SetFocusFrame(frame);
        Object* cover = MakeImage(canvas, "Cover", {0, 0}, {400, 300});
        cover->SetActive(false);
        MakeButton(canvas, "Other", {300, 0});
        Ui().SetFocus(home);
        PointerMove(kMouse, {10.0f + static_cast<float>(&c - kCases), 10.0f});  // the focus hidden, the mouse off the controls
        Step();
        Press(kRight);  // shows the focus on Home
        ASSERT_EQ(Ui().Focused(), home);
        Press(kRight);
        ASSERT_EQ(Ui().Focused(), taken);
        ASSERT_TRUE(frame->ActiveSelf()) << "the frame shows while the focus does";

        c.takeAway(*taken, *group, *cover);
        Step();
        Step();
        EXPECT_FALSE(taken->ShowsFocus());
        EXPECT_FALSE(frame->ActiveSelf()) << "no frame on a control that a press would not reach";
        Press(ui_controls::kSubmit);
        EXPECT_TRUE(m_Presses.empty()) << "a submit neither presses it nor picks another control";
        Press(kDown);
        EXPECT_EQ(FocusedName(), "Home") << "a direction focuses the game's choice instead";
        Press(ui_controls::kSubmit);
        EXPECT_EQ(m_Presses["Home"], 1);
        canvas->Destroy();
        Step();
    }

    // A destroyed control leaves nothing focused; the game's choice gone too, the top-left.
    Object* canvas = MakeCanvas();
    Button* gone = MakeButton(canvas, "Gone", {0, 0});
    MakeButton(canvas, "TopLeft", {-300, 200});
    MakeButton(canvas, "BottomRight", {300, -200});
    Ui().SetFocus(gone);
    Step();
    gone->GetObject().Destroy();
    Step();
    EXPECT_EQ(Ui().Focused(), nullptr);
    Press(kRight);
    EXPECT_EQ(FocusedName(), "TopLeft");
}

TEST_F(UiFocusTest, TheFocusShowsWhileKeysAreInUseAndHidesAtAPointerWithoutMoving) {
    Object* canvas = MakeCanvas();
    Button* a = MakeButton(canvas, "A", {-300, 0});
    Button* b = MakeButton(canvas, "B", {0, 0});
    Button* c = MakeButton(canvas, "C", {300, 0});
    Object* frame = MakeImage(&a->GetObject(), "Frame", {0, 0}, {220, 120});
    a->SetFocusFrame(frame);
    EXPECT_FALSE(frame->ActiveSelf()) << "hidden from the moment it is set";
    Ui().SetFocus(a);
    Step();
    EXPECT_TRUE(a->HasFocus());
    EXPECT_FALSE(a->ShowsFocus());
    EXPECT_FALSE(frame->ActiveSelf());

    // The first key press after the pointer shows the focus where it is.
    Press(kRight);
    EXPECT_EQ(Ui().Focused(), a);
    EXPECT_TRUE(a->ShowsFocus());
    EXPECT_TRUE(frame->ActiveSelf());
    EXPECT_EQ(a->GetObject().GetComponent<Image>()->Tint(), a->FocusedColor());
    Press(kRight);
    EXPECT_EQ(Ui().Focused(), b);
    EXPECT_FALSE(a->HasFocus());
    EXPECT_FALSE(frame->ActiveSelf());
    EXPECT_EQ(a->GetObject().GetComponent<Image>()->Tint(), a->NormalColor());

    // Mouse motion hides it and leaves it set; motion that goes nowhere does not count.
    PointerMove(kMouse, Window({0, 400}));
    Step();
    EXPECT_FALSE(Ui().FocusShown());
    EXPECT_EQ(Ui().Focused(), b);
    EXPECT_FALSE(b->ShowsFocus());
    Press(kDown);
    EXPECT_EQ(Ui().Focused(), b) << "shown again, not moved";
    EXPECT_TRUE(b->ShowsFocus());
    PointerMove(kMouse, Window({0, 400}));
    Step();
    EXPECT_TRUE(Ui().FocusShown());

    // The mouse resting over a control focuses it, hidden; keys go on from there.
    PointerMove(kMouse, Window({300, 0}));
    Step();
    EXPECT_EQ(Ui().Focused(), c);
    EXPECT_FALSE(c->ShowsFocus());
    Press(kLeft);
    EXPECT_EQ(Ui().Focused(), c);
    Press(kLeft);
    EXPECT_EQ(Ui().Focused(), b);

    // A touch hides it as well.
    PointerDown(0, Window({0, 400}));
    PointerUp(0, Window({0, 400}));
    Step();
    EXPECT_FALSE(Ui().FocusShown());
    EXPECT_EQ(Ui().Focused(), b);

    // Cancel is read, not acted on: the game closes its own panels.
    Press(ui_controls::kCancel);
    EXPECT_TRUE(Ui().CancelPressed());
    EXPECT_FALSE(Ui().FocusShown());
    Step();
    EXPECT_FALSE(Ui().CancelPressed());
    EXPECT_TRUE(m_Presses.empty());
}

}  // namespace

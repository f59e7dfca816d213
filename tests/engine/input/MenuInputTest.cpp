/*
 * Drives the SDL device layer, Input and the UI together with hand-made SDL events, and checks
 * menu controls, held-direction repeat, binding capture and binding labels. MenuInputTest asks for
 * a host with devices and a UI; its tests pass events to HandleEvent, run a frame with Step, then
 * read Input, the pointer events or the UI focus. Events are handed over before Step, so they show
 * in the frame that follows at once. Held controls carry over from frame to frame, so a case has
 * to release what it pressed before the next begins. Two tests need no host: one feeds an Input
 * directly, the other only turns bindings into text.
 */
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/input/UiControls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/SceneTest.h"
#include "tests/support/SdlEvents.h"

#include <SDL2/SDL.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {
namespace {

using engine::InputBinding;
using engine::InputBindings;
namespace ui = engine::ui_controls;

// Touched walks these after InputBindings::kActions, so in its result a menu control stands behind
// any action pressed by the same key.
constexpr std::array<std::string_view, 6> kMenuControls = {ui::kUp, ui::kDown, ui::kLeft, ui::kRight, ui::kSubmit, ui::kCancel};

// A binding pairs a kind of device with a number from that device's own SDL numbering, so the
// number means nothing without the kind. These four helpers keep the casts from SDL's enums in one
// place.
InputBinding KeyBinding(SDL_Scancode code) { return {InputBinding::Device::Key, static_cast<int>(code)}; }
InputBinding MouseBinding(int button) { return {InputBinding::Device::Mouse, button}; }
InputBinding PadBinding(SDL_GameControllerButton button) { return {InputBinding::Device::PadButton, static_cast<int>(button)}; }
InputBinding TriggerBinding(SDL_GameControllerAxis axis) { return {InputBinding::Device::PadTrigger, static_cast<int>(axis)}; }

// A repeat adds a down edge to a button that is held and leaves the held state alone, so no up
// edge appears. PressPending looks at what has been fed since the last BeginFrame, while the
// getters look at the snapshot; that is why it turns true before GetButtonDown does and false
// again once the snapshot is taken.
TEST(InputRepeat, ARepeatReadsAsDownAgainWithNoUpAndOnlyWhileHeld) {
    engine::Input input;
    input.RepeatButton("Step");  // never pressed: nothing
    EXPECT_FALSE(input.PressPending("Step"));
    input.BeginFrame();
    EXPECT_FALSE(input.GetButtonDown("Step"));

    input.PressButton("Step");
    EXPECT_TRUE(input.PressPending("Step")) << "seen before the snapshot";
    input.BeginFrame();
    EXPECT_TRUE(input.GetButtonDown("Step"));
    EXPECT_FALSE(input.PressPending("Step"));
    input.BeginFrame();
    EXPECT_FALSE(input.GetButtonDown("Step"));
    // The frame before this showed no down edge although the button is held, so the edge seen
    // after the next BeginFrame can come only from this repeat.
    input.RepeatButton("Step");
    EXPECT_TRUE(input.PressPending("Step"));
    input.BeginFrame();
    EXPECT_TRUE(input.GetButtonDown("Step"));
    EXPECT_TRUE(input.GetButton("Step"));
    EXPECT_FALSE(input.GetButtonUp("Step"));
    // The last snapshot still says held at this point. The repeat is nevertheless refused, so it
    // has to be judged against what was fed last and not against the snapshot.
    input.ReleaseButton("Step");
    input.RepeatButton("Step");  // released first: a repeat comes too late
    input.BeginFrame();
    EXPECT_FALSE(input.GetButtonDown("Step"));
    EXPECT_TRUE(input.GetButtonUp("Step"));
}

/// The real device layer and UI as the game's host assembles them (no window: SDL's window
/// coordinates are the frame's 1280 x 720 pixels), fed SDL events by hand.
class MenuInputTest : public SceneTest {
protected:
    // Turns on the two host parts that these tests reach through GetHost(); BeforeSceneLoad fails
    // if either is absent.
    std::optional<engine::AppHostOptions> HostOptions() const override {
        engine::AppHostOptions options;
        options.devices = true;
        options.ui = true;
        return options;
    }
    // SDL's event queue belongs to the whole process, so it is emptied first and a test's input is
    // just what it feeds by hand. A failing ASSERT leaves only this function, as in any gtest
    // helper.
    void BeforeSceneLoad() override {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        m_Devices = GetHost().Devices();
        ASSERT_NE(m_Devices, nullptr);
        ASSERT_NE(GetHost().Ui(), nullptr);
    }
    /// Feeds the events, then runs one frame.
    void Frame(std::initializer_list<SDL_Event> events = {}, double seconds = kFrame) {
        for (const SDL_Event& e : events) m_Devices->HandleEvent(e);
        Step(seconds);
    }
    /// Every action and menu control that reads as held, went down or came up this frame.
    std::vector<std::string> Touched() {
        // Held alone would not do: in the frame of a release the button is no longer held but its
        // up edge still shows, and a tap may show edges without ever reading as held. The order is
        // fixed, actions first, and callers compare the whole list.
        std::vector<std::string> touched;
        auto check = [&](std::string_view name) {
            if (GetInput().GetButton(name) || GetInput().GetButtonDown(name) || GetInput().GetButtonUp(name)) touched.emplace_back(name);
        };
        for (std::string_view action : InputBindings::kActions) check(action);
        for (std::string_view control : kMenuControls) check(control);
        return touched;
    }
    const std::vector<engine::PointerEvent>& PointerEvents() { return GetHost().Pointers().Events(); }

    // Null until BeforeSceneLoad takes it from the host.
    engine::SdlInputDevices* m_Devices = nullptr;
};

TEST_F(MenuInputTest, MenuControlsComeFromArrowsDpadStickEnterAndEscapeBesideTheActions) {
    struct Case {
        const char* name;
        SDL_Event press;
        SDL_Event release;
        std::string_view control;  // empty: no menu control
        std::string_view action;   // empty: no action
    };
    // Each row must touch exactly the names it lists and no others. Return gives Pass and the
    // submit control, E gives Pass alone, and the right stick gives nothing, so a control leaking
    // into the menus fails as surely as one that is missing.
    const Case kCases[] = {
        {"up arrow", Key(true, SDL_SCANCODE_UP), Key(false, SDL_SCANCODE_UP), ui::kUp, ""},
        {"down arrow", Key(true, SDL_SCANCODE_DOWN), Key(false, SDL_SCANCODE_DOWN), ui::kDown, ""},
        {"left arrow", Key(true, SDL_SCANCODE_LEFT), Key(false, SDL_SCANCODE_LEFT), ui::kLeft, ""},
        {"right arrow", Key(true, SDL_SCANCODE_RIGHT), Key(false, SDL_SCANCODE_RIGHT), ui::kRight, ""},
        {"d-pad up", PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_UP), PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_UP), ui::kUp, ""},
        {"d-pad down", PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN), PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_DOWN), ui::kDown, ""},
        {"d-pad left", PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT), PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_LEFT), ui::kLeft, ""},
        {"d-pad right", PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), ui::kRight,
         ""},
        {"stick up", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f), ui::kUp, ""},
        {"stick down", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f), ui::kDown, ""},
        {"stick left", PadAxis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f), ui::kLeft, ""},
        {"stick right", PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f), ui::kRight, ""},
        {"Return", Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN), ui::kSubmit, "Pass"},
        {"keypad Enter", Key(true, SDL_SCANCODE_KP_ENTER), Key(false, SDL_SCANCODE_KP_ENTER), ui::kSubmit, "Pass"},
        {"pad A", PadButton(true, SDL_CONTROLLER_BUTTON_A), PadButton(false, SDL_CONTROLLER_BUTTON_A), ui::kSubmit, "Pass"},
        {"Escape", Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE), ui::kCancel, "Back"},
        {"pad B", PadButton(true, SDL_CONTROLLER_BUTTON_B), PadButton(false, SDL_CONTROLLER_BUTTON_B), ui::kCancel, "Back"},
        {"E presses Pass but works no menu", Key(true, SDL_SCANCODE_E), Key(false, SDL_SCANCODE_E), "", "Pass"},
        {"pad Start is Back but cancels no menu", PadButton(true, SDL_CONTROLLER_BUTTON_START), PadButton(false, SDL_CONTROLLER_BUTTON_START),
         "", "Back"},
        {"the right stick looks and works no menu", PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, 1.0f), PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, 0.0f), "",
         ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Frame({c.press});
        // Filled in the order Touched reports, action before control: for Return that is Pass,
        // then ui::kSubmit.
        std::vector<std::string> expected;
        if (!c.action.empty()) expected.emplace_back(c.action);
        if (!c.control.empty()) {
            expected.emplace_back(c.control);
            EXPECT_TRUE(GetInput().GetButtonDown(c.control));
        }
        EXPECT_EQ(Touched(), expected);
        // The name is still expected in this frame, now through its up edge rather than the held
        // state. Only the empty frame after it clears the list, and with it the state the next row
        // starts from.
        Frame({c.release});
        if (!c.control.empty()) {
            EXPECT_TRUE(GetInput().GetButtonUp(c.control));
        }
        EXPECT_EQ(Touched(), expected) << "up in the frame after";
        Frame();
        EXPECT_TRUE(Touched().empty());
    }
}

// Key, d-pad and stick all feed one control. It goes down once and comes up only when the last of
// the three lets go, so releasing the key and then the d-pad must leave it held with no up edge.
TEST_F(MenuInputTest, ADirectionStaysHeldWhileAnyOfItsSourcesIs) {
    Frame({Key(true, SDL_SCANCODE_DOWN), PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.9f)});
    EXPECT_TRUE(GetInput().GetButtonDown(ui::kDown));
    Frame({Key(false, SDL_SCANCODE_DOWN)});
    EXPECT_TRUE(GetInput().GetButton(ui::kDown));
    Frame({PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_DOWN)});
    EXPECT_TRUE(GetInput().GetButton(ui::kDown));
    EXPECT_FALSE(GetInput().GetButtonUp(ui::kDown));
    Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f)});
    EXPECT_TRUE(GetInput().GetButtonUp(ui::kDown));
    // A focus loss lets go of every source at once, and the next press starts afresh.
    Frame({Key(true, SDL_SCANCODE_UP), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.9f)});
    // Neither the key nor the stick sends a release of its own here; the focus loss has to stand
    // in for both.
    Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(GetInput().GetButtonUp(ui::kUp));
    // A third source is pressed while the key and stick never reported letting go. If either still
    // counted as holding the control, this press would join it and give no down edge.
    Frame({PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_UP)});
    EXPECT_TRUE(GetInput().GetButtonDown(ui::kUp));
}

// The stick has two thresholds, so a value between them keeps whatever was there before: 0.45 from
// rest presses nothing, yet after 0.6 has pressed Right, 0.4 and 0.35 keep it held and 0.25 lets
// go. At most one direction is held at a time, which keeps a diagonal push from moving a menu two
// ways.
TEST_F(MenuInputTest, TheLeftStickPressesPastHalfwayLetsGoBelowAThirdAndOnlyAlongItsStrongerAxis) {
    struct Push {
        float x, y;
        const char* held;  // the directions held after it, in MoveDirection order
    };
    // The rows are one continuous movement, so their order matters. At (0.6, 0.7) Down stays, as y
    // is the stronger axis; when y falls to 0.2 Right takes over, and a swing to x = -0.8 goes
    // straight to Left within one frame.
    const Push kPushes[] = {
        {0.3f, 0.0f, ""},         {0.45f, 0.0f, ""},      {0.6f, 0.0f, "R"},  {0.4f, 0.0f, "R"},  {0.35f, 0.0f, "R"},
        {0.25f, 0.0f, ""},        {0.25f, 0.7f, "D"},     {0.6f, 0.7f, "D"},  {0.6f, 0.2f, "R"},  {-0.8f, 0.2f, "L"},
        {-0.1f, -0.1f, ""},       {0.0f, -0.55f, "U"},    {0.0f, 0.0f, ""},
    };
    // Indexed in step with ui::kDirections, so the letters must keep that array's order: up, down,
    // left, right.
    const char kLetters[] = {'U', 'D', 'L', 'R'};
    for (const Push& p : kPushes) {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
        // y first: a pad reports its axes one at a time, and x then judges against the new y.
        Frame({PadAxis(SDL_CONTROLLER_AXIS_LEFTY, p.y), PadAxis(SDL_CONTROLLER_AXIS_LEFTX, p.x)});
        std::string held;
        for (std::size_t d = 0; d < ui::kDirections.size(); ++d)
            if (GetInput().GetButton(ui::kDirections[d])) held += kLetters[d];
        EXPECT_EQ(held, p.held);
    }
}

// Each source is held for nearly a second at three frame rates, and the down edges are timed
// against the real clock. The number and timing of repeats must not depend on the frame rate, on
// the paused game time or on the repeats SDL itself sends for a key.
TEST_F(MenuInputTest, AHeldDirectionRepeatsOnRealTimeAfterADelayThenSteadily) {
    engine::Time::SetTimeScale(0.0f);  // a paused game: its menus still step
    struct Source {
        const char* name;
        SDL_Event press;
        SDL_Event sdlRepeat;  // what SDL sends while it is held, if anything
        SDL_Event release;
    };
    // The middle event is fed again every frame while the source is held. For the arrow key it is
    // SDL's own key repeat, which must add no down edges of its own; for the d-pad it is a zeroed
    // event, whose type 0 is no input; for the stick it is a small movement that stays past the
    // threshold.
    const Source kSources[] = {
        {"arrow key", Key(true, SDL_SCANCODE_DOWN), Key(true, SDL_SCANCODE_DOWN, true), Key(false, SDL_SCANCODE_DOWN)},
        {"d-pad", PadButton(true, SDL_CONTROLLER_BUTTON_DPAD_DOWN), SDL_Event{}, PadButton(false, SDL_CONTROLLER_BUTTON_DPAD_DOWN)},
        {"stick", PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.9f), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.95f), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f)},
    };
    const double kDelay = engine::SdlInputDevices::kNavRepeatDelay;
    const double kInterval = engine::SdlInputDevices::kNavRepeatInterval;
    for (const Source& source : kSources) {
        for (double frame : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0}) {
            SCOPED_TRACE(std::string(source.name) + " at " + std::to_string(frame));
            const double start = engine::Time::RealTime();
            const double gameStart = engine::Time::GameTime();
            // Between two frames, as the device layer sees a press; it shows in the next one.
            m_Devices->HandleEvent(source.press);
            std::vector<double> downs;
            // 0.95 lies between the repeat due at 0.88 and the next at 1.00. Even the longest
            // frame, 1/30 s, can carry the last pass only to about 0.983, so every rate sees the
            // same six downs.
            while (engine::Time::RealTime() - start < 0.95) {
                Frame({source.sdlRepeat}, frame);
                if (GetInput().GetButtonDown(ui::kDown)) downs.push_back(engine::Time::RealTime() - start);
                EXPECT_FALSE(GetInput().GetButtonUp(ui::kDown));
            }
            // The press, then 0.40, 0.52, 0.64, 0.76, 0.88 s, each in the first frame at or past it.
            ASSERT_EQ(downs.size(), 6u);
            // The press itself is not delayed: it shows in the first frame after it was fed,
            // whatever that frame's length.
            EXPECT_LE(downs[0], frame + 1e-6);
            for (std::size_t i = 1; i < downs.size(); ++i) {
                // Index 0 is the press, so repeats count from 1: i = 1 is due at 0.40 and i = 5 at
                // 0.40 + 4 * 0.12 = 0.88.
                const double due = kDelay + kInterval * static_cast<double>(i - 1);
                // A frame of slack on either side, since a repeat can only show on a frame
                // boundary; the 1e-6 takes up rounding in the summed times.
                EXPECT_GE(downs[i], due - frame - 1e-6) << i;
                EXPECT_LT(downs[i], due + frame + 1e-6) << i;
            }
            EXPECT_EQ(engine::Time::GameTime(), gameStart) << "no game time passed";
            Frame({source.release}, frame);
            EXPECT_TRUE(GetInput().GetButtonUp(ui::kDown));
            bool repeatedAfterRelease = false;
            // At 1/144 s these 40 frames last about 0.28 s. That is shorter than the first delay
            // but runs well past 1.00, when the next repeat would have been due, so a repeat timer
            // left running after the release would show.
            for (int i = 0; i < 40; ++i) {
                Frame({}, frame);
                repeatedAfterRelease = repeatedAfterRelease || GetInput().GetButtonDown(ui::kDown);
            }
            EXPECT_FALSE(repeatedAfterRelease);
        }
    }
    // Submit is a press, never a repeat.
    Frame({Key(true, SDL_SCANCODE_RETURN)});
    // Counts the frame of the press itself. Return is not released in the loop below, so a submit
    // that repeated would raise the count above 1.
    int submits = GetInput().GetButtonDown(ui::kSubmit) ? 1 : 0;
    for (int i = 0; i < 90; ++i) {
        Frame();
        submits += GetInput().GetButtonDown(ui::kSubmit) ? 1 : 0;
    }
    EXPECT_EQ(submits, 1);
}

TEST_F(MenuInputTest, KeysMoveTheUiFocusInTheFrameTheyGoDownAndAHeldOneWalksAList) {
    using engine::Button;
    engine::UiSystem& ui = *GetHost().Ui();
    engine::Object* canvas = Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    std::vector<Button*> list;
    int presses = 0;
    // One column, so Down has a single way to go: the items sit 150 apart, from 400 for Item0 to
    // -350 for Item5, and being 100 high leave gaps of 50.
    for (int i = 0; i < 6; ++i) {
        engine::Object* o = Create("Item" + std::to_string(i), canvas);
        o->AddComponent<engine::RectTransform>()->Place(glm::vec2(0.5f), glm::vec2(0.5f), {0.0f, 400.0f - 150.0f * static_cast<float>(i)},
                                                        {400, 100});
        o->AddComponent<engine::Image>();
        list.push_back(o->AddComponent<Button>());
    }
    // Only Item3 counts its presses, so the count shows that Enter reached the very item the held
    // key walked to.
    list[3]->AddPressHandler([&] { ++presses; });
    ui.SetFocus(list[0]);
    Frame();

    Frame({Key(true, SDL_SCANCODE_DOWN)});
    EXPECT_TRUE(ui.FocusShown());
    EXPECT_EQ(ui.Focused(), list[0]) << "the first press shows the focus";
    // The first press only made the focus visible. The key has to come up before the next event
    // can count as a fresh press, the one that moves to Item1.
    Frame({Key(false, SDL_SCANCODE_DOWN)});
    Frame({Key(true, SDL_SCANCODE_DOWN)});
    EXPECT_EQ(ui.Focused(), list[1]) << "moved in the frame the key went down";
    // Held: repeats at 0.40 and 0.52 s walk on; let go before the third.
    for (double t = 0.0; t < 0.6; t += kFrame) Frame();
    // About 0.6 s have passed since the press that reached Item1. The repeat at 0.40 moved on to
    // Item2 and the one at 0.52 to Item3; the next, due at 0.64, never comes.
    Frame({Key(false, SDL_SCANCODE_DOWN)});
    EXPECT_EQ(ui.Focused(), list[3]);
    Frame({Key(true, SDL_SCANCODE_RETURN)});
    EXPECT_EQ(presses, 1) << "Enter presses the focused button in the frame it goes down";
    EXPECT_TRUE(GetInput().GetButtonDown("Pass")) << "and is the game's Pass as well";
    Frame({Key(false, SDL_SCANCODE_RETURN)});
}

// Each control is pressed twice: first while a capture runs, when it must reach neither Input nor
// the pointers, and then without one, when it must work as usual. The second half shows that
// swallowing the captured press leaves no trace on the control.
TEST_F(MenuInputTest, ACaptureTakesTheNextControlPressedAndSwallowsItsPressAndRelease) {
    struct Case {
        const char* name;
        SDL_Event press;
        SDL_Event release;
        InputBinding expected;
        std::string_view outside;  // what the same press feeds when nothing captures; empty: a pointer
    };
    const Case kCases[] = {
        {"a key", Key(true, SDL_SCANCODE_SPACE), Key(false, SDL_SCANCODE_SPACE), KeyBinding(SDL_SCANCODE_SPACE), "Mark"},
        {"Return", Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN), KeyBinding(SDL_SCANCODE_RETURN), "Pass"},
        {"an arrow", Key(true, SDL_SCANCODE_DOWN), Key(false, SDL_SCANCODE_DOWN), KeyBinding(SDL_SCANCODE_DOWN), ui::kDown},
        {"the left mouse button", MouseButton(true, SDL_BUTTON_LEFT, 300, 300), MouseButton(false, SDL_BUTTON_LEFT, 300, 300),
         MouseBinding(SDL_BUTTON_LEFT), ""},
        {"the right mouse button", MouseButton(true, SDL_BUTTON_RIGHT), MouseButton(false, SDL_BUTTON_RIGHT), MouseBinding(SDL_BUTTON_RIGHT),
         ""},
        {"a pad button", PadButton(true, SDL_CONTROLLER_BUTTON_A), PadButton(false, SDL_CONTROLLER_BUTTON_A),
         PadBinding(SDL_CONTROLLER_BUTTON_A), "Pass"},
        {"a shoulder", PadButton(true, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), PadButton(false, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
         PadBinding(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), ""},
        {"a trigger", PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.8f), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f),
         TriggerBinding(SDL_CONTROLLER_AXIS_TRIGGERLEFT), "Zoom"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        std::optional<InputBinding> got;
        // The callback writes to locals of this pass, so the capture has to end within it; the
        // press below sees to that. An optional with a value is the control taken, an empty one
        // means the capture was cancelled.
        m_Devices->CaptureNextBinding([&](std::optional<InputBinding> b) {
            ++calls;
            got = b;
        });
        EXPECT_TRUE(m_Devices->Capturing());
        Frame({c.press});
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.expected);
        EXPECT_FALSE(m_Devices->Capturing());
        EXPECT_TRUE(Touched().empty()) << "the captured press presses nothing";
        EXPECT_TRUE(PointerEvents().empty());
        // The capture is already over when the release arrives, so the device layer has to
        // remember which control it took. Otherwise this release would feed an up edge for a press
        // the game never saw.
        Frame({c.release});
        EXPECT_TRUE(Touched().empty()) << "nor does its release";
        EXPECT_TRUE(PointerEvents().empty());
        EXPECT_FALSE(m_Devices->MouseCaptured()) << "a captured click on the view grabs no mouse";
        EXPECT_EQ(calls, 1);

        // The capture over, the same control is the game's again.
        Frame({c.press});
        // With no name to look for, the left mouse button is checked through its pointer events;
        // for the right button and the shoulder nothing is checked here.
        if (!c.outside.empty()) {
            EXPECT_TRUE(GetInput().GetButtonDown(c.outside));
        } else if (c.expected == MouseBinding(SDL_BUTTON_LEFT)) {
            EXPECT_FALSE(PointerEvents().empty());
        }
        Frame({c.release});
        // The click outside a capture can grab the mouse for looking; letting go here keeps that
        // from reaching the next case.
        m_Devices->ReleaseMouse();
        Frame();
    }
}

// Every capture answers exactly once, with a control or with an empty optional, and the size of
// results is checked after each step so that a missing or doubled answer shows at once.
TEST_F(MenuInputTest, EscapeAFocusLossOrANewCaptureCancelsAndHeldControlsStillLetGo) {
    std::vector<std::optional<InputBinding>> results;
    // Used for several captures in turn, so the index tells which one answered: 0 Escape, 1 the
    // focus loss, 2 CancelCapture, 3 the capture that was replaced, 4 the key N.
    auto record = [&](std::optional<InputBinding> b) { results.push_back(b); };

    // A capture frees a mouse grabbed for looking, and a click while it runs grabs none.
    Frame({MouseButton(true, SDL_BUTTON_LEFT, 300, 300), MouseButton(false, SDL_BUTTON_LEFT, 300, 300)});
    ASSERT_TRUE(m_Devices->MouseCaptured());
    m_Devices->CaptureNextBinding(record);
    EXPECT_FALSE(m_Devices->MouseCaptured());
    m_Devices->CaptureMouse();
    EXPECT_FALSE(m_Devices->MouseCaptured()) << "never grabbed while capturing";

    // Escape cancels, and is neither Back nor a menu's cancel, down or up.
    Frame({Key(true, SDL_SCANCODE_ESCAPE)});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].has_value());
    EXPECT_TRUE(Touched().empty());
    Frame({Key(false, SDL_SCANCODE_ESCAPE)});
    EXPECT_TRUE(Touched().empty());

    // A key held since before the capture lets go of its action as ever; the capture goes on.
    Frame({Key(true, SDL_SCANCODE_LSHIFT)});
    ASSERT_TRUE(GetInput().GetButton("SpeedUp"));
    m_Devices->CaptureNextBinding(record);
    // This key's press went to the game before the capture began, so its release has to get
    // through as well; swallowed, it would leave SpeedUp held. A release is not a choice of
    // control either, so nothing is recorded.
    Frame({Key(false, SDL_SCANCODE_LSHIFT)});
    EXPECT_TRUE(GetInput().GetButtonUp("SpeedUp"));
    EXPECT_TRUE(m_Devices->Capturing());
    EXPECT_EQ(results.size(), 1u);

    // A focus loss cancels.
    Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[1].has_value());
    EXPECT_FALSE(m_Devices->Capturing());

    // CancelCapture tells once; a second does nothing.
    m_Devices->CaptureNextBinding(record);
    m_Devices->CancelCapture();
    m_Devices->CancelCapture();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[2].has_value());

    // A new capture cancels the one running; the new one takes the key.
    m_Devices->CaptureNextBinding(record);
    m_Devices->CaptureNextBinding(record);
    // No frame has run since the second request: the running capture is told of its cancellation
    // inside the call that replaces it.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_FALSE(results[3].has_value());
    Frame({Key(true, SDL_SCANCODE_N)});
    ASSERT_EQ(results.size(), 5u);
    EXPECT_EQ(results[4], KeyBinding(SDL_SCANCODE_N));
    EXPECT_FALSE(GetInput().GetButton("NightVision"));

    // A menu that asks for the next control from inside `done` gets it (binding a second key).
    std::optional<InputBinding> second;
    // The callback starts another capture while it is itself being called. That works only if the
    // finished capture is cleared before its callback runs; cleared afterwards, the new one would
    // be wiped out with it.
    m_Devices->CaptureNextBinding([&](std::optional<InputBinding> b) {
        results.push_back(b);
        m_Devices->CaptureNextBinding([&](std::optional<InputBinding> b2) { second = b2; });
    });
    // N was taken by the earlier capture, so its release is swallowed and does not count as the
    // next control. A goes down in the same frame and is the one taken.
    Frame({Key(false, SDL_SCANCODE_N), Key(true, SDL_SCANCODE_A)});
    EXPECT_EQ(results.back(), KeyBinding(SDL_SCANCODE_A));
    EXPECT_TRUE(m_Devices->Capturing());
    // The release of A arrives while the second capture is waiting and must not satisfy it; B, the
    // next press, does.
    Frame({Key(false, SDL_SCANCODE_A), Key(true, SDL_SCANCODE_B)});
    EXPECT_EQ(second, KeyBinding(SDL_SCANCODE_B));
    EXPECT_FALSE(m_Devices->Capturing());
    EXPECT_TRUE(Touched().empty());
}

TEST(InputBindingsLabel, ControlsGetShortNamesForMenus) {
    struct Case {
        InputBinding binding;
        const char* label;
    };
    // The labels are written for menus and part from SDL's names where those are long or unclear:
    // Return reads as Enter, and mouse buttons past the middle one go by number, X1 being button
    // 4. A key code that SDL has no name for, such as 9999, falls back to the number so the label
    // is never blank.
    const Case kCases[] = {
        {KeyBinding(SDL_SCANCODE_SPACE), "Space"},
        {KeyBinding(SDL_SCANCODE_LSHIFT), "Left Shift"},
        {KeyBinding(SDL_SCANCODE_E), "E"},
        {KeyBinding(SDL_SCANCODE_RETURN), "Enter"},
        {KeyBinding(SDL_SCANCODE_KP_ENTER), "Keypad Enter"},
        {KeyBinding(SDL_SCANCODE_UP), "Up Arrow"},
        {KeyBinding(SDL_SCANCODE_ESCAPE), "Escape"},
        {MouseBinding(SDL_BUTTON_LEFT), "LMB"},
        {MouseBinding(SDL_BUTTON_RIGHT), "RMB"},
        {MouseBinding(SDL_BUTTON_MIDDLE), "MMB"},
        {MouseBinding(SDL_BUTTON_X1), "Mouse 4"},
        {PadBinding(SDL_CONTROLLER_BUTTON_A), "Pad A"},
        {PadBinding(SDL_CONTROLLER_BUTTON_Y), "Pad Y"},
        {PadBinding(SDL_CONTROLLER_BUTTON_START), "Pad Start"},
        {PadBinding(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), "Pad RB"},
        {PadBinding(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "Pad Left"},
        {TriggerBinding(SDL_CONTROLLER_AXIS_TRIGGERLEFT), "Pad LT"},
        {TriggerBinding(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), "Pad RT"},
        {{InputBinding::Device::Key, 9999}, "Key 9999"},
    };
    // Label is for display and Format for the stored text, so the two may differ: Return is Enter
    // in a menu but stays Key:Return when written. Format is printed on failure to tell which
    // binding was wrong.
    for (const Case& c : kCases) EXPECT_EQ(InputBindings::Label(c.binding), c.label) << InputBindings::Format(c.binding);
    // The list keeps the order of the bindings and puts the separator only between entries, so an
    // empty list gives an empty string.
    EXPECT_EQ(InputBindings::LabelList(InputBindings::Defaults("Mark")), "LMB / Space / Pad RT");
    EXPECT_EQ(InputBindings::LabelList({}), "");
    // The preference file's text stays as it was.
    EXPECT_EQ(InputBindings::Format(KeyBinding(SDL_SCANCODE_RETURN)), "Key:Return");
}

}  // namespace
}  // namespace testing_support

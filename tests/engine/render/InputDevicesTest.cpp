/*
 * Drives the SDL device layer with made-up events and checks what comes out at its two ends: the
 * named buttons and axes of the engine's input, and the pointer feed that a UI reads. Events
 * mostly go straight into the devices, and a stepped frame then publishes them, so a test feeds
 * first, steps, and only then looks at the result. Tests of the queue itself push into SDL and let
 * the frame do the polling. The text form of bindings and the pointer feed are also tested alone,
 * without an engine.
 */
#include "engine/core/Time.h"
#include "engine/input/InputBindings.h"
#include "engine/input/PointerEvents.h"
#include "engine/input/SdlInputDevices.h"
#include "engine/prefs/Prefs.h"
#include "tests/support/SceneTest.h"
#include "tests/support/SdlEvents.h"

#include <SDL2/SDL.h>

namespace testing_support {
namespace {

using engine::InputBinding;
using engine::InputBindings;
using engine::PointerEvent;
using Target = engine::PointerInput::Target;

// The pointer feed belongs to the fixture and is shared with the devices, so a test can install a
// hit test on it and read the events that the devices put there.
class InputDevicesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Nothing from the real queue: these tests feed their own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Built after the base SetUp, because the constructor takes the engine and the platform.
        m_Devices = std::make_unique<engine::SdlInputDevices>(GetEngine(), *m_Platform, m_Pointer);
    }
    void TearDown() override {
        // The devices go before the base tears down, so that they do not outlive the engine they
        // were built on.
        m_Devices.reset();
        SceneTest::TearDown();
    }
    // Skips SDL's queue: the event is handled at once, before the next frame starts.
    void Feed(const SDL_Event& e) { m_Devices->HandleEvent(e); }
    /// Feeds the events, then runs one frame.
    void Frame(std::initializer_list<SDL_Event> events = {}) {
        // All events of one call land in the same frame, so a press and its release given together
        // are seen by a single step.
        for (const SDL_Event& e : events) Feed(e);
        Step();
    }
    // Call this while the click lands on the view: with a hit test that answers Control the mouse
    // stays free. A failed ASSERT leaves only this helper, and the calling test goes on.
    void Capture() {
        Frame({MouseButton(true, SDL_BUTTON_LEFT), MouseButton(false, SDL_BUTTON_LEFT)});
        ASSERT_TRUE(m_Devices->MouseCaptured());
    }

    // Declared before the devices that use it, so it is also destroyed after them.
    engine::PointerInput m_Pointer;
    std::unique_ptr<engine::SdlInputDevices> m_Devices;
};

TEST(InputBindingsText, ControlsReadAndWriteByTheirSdlNames) {
    // These are spelled exactly as Format writes them, since the text must come back unchanged.
    // "Key:," is here because the comma is also the list separator.
    const char* kRoundTrips[] = {"Key:Space", "Key:Left Shift", "Key:Return", "Key:Z", "Key:,", "Mouse:Left", "Mouse:Right",
                                 "Mouse:X2", "Pad:a", "Pad:start", "Pad:lefttrigger", "Pad:righttrigger"};
    for (const char* text : kRoundTrips) {
        SCOPED_TRACE(text);
        const auto binding = InputBindings::Parse(text);
        ASSERT_TRUE(binding.has_value());
        EXPECT_EQ(InputBindings::Format(*binding), text);
    }
    // In order: no text, no device, a device without a control, an unknown key, an unknown device,
    // an unknown mouse button, a stick axis (of the axes, the triggers are what the list above
    // accepts), and an unknown pad control.
    const char* kRejected[] = {"", "Space", "Key:", "Key:NoSuchKey", "Joy:1", "Mouse:Fourth", "Pad:leftx", "Pad:nothing"};
    for (const char* text : kRejected) EXPECT_FALSE(InputBindings::Parse(text).has_value()) << text;
    // Case and spaces do not matter; duplicates collapse; bad tokens are counted.
    int rejected = 0;
    // Six items: the second Key:Space is dropped as a duplicate, Mouse:Nine is the one counted as
    // rejected, and the gap between the two commas is skipped without being counted.
    const auto list = InputBindings::ParseList(" key:space ,MOUSE:left, Key:Space, Mouse:Nine,, Pad:A", &rejected);
    EXPECT_EQ(InputBindings::FormatList(list), "Key:Space, Mouse:Left, Pad:a");
    EXPECT_EQ(rejected, 1);
    // The first comma is the key's name and the second one separates, so this is two bindings and
    // not a broken one followed by a gap.
    EXPECT_EQ(InputBindings::FormatList(InputBindings::ParseList("Key:,, Key:A")), "Key:,, Key:A");
}

// Each case presses and releases before the next begins. Several controls have more than one
// source, and one left held would hide the next press, because Down marks only the change from up
// to held.
TEST_F(InputDevicesTest, DefaultBindingsPressTheNamedControls) {
    struct Case {
        SDL_Event press;
        SDL_Event release;
        const char* control;
    };
    // Triggers are axes, so their press and release are travel values of 1 and 0 instead of button
    // events.
    const Case kCases[] = {
        {Key(true, SDL_SCANCODE_SPACE), Key(false, SDL_SCANCODE_SPACE), "Mark"},
        {Key(true, SDL_SCANCODE_Z), Key(false, SDL_SCANCODE_Z), "Zoom"},
        {Key(true, SDL_SCANCODE_E), Key(false, SDL_SCANCODE_E), "Pass"},
        {Key(true, SDL_SCANCODE_RETURN), Key(false, SDL_SCANCODE_RETURN), "Pass"},
        {Key(true, SDL_SCANCODE_N), Key(false, SDL_SCANCODE_N), "NightVision"},
        {Key(true, SDL_SCANCODE_LSHIFT), Key(false, SDL_SCANCODE_LSHIFT), "SpeedUp"},
        {Key(true, SDL_SCANCODE_F), Key(false, SDL_SCANCODE_F), "SpeedUp"},
        {Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE), "Back"},
        {PadButton(true, SDL_CONTROLLER_BUTTON_A), PadButton(false, SDL_CONTROLLER_BUTTON_A), "Pass"},
        {PadButton(true, SDL_CONTROLLER_BUTTON_Y), PadButton(false, SDL_CONTROLLER_BUTTON_Y), "NightVision"},
        {PadButton(true, SDL_CONTROLLER_BUTTON_X), PadButton(false, SDL_CONTROLLER_BUTTON_X), "SpeedUp"},
        {PadButton(true, SDL_CONTROLLER_BUTTON_B), PadButton(false, SDL_CONTROLLER_BUTTON_B), "Back"},
        {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f), "Mark"},
        {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f), "Zoom"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.control);
        // The device layer runs before the input snapshot: a press shows in the very next frame.
        Frame({c.press});
        EXPECT_TRUE(GetInput().GetButtonDown(c.control));
        EXPECT_TRUE(GetInput().GetButton(c.control));
        // The release gets a frame of its own, so that the Up edge can be told apart from the Down
        // edge.
        Frame({c.release});
        EXPECT_TRUE(GetInput().GetButtonUp(c.control));
        EXPECT_FALSE(GetInput().GetButton(c.control));
    }
}

TEST_F(InputDevicesTest, AControlStaysHeldWhileAnyOfItsKeysIs) {
    // Two keys bound to one control go down in the same frame, which still makes one press of
    // Pass.
    Frame({Key(true, SDL_SCANCODE_E), Key(true, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(GetInput().GetButtonDown("Pass"));
    // Return is still down when E goes up, so Pass must not be released. The third argument marks
    // the Return event as a key repeat.
    Frame({Key(false, SDL_SCANCODE_E), Key(true, SDL_SCANCODE_RETURN, true)});
    EXPECT_TRUE(GetInput().GetButton("Pass"));
    EXPECT_FALSE(GetInput().GetButtonUp("Pass"));
    EXPECT_FALSE(GetInput().GetButtonDown("Pass"));  // key repeat is not a press
    // The last key held for Pass goes up, and only now does the control give its Up edge.
    Frame({Key(false, SDL_SCANCODE_RETURN)});
    EXPECT_TRUE(GetInput().GetButtonUp("Pass"));
}

TEST_F(InputDevicesTest, RebindingIsStoredOneKeyPerActionAndReadBack) {
    InputBindings& bindings = m_Devices->Bindings();
    // Dereferencing the parse results relies on both texts being readable, as Parse returns an
    // optional.
    ASSERT_TRUE(bindings.SetBindings("Mark", {*InputBindings::Parse("Key:M"), *InputBindings::Parse("Mouse:Middle")}));
    EXPECT_EQ(engine::Prefs::GetString("Bind.Mark", ""), "Key:M, Mouse:Middle");
    // An action name that the bindings do not know is refused with false.
    EXPECT_FALSE(bindings.SetBindings("Jump", {}));
    Frame({Key(true, SDL_SCANCODE_M)});
    EXPECT_TRUE(GetInput().GetButtonDown("Mark"));
    // Space was a default for Mark. The new list replaces the defaults instead of adding to them,
    // so Space no longer presses it.
    Frame({Key(false, SDL_SCANCODE_M), Key(true, SDL_SCANCODE_SPACE)});
    EXPECT_FALSE(GetInput().GetButtonDown("Mark"));
    // Rebound while held: letting go still releases what the key pressed.
    Frame({Key(true, SDL_SCANCODE_M)});
    // M is down while Mark moves to K. The release must therefore go by what M pressed at the
    // time, not by the current list, or Mark would stay held for good.
    bindings.SetBindings("Mark", {*InputBindings::Parse("Key:K")});
    Frame({Key(false, SDL_SCANCODE_M)});
    EXPECT_TRUE(GetInput().GetButtonUp("Mark"));
    // Puts back the list that the second object is expected to read from the prefs below.
    bindings.SetBindings("Mark", {*InputBindings::Parse("Key:M"), *InputBindings::Parse("Mouse:Middle")});

    // What a later start reads: stored lists, unbound actions, and defaults for unreadable ones.
    engine::Prefs::SetString("Bind.Zoom", "");
    // Nothing in this list can be read, so loading falls back to the defaults for Pass and names
    // the pref in the log.
    engine::Prefs::SetString("Bind.Pass", "Key:NoSuchKey");
    // A fresh object, so what it reports after Load comes from the prefs and not from the bindings
    // changed above.
    InputBindings later;
    later.Load();
    EXPECT_EQ(InputBindings::FormatList(later.Bindings("Mark")), "Key:M, Mouse:Middle");
    EXPECT_TRUE(later.Bindings("Zoom").empty());
    EXPECT_EQ(later.Bindings("Pass"), InputBindings::Defaults("Pass"));
    EXPECT_TRUE(m_Log.Contains("Bind.Pass"));
    // Resetting also removes the stored key, so that the defaults are not shadowed by an old list
    // at the next load.
    later.ResetToDefaults();
    EXPECT_FALSE(engine::Prefs::HasKey("Bind.Mark"));
    EXPECT_EQ(later.Bindings("Mark"), InputBindings::Defaults("Mark"));
}

TEST_F(InputDevicesTest, AClickOnTheViewGrabsTheMouseForLooking) {
    // Free cursor: motion and clicks are the UI's pointer.
    Frame({MouseMotion(40, 30, 5, 5)});
    ASSERT_EQ(m_Pointer.Events().size(), 1u);
    EXPECT_EQ(m_Pointer.Events()[0].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(m_Pointer.MousePosition(), glm::vec2(40, 30));
    EXPECT_EQ(GetInput().GetAxis("Mouse X"), 0.0f);
    // With the cursor free the left button is a pointer press for the UI, so Mark must stay
    // untouched although Mouse:Left is bound to it.
    Frame({MouseButton(true, SDL_BUTTON_LEFT, 40, 30)});
    EXPECT_FALSE(GetInput().GetButtonDown("Mark"));
    ASSERT_NE(m_Pointer.FindPressed(PointerEvent::kMousePointerId), nullptr);
    Frame({MouseButton(false, SDL_BUTTON_LEFT, 40, 30)});
    EXPECT_TRUE(m_Devices->MouseCaptured());
    // The grab must not swallow the release: the pointer feed has to see the button go up, or the
    // UI would keep a mouse press that never ends.
    EXPECT_EQ(m_Pointer.FindPressed(PointerEvent::kMousePointerId), nullptr);

    // Grabbed: motion turns the view (up is positive) and buttons are game controls.
    Frame({MouseMotion(0, 0, 20, -10), MouseMotion(0, 0, 10, 0)});
    // Motions within a frame add up: 20 + 10 = 30 across. SDL counts y downwards, so -10 + 0 is
    // read as +10 upwards.
    EXPECT_FLOAT_EQ(GetInput().GetAxis("Mouse X"), 30 * engine::SdlInputDevices::kMouseLookScale);
    EXPECT_FLOAT_EQ(GetInput().GetAxis("Mouse Y"), 10 * engine::SdlInputDevices::kMouseLookScale);
    EXPECT_TRUE(m_Pointer.Events().empty());
    // A frame without events brings the axis back to zero, so motion is not carried over.
    Frame();
    EXPECT_EQ(GetInput().GetAxis("Mouse X"), 0.0f);
    Frame({MouseButton(true, SDL_BUTTON_RIGHT)});
    EXPECT_TRUE(GetInput().GetButtonDown("Zoom"));
    // The left button is deliberately left down here, because the Escape step below checks that
    // freeing the mouse releases it.
    Frame({MouseButton(false, SDL_BUTTON_RIGHT), MouseButton(true, SDL_BUTTON_LEFT)});
    EXPECT_TRUE(GetInput().GetButtonDown("Mark"));

    // Escape frees the mouse, lets go of its buttons and is Back.
    Frame({Key(true, SDL_SCANCODE_ESCAPE)});
    EXPECT_FALSE(m_Devices->MouseCaptured());
    EXPECT_TRUE(GetInput().GetButtonDown("Back"));
    // No button-up event was fed. The Up edge comes from the devices letting go of the held left
    // button.
    EXPECT_TRUE(GetInput().GetButtonUp("Mark"));
}

TEST_F(InputDevicesTest, MenusKeepTheMouseFreeAndClicksOnTheUiNeverGrabIt) {
    // The border is at x = 50: clicks at x = 20 hit the panel and clicks at x = 200 hit the view.
    m_Pointer.SetUiHitTest([](glm::vec2 p) { return p.x < 50.0f ? Target::Control : Target::View; });  // a panel on the left
    Frame({MouseButton(true, SDL_BUTTON_LEFT, 20, 20), MouseButton(false, SDL_BUTTON_LEFT, 20, 20)});
    EXPECT_FALSE(m_Devices->MouseCaptured());
    // Down and Up of one frame are both kept, in order. A UI that looked only at what is pressed
    // at the end of the frame would miss this click.
    ASSERT_EQ(m_Pointer.Events().size(), 2u);
    EXPECT_EQ(m_Pointer.Events()[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(m_Pointer.Events()[1].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(m_Pointer.Events()[1].position, glm::vec2(20, 20));

    // The click below is on the view, so this setting alone is what keeps the mouse free.
    m_Devices->SetMouseLookAllowed(false);
    Frame({MouseButton(true, SDL_BUTTON_LEFT, 200, 20), MouseButton(false, SDL_BUTTON_LEFT, 200, 20)});
    EXPECT_FALSE(m_Devices->MouseCaptured());
    m_Devices->SetMouseLookAllowed(true);
    Capture();
    // A panel opening takes the mouse back at once; through the pointer feed, by the next frame.
    m_Devices->SetMouseLookAllowed(false);
    // No frame runs between the call and this check: the release happens inside
    // SetMouseLookAllowed.
    EXPECT_FALSE(m_Devices->MouseCaptured());
    m_Devices->SetMouseLookAllowed(true);
    Capture();
    // Unlike the call on the devices, this one is picked up when a frame runs, so the mouse is
    // still grabbed at this point.
    m_Pointer.SetLookAllowed(false);
    SDL_Event motion = MouseMotion(0, 0, 25, 0);
    // Queued in SDL instead of fed, since a fed event would be handled now, while the mouse is
    // still grabbed. The frame must read the new permission before it polls, so the motion reaches
    // the pointer feed and not the look axis.
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    Step();
    EXPECT_FALSE(m_Devices->MouseCaptured());
    EXPECT_EQ(GetInput().GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(m_Pointer.Events().size(), 1u);
}

TEST_F(InputDevicesTest, LosingFocusLetsGoOfEverythingAndPausesNothing) {
    // The grab comes before the hit test below, under which a click would belong to the UI.
    Capture();
    m_Pointer.SetUiHitTest([](glm::vec2) { return Target::Control; });
    // Three kinds of hold at once: a key, a mouse button that is a game control because the mouse
    // is grabbed, and a finger that is a pointer on the UI.
    Frame({Key(true, SDL_SCANCODE_LSHIFT), MouseButton(true, SDL_BUTTON_LEFT), Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)});
    GetInput().SetAxis("Joystick", 0.7f);  // an on-screen stick held by the UI
    // A frame without events, to show that the holds last by themselves before focus is lost.
    Frame();
    ASSERT_TRUE(GetInput().GetButton("SpeedUp"));
    ASSERT_TRUE(GetInput().GetButton("Mark"));
    const double time = engine::Time::RealTime();
    Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(GetInput().GetButtonUp("SpeedUp"));
    EXPECT_TRUE(GetInput().GetButtonUp("Mark"));
    EXPECT_EQ(GetInput().GetAxis("Joystick"), 0.0f);
    EXPECT_FALSE(m_Devices->MouseCaptured());
    EXPECT_TRUE(m_Pointer.Pressed().empty());
    ASSERT_FALSE(m_Pointer.Events().empty());
    // The finger ends with an Up event, so the UI learns that its press is over and does not just
    // find it gone.
    EXPECT_EQ(m_Pointer.Events().back().kind, PointerEvent::Kind::Up);
    EXPECT_GT(engine::Time::RealTime(), time);
    EXPECT_FALSE(GetEngine().QuitRequested());
}

TEST_F(InputDevicesTest, FingersGetSmallPointerIdsAndTurnTheViewUnlessOnTheUi) {
    m_Pointer.SetUiHitTest([](glm::vec2 p) { return p.y > 600.0f ? Target::Control : Target::View; });  // buttons along the bottom
    // SDL gives finger positions as fractions of the window, here 1280 by 720: 0.5, 0.5 is 640,
    // 360 on the view, and 0.9 down is 648, below the 600 line and so on a button.
    Frame({Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 2002, 0.9f, 0.9f)});
    ASSERT_EQ(m_Pointer.Pressed().size(), 2u);
    EXPECT_EQ(m_Pointer.Pressed()[0].pointerId, 0);
    EXPECT_EQ(m_Pointer.Pressed()[0].position, glm::vec2(640, 360));
    EXPECT_EQ(m_Pointer.Pressed()[1].pointerId, 1);
    // The first finger drags the view; the one on a button does not.
    Frame({Finger(SDL_FINGERMOTION, 1001, 0.55f, 0.5f, 0.05f, 0.0f), Finger(SDL_FINGERMOTION, 2002, 0.95f, 0.9f, 0.05f, 0.0f)});
    // Only the first finger counts: 0.05 of 1280 is 64 pixels. Adding the second finger would
    // double that.
    EXPECT_NEAR(GetInput().GetAxis("Mouse X"), 0.05f * 1280.0f * engine::SdlInputDevices::kTouchLookScale, 1e-3f);
    EXPECT_EQ(m_Pointer.FindPressed(1)->position, glm::vec2(0.95f * 1280.0f, 0.9f * 720.0f));
    // The pointer on the button still follows its finger, but the place where it went down stays
    // fixed.
    EXPECT_EQ(m_Pointer.FindPressed(1)->downPosition, glm::vec2(0.9f * 1280.0f, 0.9f * 720.0f));
    // Lifting the first frees id 0 for the next finger.
    Frame({Finger(SDL_FINGERUP, 1001, 0.55f, 0.5f)});
    // SDL's id 3003 takes the lowest free pointer id: 0 was just given back, while 1 is still held
    // by the second finger.
    Frame({Finger(SDL_FINGERDOWN, 3003, 0.1f, 0.1f)});
    ASSERT_EQ(m_Pointer.Events().size(), 1u);
    EXPECT_EQ(m_Pointer.Events()[0].pointerId, 0);
    EXPECT_EQ(m_Pointer.Pressed().size(), 2u);
}

TEST_F(InputDevicesTest, TriggersPressPastHalfwayAndReleaseBelowAThird) {
    // Inside this test the name hides the fixture's Step, so frames are run through Frame.
    struct Step {
        float travel;
        bool held;
    };
    // The order matters, as each result depends on the state before it: 0.45 on the way up does
    // not press, yet 0.4 and 0.35 keep a pressed trigger held until 0.25 lets go.
    const Step kSteps[] = {{0.2f, false}, {0.45f, false}, {0.6f, true}, {0.4f, true}, {0.35f, true}, {0.25f, false}, {0.55f, true}};
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.travel);
        Frame({PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, s.travel)});
        EXPECT_EQ(GetInput().GetButton("Mark"), s.held);
    }
}

TEST_F(InputDevicesTest, TheRightStickHoldsALookLevelAndTheMouseGivesMotion) {
    // A held stick is a level (a rate the reader multiplies by its frame time), the same in a
    // short frame and a long one; mouse motion is an amount, the same however the frames fall.
    const float full = engine::SdlInputDevices::kStickLookLevel;
    for (double frame : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0}) {
        SCOPED_TRACE(frame);
        Feed(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 1.0f));
        Step(frame);
        EXPECT_NEAR(GetInput().GetAxisLevel("Mouse X"), full, 1e-3f);
        // The stick must not show up as motion too, or a reader that adds both would turn twice.
        EXPECT_EQ(GetInput().GetAxisDelta("Mouse X"), 0.0f);
        // SDL sends an axis event only on a change, so a stick held still must keep its level
        // through a frame with none.
        Step(frame);
        EXPECT_NEAR(GetInput().GetAxisLevel("Mouse X"), full, 1e-3f) << "held without new events";
    }
    // Inside the dead zone nothing; past it, a gentle push turns gently; pushed up is looking up.
    Frame({PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.1f)});
    EXPECT_EQ(GetInput().GetAxis("Mouse X"), 0.0f);
    Frame({PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.5f)});
    EXPECT_GT(GetInput().GetAxis("Mouse X"), 0.0f);
    // Half the travel gives less than half the full level, so the response is not a straight line.
    EXPECT_LT(GetInput().GetAxis("Mouse X"), full * 0.5f);
    // X is centred in the same frame, so that only Y remains. SDL reports a stick pushed up as
    // negative, and the axis reads it as positive.
    Frame({PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.0f), PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, -1.0f)});
    EXPECT_EQ(GetInput().GetAxis("Mouse X"), 0.0f);
    EXPECT_NEAR(GetInput().GetAxis("Mouse Y"), full, 1e-3f);
    // Losing focus lets go of the stick as of every other control.
    Frame({Window(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_EQ(GetInput().GetAxis("Mouse Y"), 0.0f);
    // The stick never reported going back to centre, so one more frame checks that its old level
    // does not come back.
    Frame();
    EXPECT_EQ(GetInput().GetAxis("Mouse Y"), 0.0f);
}

TEST_F(InputDevicesTest, WheelNotchesAreMotionAwayFromTheUserWhateverTheScrollingDirection) {
    auto wheel = [](float notches, bool flipped, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        // The whole-number field cuts 0.5 down to 0, so a fraction of a notch survives only in
        // preciseY.
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        // With the flipped direction SDL reports the opposite sign, so -1 flipped has to be read
        // as +1.
        e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        return e;
    };
    const char* axis = engine::SdlInputDevices::kWheelAxis;
    Frame({wheel(1.0f, false), wheel(1.0f, false)});
    EXPECT_FLOAT_EQ(GetInput().GetAxisDelta(axis), 2.0f) << "two notches away from the user";
    Frame({wheel(-1.0f, true)});
    EXPECT_FLOAT_EQ(GetInput().GetAxisDelta(axis), 1.0f) << "natural scrolling reports the same turn flipped";
    Frame({wheel(0.5f, false)});
    EXPECT_FLOAT_EQ(GetInput().GetAxisDelta(axis), 0.5f) << "a touchpad's fraction of a notch";
    Frame({wheel(1.0f, false, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(GetInput().GetAxisDelta(axis), 0.0f) << "a touchscreen's emulated wheel is not a wheel";
    Frame();
    EXPECT_EQ(GetInput().GetAxisDelta(axis), 0.0f) << "motion lasts its frame";
}

TEST_F(InputDevicesTest, AClickOnALookPadGrabsTheMouseButAFingerOnItIsThePadsToTurn) {
    // The view is covered by a look pad (left half) and buttons (right half), as in the yard.
    m_Pointer.SetUiHitTest([](glm::vec2 p) { return p.x < 640.0f ? Target::LookSurface : Target::Control; });
    Frame({MouseButton(true, SDL_BUTTON_LEFT, 900, 300), MouseButton(false, SDL_BUTTON_LEFT, 900, 300)});
    EXPECT_FALSE(m_Devices->MouseCaptured()) << "a click on a button is the button's";
    // x = 300 is left of the 640 border and so on the look pad, which counts as the view for a
    // mouse click.
    Frame({MouseButton(true, SDL_BUTTON_LEFT, 300, 300), MouseButton(false, SDL_BUTTON_LEFT, 300, 300)});
    EXPECT_TRUE(m_Devices->MouseCaptured()) << "a click on the look pad is a click on the view";
    // Frees the mouse again before the finger part.
    Frame({Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE)});
    // A finger on the pad: the pad turns the view from the UI's pointer feed, the device must not.
    Frame({Finger(SDL_FINGERDOWN, 5, 0.2f, 0.5f)});
    // The finger goes from x = 256 to 320 and stays on the pad. On the plain view the same drag
    // would move the axis by 64 pixels' worth.
    Frame({Finger(SDL_FINGERMOTION, 5, 0.25f, 0.5f, 0.05f, 0.0f)});
    EXPECT_EQ(GetInput().GetAxis("Mouse X"), 0.0f);
    ASSERT_EQ(m_Pointer.Events().size(), 1u);
    EXPECT_EQ(m_Pointer.Events()[0].kind, PointerEvent::Kind::Move);
}

TEST_F(InputDevicesTest, EventsFromSdlsQueueArePolledAtTheStartOfTheFrame) {
    SDL_Event key = Key(true, SDL_SCANCODE_N);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    // One step is enough: the frame polls the queue before it takes its input snapshot.
    Step();
    EXPECT_TRUE(GetInput().GetButtonDown("NightVision"));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    Step();
    EXPECT_TRUE(GetEngine().QuitRequested());
}

TEST_F(InputDevicesTest, EventHooksSeeEventsFirstAndMayKeepThem) {
    int seen = 0;
    // Returning true keeps the event from the devices, and false lets it through: E is kept here
    // and N passes.
    m_Devices->AddEventHook([&](const SDL_Event& e) {
        ++seen;
        return e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_E;
    });
    Frame({Key(true, SDL_SCANCODE_E), Key(true, SDL_SCANCODE_N)});
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(GetInput().GetButton("Pass"));
    EXPECT_TRUE(GetInput().GetButton("NightVision"));
}

TEST(PointerInput, EventsArePublishedPerFrameInOrder) {
    engine::PointerInput pointer;
    // Pushed events wait until BeginFrame, so readers see one fixed list for the whole frame.
    pointer.Push({PointerEvent::Kind::Down, 0, {10, 10}});
    pointer.Push({PointerEvent::Kind::Move, 0, {12, 11}});
    EXPECT_TRUE(pointer.Events().empty());  // not before the frame starts
    pointer.BeginFrame();
    ASSERT_EQ(pointer.Events().size(), 2u);
    EXPECT_EQ(pointer.Events()[1].position, glm::vec2(12, 11));
    ASSERT_EQ(pointer.Pressed().size(), 1u);
    EXPECT_EQ(pointer.Pressed()[0].downPosition, glm::vec2(10, 10));
    EXPECT_EQ(pointer.Pressed()[0].position, glm::vec2(12, 11));
    // The next frame clears the events but not the press, which lasts until an Up.
    pointer.BeginFrame();
    EXPECT_TRUE(pointer.Events().empty());
    EXPECT_EQ(pointer.Pressed().size(), 1u);
    // Queues an Up at the last known position, 12, 11, which like any other event shows after the
    // next BeginFrame.
    pointer.ReleaseAll();
    pointer.BeginFrame();
    ASSERT_EQ(pointer.Events().size(), 1u);
    EXPECT_EQ(pointer.Events()[0].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(pointer.Events()[0].position, glm::vec2(12, 11));
    EXPECT_TRUE(pointer.Pressed().empty());
    EXPECT_EQ(pointer.TargetAt({0, 0}), engine::PointerInput::Target::View) << "without a UI everything is the view";
}

}  // namespace
}  // namespace testing_support

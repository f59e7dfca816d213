/*
 * Checks how the on-screen help picks its style from the input of one frame and how it spells out
 * the bound controls. A case feeds Input and PointerInput, calls BeginFrame to turn the feed into
 * the current frame, and passes both with the previous style to StyleAfterFrame. The last test
 * needs no frames: it asks BoundControls for the hint text, first with default bindings and then
 * with changed ones.
 */
#include "engine/input/Input.h"
#include "engine/input/InputBindings.h"
#include "engine/input/PointerEvents.h"
#include "game/ControlNames.h"
#include "tests/support/SceneTest.h"
#include "ui/ControlHints.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>

namespace {

/// The rules alone, on an input and a pointer feed of the test's own.
class ControlHintsTest : public testing_support::SceneTest {};

// Turns a style into words so that a failed comparison reads as text. The final return covers a
// value outside the three listed.
const char* Name(ControlStyle style) {
    switch (style) {
    case ControlStyle::Buttons:
        return "buttons";
    case ControlStyle::KeyHints:
        return "key hints";
    case ControlStyle::PadHints:
        return "pad hints";
    }
    return "?";
}

}  // namespace

TEST_F(ControlHintsTest, TheStyleFollowsTheDeviceOfTheFrame) {
    using engine::PointerEvent;
    using Feed = std::function<void(engine::Input&, engine::PointerInput&)>;
    // A pointer event whose id is not the mouse's is what marks a finger.
    const Feed finger = [](engine::Input&, engine::PointerInput& p) { p.Push({PointerEvent::Kind::Down, 0, {100, 100}}); };
    const Feed mouseMove = [](engine::Input&, engine::PointerInput& p) {
        p.Push({PointerEvent::Kind::Move, PointerEvent::kMousePointerId, {100, 100}});
    };
    // A grabbed mouse sends no pointer event here, only an axis delta, so it has to be recognised
    // by that delta alone.
    const Feed grabbedMouse = [](engine::Input& i, engine::PointerInput&) { i.AddAxisDelta(controls::kLookX, 0.02f); };
    // A stick sets a level with SetAxis where the mouse adds a delta, and this difference tells
    // the two apart on the look axes.
    const Feed stick = [](engine::Input& i, engine::PointerInput&) { i.SetAxis(controls::kLookY, -1.5f); };
    // A press carries only the control's name, not the device. That is why the table expects it to
    // leave pad hints alone but to turn on-screen buttons into key hints.
    const Feed press = [](engine::Input& i, engine::PointerInput&) { i.PressButton(controls::kPass); };
    const Feed back = [](engine::Input& i, engine::PointerInput&) { i.PressButton(controls::kBack); };
    // A finger dragging the view feeds look motion too, with its own pointer events.
    const Feed fingerLook = [](engine::Input& i, engine::PointerInput& p) {
        // Without the pointer event this would look just like the grabbed mouse and ask for key
        // hints; the finger has to win.
        p.Push({PointerEvent::Kind::Move, 0, {120, 100}});
        i.AddAxisDelta(controls::kLookX, 0.05f);
    };
    // An on-screen button pressed by a finger presses its named control in the same frame.
    const Feed fingerOnButton = [](engine::Input& i, engine::PointerInput& p) {
        // Here too the finger has to outrank the press that comes with it, or touching an
        // on-screen button would make the buttons vanish.
        p.Push({PointerEvent::Kind::Down, 1, {900, 600}});
        i.PressButton(controls::kZoom);
    };
    const Feed nothing = [](engine::Input&, engine::PointerInput&) {};
    // Each row starts from a given style because the same feed can lead to different results, as
    // the press rows show.
    const struct {
        const char* what;
        ControlStyle from;
        Feed feed;
        ControlStyle to;
    } kCases[] = {
        {"a finger", ControlStyle::KeyHints, finger, ControlStyle::Buttons},
        {"a finger", ControlStyle::PadHints, finger, ControlStyle::Buttons},
        {"a finger dragging the view", ControlStyle::KeyHints, fingerLook, ControlStyle::Buttons},
        {"a finger on a button", ControlStyle::PadHints, fingerOnButton, ControlStyle::Buttons},
        {"the mouse moving", ControlStyle::Buttons, mouseMove, ControlStyle::KeyHints},
        {"the mouse moving", ControlStyle::PadHints, mouseMove, ControlStyle::KeyHints},
        {"the grabbed mouse turning the view", ControlStyle::Buttons, grabbedMouse, ControlStyle::KeyHints},
        {"the stick", ControlStyle::Buttons, stick, ControlStyle::PadHints},
        {"the stick", ControlStyle::KeyHints, stick, ControlStyle::PadHints},
        {"a key or pad button", ControlStyle::Buttons, press, ControlStyle::KeyHints},
        {"a key or pad button", ControlStyle::PadHints, press, ControlStyle::PadHints},
        {"the back control", ControlStyle::Buttons, back, ControlStyle::KeyHints},
        {"nothing", ControlStyle::Buttons, nothing, ControlStyle::Buttons},
        {"nothing", ControlStyle::KeyHints, nothing, ControlStyle::KeyHints},
        {"nothing", ControlStyle::PadHints, nothing, ControlStyle::PadHints},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.what << " from " << Name(c.from));
        // New objects for each row, so no held button or axis level carries over from the row
        // before.
        engine::Input input;
        engine::PointerInput pointers;
        c.feed(input, pointers);
        // The feed comes before BeginFrame, which makes what was queued readable as this frame's
        // input.
        input.BeginFrame();
        pointers.BeginFrame();
        // One side is a std::string so that the characters are compared; two const char pointers
        // would be compared by address.
        EXPECT_EQ(Name(controlhints::StyleAfterFrame(c.from, &input, &pointers)), std::string(Name(c.to)));
    }
}

TEST_F(ControlHintsTest, AStickHeldStillKeepsAskingForPadHintsAndAHeldKeyAsksOnlyOnce) {
    engine::Input input;
    engine::PointerInput pointers;
    input.SetAxis(controls::kLookX, 2.0f);
    input.BeginFrame();
    pointers.BeginFrame();
    // Only the input moves on. Nothing was ever pushed to the pointers, so they have no say in the
    // result.
    input.BeginFrame();  // a second frame: the level is still held
    EXPECT_EQ(controlhints::StyleAfterFrame(ControlStyle::KeyHints, &input, &pointers), ControlStyle::PadHints);

    // A separate Input, since the stick level held in the first one would go on asking for pad
    // hints.
    engine::Input keys;
    keys.PressButton(controls::kMark);
    keys.BeginFrame();
    EXPECT_EQ(controlhints::StyleAfterFrame(ControlStyle::Buttons, &keys, &pointers), ControlStyle::KeyHints);
    // Were a held key to count in each frame, a finger could never keep its buttons while that key
    // was down.
    keys.BeginFrame();  // still held, no longer pressed this frame: a finger's buttons stay
    EXPECT_EQ(controlhints::StyleAfterFrame(ControlStyle::Buttons, &keys, &pointers), ControlStyle::Buttons);
}

TEST_F(ControlHintsTest, HintsNameTheControlsTheBindingsHoldInTheirShortNames) {
    engine::InputBindings bindings;  // the defaults
    // Where an action has both, the mouse button is listed before the key, each in its own
    // brackets and separated by a space.
    const struct {
        std::string_view action;
        const char* keys;
        const char* pad;
    } kDefaults[] = {{controls::kMark, "[LMB] [Space]", "[RT]"},
                     {controls::kZoom, "[RMB] [Z]", "[LT]"},
                     {controls::kPass, "[E]", "[A]"},
                     {controls::kNightVision, "[N]", "[Y]"},
                     {controls::kSpeedUp, "[Left Shift]", "[X]"}};
    for (const auto& d : kDefaults) {
        SCOPED_TRACE(d.action);
        EXPECT_EQ(controlhints::BoundControls(bindings, d.action, ControlStyle::KeyHints), d.keys);
        EXPECT_EQ(controlhints::BoundControls(bindings, d.action, ControlStyle::PadHints), d.pad);
        // The on-screen buttons show the action themselves, so this style gives an empty string
        // whatever is bound.
        EXPECT_EQ(controlhints::BoundControls(bindings, d.action, ControlStyle::Buttons), "");
    }

    // Rebound: the hints follow the bindings, not the defaults.
    using engine::InputBinding;
    // The new list replaces the old one, so [E] and [A] disappear. The key is given before the
    // mouse button, yet the hint reads "[MMB] [P]": the order follows the device, not the list.
    ASSERT_TRUE(bindings.SetBindings(controls::kPass, {{InputBinding::Device::Key, SDL_SCANCODE_P},
                                                       {InputBinding::Device::Mouse, SDL_BUTTON_MIDDLE},
                                                       {InputBinding::Device::PadButton, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}}));
    EXPECT_EQ(controlhints::BoundControls(bindings, controls::kPass, ControlStyle::KeyHints), "[MMB] [P]");
    EXPECT_EQ(controlhints::BoundControls(bindings, controls::kPass, ControlStyle::PadHints), "[RB]");
    // With a key as the only binding, the default mouse button and pad trigger are gone, so the
    // pad hint has to be empty rather than fall back to [LT].
    ASSERT_TRUE(bindings.SetBindings(controls::kZoom, {{InputBinding::Device::Key, SDL_SCANCODE_KP_PLUS}}));
    EXPECT_EQ(controlhints::BoundControls(bindings, controls::kZoom, ControlStyle::KeyHints), "[Keypad +]");
    EXPECT_EQ(controlhints::BoundControls(bindings, controls::kZoom, ControlStyle::PadHints), "") << "nothing of the pad is bound";
}

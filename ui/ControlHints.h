#pragma once

#include <string>
#include <string_view>

namespace engine {
class Input;
class InputBindings;
class PointerInput;
}  // namespace engine

/// How the HUD offers the actions: big on-screen buttons for fingers, or one small hint per
/// action naming what presses it on the device the player used last.
enum class ControlStyle { Buttons, KeyHints, PadHints };

/// Which devices the player is using, read from the frame's named controls and pointer feed, and
/// the names of the controls bound to each action.
namespace controlhints {

/// The style this frame's input asks for, starting from `current`: a finger asks for buttons;
/// the mouse (a move, a click, or a grabbed mouse turning the view) for key hints; the right
/// stick for pad hints. A named action pressed with no pointer in the frame came from a key or
/// a pad button, which the named controls do not tell apart: it keeps pad hints and otherwise
/// asks for key hints. Nothing read keeps `current`. Either source may be null.
ControlStyle StyleAfterFrame(ControlStyle current, const engine::Input* input, const engine::PointerInput* pointers);

/// What presses `action` on the style's devices, as a hint shows it: "[LMB] [Space]" (the first
/// mouse button and the first key bound) for key hints, "[RT]" (the first pad control) for pad
/// hints. Key names are SDL's, as the bindings store them. Empty when nothing of those devices is
/// bound, and for buttons.
std::string BoundControls(const engine::InputBindings& bindings, std::string_view action, ControlStyle style);

}  // namespace controlhints

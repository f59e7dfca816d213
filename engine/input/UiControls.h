#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace engine {

/// The four ways focus moves between the controls of a menu, in screen terms.
enum class MoveDirection { Up, Down, Left, Right };

/// The named buttons that work menus and panels from keys and pads. They are fixed (never
/// rebound) and fed beside the game's own actions: Return presses kSubmit and whatever action
/// Return is bound to. The device layer feeds them, the UI moves its focus by them, and a game
/// may read them for lists of its own. A held direction repeats (Input::RepeatButton).
namespace ui_controls {

/// The arrow keys, the pad's d-pad and its left stick.
inline constexpr std::string_view kUp = "UI Up";
inline constexpr std::string_view kDown = "UI Down";
inline constexpr std::string_view kLeft = "UI Left";
inline constexpr std::string_view kRight = "UI Right";
/// Return, keypad Enter and pad A.
inline constexpr std::string_view kSubmit = "UI Submit";
/// Escape and pad B. The UI does nothing with it; the game closes its panels on its own action.
inline constexpr std::string_view kCancel = "UI Cancel";

/// Indexed by MoveDirection.
inline constexpr std::array<std::string_view, 4> kDirections = {kUp, kDown, kLeft, kRight};

constexpr std::string_view DirectionControl(MoveDirection direction) { return kDirections[static_cast<std::size_t>(direction)]; }

}  // namespace ui_controls
}  // namespace engine

#pragma once

#include <string_view>

/// The names of the on-screen controls the game reads (and that keys, pads and the mouse are bound
/// to): the contract between the HUD's layout, the device bindings and the game's readers. A typo
/// here is a compile error, not a control that never answers.
namespace controls {

inline constexpr std::string_view kLookX = "Mouse X";
inline constexpr std::string_view kLookY = "Mouse Y";
/// The mouse wheel's notches, as motion (away from the user positive); zooms further when zoomed.
inline constexpr std::string_view kZoomWheel = "Mouse ScrollWheel";
inline constexpr std::string_view kMark = "Mark";
inline constexpr std::string_view kZoom = "Zoom";
inline constexpr std::string_view kPass = "Pass";
inline constexpr std::string_view kNightVision = "NightVision";
inline constexpr std::string_view kSpeedUp = "SpeedUp";
/// Pause and continue on a desktop (Escape, pad B or Start); no on-screen control of its own.
inline constexpr std::string_view kBack = "Back";

}  // namespace controls

#pragma once

#include <string_view>

/// The keys the game keeps in the preference store: the game's persistent file format. No other
/// key is read or written by the game's own code.
namespace prefkeys {

/// float: look sensitivity, default 1.
inline constexpr std::string_view kSensitivity = "SensitivityKey";
/// float: linear gains of the music and the effects, default 1 (also the mixer's parameter names).
inline constexpr std::string_view kBGMVolume = "BGMVolume";
inline constexpr std::string_view kSFXVolume = "SFXVolume";
/// int: whole seconds of the fastest won run of each mode; 0 or less (default -1): no record.
inline constexpr std::string_view kNormalBest = "NormalBest";
inline constexpr std::string_view kHardBest = "HardBest";
/// int: 1 (default) shows captions of the threats' sounds with their direction, 0 does not.
inline constexpr std::string_view kCaptions = "Captions";
/// int: 1 turns the look's vertical axis upside down (default 0).
inline constexpr std::string_view kInvertLook = "InvertLook";
/// int: 1 (default) opens the pause screen when the window loses focus during a run.
inline constexpr std::string_view kPauseOnFocusLoss = "PauseOnFocusLoss";
/// int: 1 dresses the hard mode's crowd in the colour-blind-safe palette (default 0).
inline constexpr std::string_view kColourBlindPalette = "ColourBlindPalette";
/// int: 1 starts the game fullscreen (default 0); F11 and the settings screen store it too.
inline constexpr std::string_view kFullscreen = "Fullscreen";
/// int: 1 (default) waits for the display's refresh between frames.
inline constexpr std::string_view kVsync = "Vsync";
/// float: share of the window's resolution the 3D view is drawn at, 0.5 to 1 (default 1).
inline constexpr std::string_view kRenderScale = "RenderScale";
/// int: the renderer's quality preset, 0 low, 1 medium, 2 high; missing (-1): the boot picks one
/// for the device.
inline constexpr std::string_view kQuality = "Quality";

}  // namespace prefkeys

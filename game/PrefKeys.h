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

}  // namespace prefkeys

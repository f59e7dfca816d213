#pragma once

#include <string>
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

/// int: whole seconds of the fastest won daily run of the day in kDailyBestDate (0 or less: none).
/// One day is kept: a win on a new day replaces the old day's entry.
inline constexpr std::string_view kDailyBest = "DailyBest";
/// string: the UTC day (YYYY-MM-DD) that kDailyBest belongs to.
inline constexpr std::string_view kDailyBestDate = "DailyBestDate";

/// ints: statistics over every run the player has played, counted from 0.
inline constexpr std::string_view kStatRunsStarted = "Stats.RunsStarted";
inline constexpr std::string_view kStatRunsWon = "Stats.RunsWon";
/// Runs ended by a failed decision: a pass over an anomaly, or a wrong mark past the guards' limit.
inline constexpr std::string_view kStatRunsFailed = "Stats.RunsFailed";
/// Times a threat went off before it was marked: a bomb, a missile, a monster's attack.
inline constexpr std::string_view kStatThreatDeaths = "Stats.ThreatDeaths";
/// Counted nights, of every run.
inline constexpr std::string_view kStatNightsSurvived = "Stats.NightsSurvived";
/// The most nights counted in one run (14 for a won run).
inline constexpr std::string_view kStatMostNights = "Stats.MostNights";
inline constexpr std::string_view kStatAnomaliesFound = "Stats.AnomaliesFound";
/// Marks of something that was not the anomaly, absorbed by the guards or not.
inline constexpr std::string_view kStatWrongMarks = "Stats.WrongMarks";
/// Passes over an anomaly, and threats that went off before they were marked.
inline constexpr std::string_view kStatAnomaliesMissed = "Stats.AnomaliesMissed";
/// Whole seconds of real time with a run's clock going.
inline constexpr std::string_view kStatPlaySeconds = "Stats.PlaySeconds";
/// Won runs in a row, now and at best; a failure or a threat going off ends the streak.
inline constexpr std::string_view kStatWinStreak = "Stats.WinStreak";
inline constexpr std::string_view kStatBestWinStreak = "Stats.BestWinStreak";

/// The compendium, one pair of entries per anomaly kind found at least once, named by the kind's
/// number (0 to 36): int "Found.<kind>", how often it was found (a correct mark of it), and
/// string "FoundFirst.<kind>", the local date (YYYY-MM-DD) it was first found, never overwritten.
inline constexpr std::string_view kFoundCountPrefix = "Found.";
inline constexpr std::string_view kFoundFirstPrefix = "FoundFirst.";
inline std::string FoundCount(int kind) { return std::string(kFoundCountPrefix) + std::to_string(kind); }
inline std::string FoundFirst(int kind) { return std::string(kFoundFirstPrefix) + std::to_string(kind); }

}  // namespace prefkeys

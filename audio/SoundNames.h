#pragma once

#include <string_view>

/// The names the game plays its sounds by (the audio manager's clips) and the audio mixer's two
/// exposed volume parameters: one table, so a typo is a compile error, not a silent sound.
namespace sounds {

inline constexpr std::string_view kAlarm = "Alarm";
inline constexpr std::string_view kTargetSet = "TargetSet";
inline constexpr std::string_view kClear = "Clear";
inline constexpr std::string_view kBreathe = "Breathe";
inline constexpr std::string_view kSpeedUp = "SpeedUp";
inline constexpr std::string_view kOpenScan = "OpenScan";
inline constexpr std::string_view kCloseScan = "CloseScan";
inline constexpr std::string_view kGunFire = "GunFire";
inline constexpr std::string_view kMonster = "Monster";
inline constexpr std::string_view kMonsterAttack = "MonsterAttack";
inline constexpr std::string_view kSignalFlareFire = "SignalFlareFire";
inline constexpr std::string_view kSignalFlareExplosion = "SignalFlareExplosion";
inline constexpr std::string_view kBombTick = "BombTick";
inline constexpr std::string_view kBombExplosion = "BombExplosion";
inline constexpr std::string_view kMissileFlight = "MissileFlight";
inline constexpr std::string_view kMissileExplosion = "MissileExplosion";
inline constexpr std::string_view kNightAmbience = "NightAmbience";
/// "Countdown0" .. "Countdown9": the bomb's last seconds, by digit.
inline constexpr std::string_view kCountdownPrefix = "Countdown";

/// The mixer's exposed parameters, in decibels; the same strings are the preference keys of the
/// two volumes.
inline constexpr std::string_view kMusicVolume = "BGMVolume";
inline constexpr std::string_view kEffectsVolume = "SFXVolume";

}  // namespace sounds

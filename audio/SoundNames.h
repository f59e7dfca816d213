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
/// The missile's last seconds, its whistle falling as it closes; the explosion follows it.
inline constexpr std::string_view kMissileIncoming = "MissileIncoming";

/// The night's layers, on the music group: loops that drift, and one-shots at random gaps.
inline constexpr std::string_view kAmbienceWind = "AmbienceWind";
inline constexpr std::string_view kAmbienceGenerator = "AmbienceGenerator";
inline constexpr std::string_view kAmbienceFlag = "AmbienceFlag";
inline constexpr std::string_view kAmbienceCrickets = "AmbienceCrickets";
inline constexpr std::string_view kDogBark = "DogBark";
/// "Countdown0" .. "Countdown9": the bomb's last seconds, by digit.
inline constexpr std::string_view kCountdownPrefix = "Countdown";

/// Separates an event from the number of one of its takes: "GunFire#2" is the second take of
/// "GunFire", whose first take is "GunFire" itself. Playing an event picks one of its takes.
inline constexpr char kVariantMark = '#';

/// The event a clip name belongs to: the name up to the variant mark.
constexpr std::string_view EventOf(std::string_view clipName) { return clipName.substr(0, clipName.find(kVariantMark)); }

/// The mixer's exposed parameters, in decibels; the same strings are the preference keys of the
/// two volumes.
inline constexpr std::string_view kMusicVolume = "BGMVolume";
inline constexpr std::string_view kEffectsVolume = "SFXVolume";

}  // namespace sounds

#pragma once

#include "engine/audio/AudioClip.h"

#include <memory>
#include <string_view>
#include <vector>

/// Every sound of the game, synthesised: the effects the audio manager plays by name ("Alarm",
/// "TargetSet", "Clear", "Breathe", "SpeedUp", "OpenScan", "CloseScan", "GunFire", "Monster",
/// "MonsterAttack", "SignalFlareFire", "SignalFlareExplosion", "Countdown0".."Countdown9"), the
/// bomb's and the missile's own sounds ("BombTick", "BombExplosion", "MissileFlight",
/// "MissileExplosion") and the ambient night loop ("NightAmbience", for the music group).
/// The same bytes on every run.
std::vector<std::shared_ptr<engine::AudioClip>> CreateGameSounds();

/// One of the above by name, or null.
std::shared_ptr<engine::AudioClip> CreateGameSound(std::string_view name);

/// The names CreateGameSounds makes, in its order.
const std::vector<std::string_view>& GameSoundNames();

/// Names whose clips are meant to loop seamlessly.
bool IsLoopingSound(std::string_view name);

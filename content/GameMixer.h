#pragma once

#include "engine/audio/AudioMixer.h"

#include <memory>

/// The game's mixer: "Music" and "Effects" under the master group, exposed to code as
/// "BGMVolume" and "SFXVolume" (decibels).
std::shared_ptr<engine::AudioMixer> CreateGameMixer();

/// The game's one mixer asset, made on first use and shared by every scene (the kept audio manager
/// and the music sources of later scenes must talk to the same one).
const std::shared_ptr<engine::AudioMixer>& SharedGameMixer();

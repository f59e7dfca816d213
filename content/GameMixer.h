#pragma once

#include "engine/audio/AudioMixer.h"

#include <memory>

/// The game's mixer: "Music" and "Effects" under the master group, exposed to code as
/// "BGMVolume" and "SFXVolume" (decibels).
std::shared_ptr<engine::AudioMixer> CreateGameMixer();

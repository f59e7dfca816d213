#pragma once

#include "engine/audio/AudioClip.h"

#include <memory>
#include <string_view>
#include <vector>

/// Every sound of the game, synthesised: the effects the audio manager plays by name (the events
/// of audio/SoundNames.h), several takes of the events heard often ("GunFire", "GunFire#2", ...:
/// the shot, the chime, the lock-on beeps, the bark, the flag, the crickets), the bomb's and the
/// missile's own sounds and the layers of the night's ambience. The same bytes on every run.
/// One-shots decay to silence within their clip; loops join without a seam.
std::vector<std::shared_ptr<engine::AudioClip>> CreateGameSounds();

/// One of the above by name, or null.
std::shared_ptr<engine::AudioClip> CreateGameSound(std::string_view name);

/// The names CreateGameSounds makes, in its order.
const std::vector<std::string_view>& GameSoundNames();

/// The clip names of one event, its own name first ("GunFire", "GunFire#2", ...); empty for an
/// unknown event.
std::vector<std::string_view> GameSoundTakes(std::string_view event);

/// Names whose clips are meant to loop seamlessly.
bool IsLoopingSound(std::string_view name);

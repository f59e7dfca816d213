#pragma once

#include "engine/audio/AudioMixer.h"
#include "engine/core/Singleton.h"

#include <memory>
#include <string_view>

/// Plays the game's sound effects by name and writes the mixer's volume parameters.
/// Survives scene loads once its first frame has run.
class AudioManager : public engine::Singleton<AudioManager> {
public:
    /// The mixer with the exposed "BGMVolume" and "SFXVolume" parameters, in decibels.
    std::shared_ptr<engine::AudioMixer> m_AudioMixer;

    /// Writes `_value` decibels to the mixer parameter `MixerControlName`; a missing mixer or
    /// parameter ignores the write.
    void SetMixerVolume(float _value, std::string_view MixerControlName);
};

/*
 * Builds a mixer with two volume-controlled groups and keeps one instance for the whole program.
 * Each direct create call yields a separate mixer, so volumes set on one don't reach another.
 */
#include "content/GameMixer.h"

#include "audio/SoundNames.h"

std::shared_ptr<engine::AudioMixer> CreateGameMixer() {
    auto mixer = std::make_shared<engine::AudioMixer>();
    engine::AudioMixerGroup& music = mixer->AddGroup("Music", mixer->Master());
    engine::AudioMixerGroup& effects = mixer->AddGroup("Effects", mixer->Master());
    mixer->ExposeParameter(std::string(sounds::kMusicVolume), music);
    mixer->ExposeParameter(std::string(sounds::kEffectsVolume), effects);
    return mixer;
}

const std::shared_ptr<engine::AudioMixer>& SharedGameMixer() {
    static const std::shared_ptr<engine::AudioMixer> mixer = CreateGameMixer();
    return mixer;
}

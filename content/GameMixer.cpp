#include "content/GameMixer.h"

std::shared_ptr<engine::AudioMixer> CreateGameMixer() {
    auto mixer = std::make_shared<engine::AudioMixer>();
    engine::AudioMixerGroup& music = mixer->AddGroup("Music", mixer->Master());
    engine::AudioMixerGroup& effects = mixer->AddGroup("Effects", mixer->Master());
    mixer->ExposeParameter("BGMVolume", music);
    mixer->ExposeParameter("SFXVolume", effects);
    return mixer;
}

const std::shared_ptr<engine::AudioMixer>& SharedGameMixer() {
    static const std::shared_ptr<engine::AudioMixer> mixer = CreateGameMixer();
    return mixer;
}

#include "scenes/AudioRig.h"

#include "audio/AudioManager.h"
#include "content/GameMixer.h"
#include "content/sound/GameSounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"

engine::Object* BuildAudioManager(engine::Scene& scene) {
    // Full level up close, half at a fifth of the maximum distance, a faint tail at the edge: a
    // gunshot across the yard is still heard, a growl fades into the night.
    constexpr std::pair<float, float> kRolloff[] = {{0.0f, 1.0f}, {0.05f, 0.9f}, {0.2f, 0.5f}, {0.6f, 0.15f}, {1.0f, 0.0f}};

    engine::Object* object = scene.CreateObject("AudioManager");
    auto* manager = object->AddComponent<AudioManager>();
    manager->m_AudioMixer = SharedGameMixer();
    manager->m_SoundGroup = SharedGameMixer()->FindGroup("Effects");
    manager->m_DefaultClips = CreateGameSounds();
    manager->_3dCurve.SetKeys({std::begin(kRolloff), std::end(kRolloff)});
    return object;
}

engine::Object* BuildNightAmbience(engine::Scene& scene) {
    constexpr float kAmbienceVolume = 0.8f;

    engine::Object* object = scene.CreateObject("NightAmbience");
    auto* source = object->AddComponent<engine::AudioSource>();
    source->m_Clip = CreateGameSound("NightAmbience");
    source->m_Loop = true;
    source->m_Volume = kAmbienceVolume;
    source->m_OutputGroup = SharedGameMixer()->FindGroup("Music");
    source->m_PlayOnAwake = true;
    return object;
}

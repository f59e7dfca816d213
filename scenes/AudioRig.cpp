#include "scenes/AudioRig.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "content/GameMixer.h"
#include "content/sound/AmbienceLayer.h"
#include "content/sound/GameSounds.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

#include <string>

namespace {

/// Every take of `event`: the audio manager's own clips when it has them (the library is made
/// once), else freshly made.
std::vector<std::shared_ptr<engine::AudioClip>> TakesOf(std::string_view event) {
    const AudioManager* manager = AudioManager::FindInstance();
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (std::string_view name : GameSoundTakes(event)) {
        std::shared_ptr<engine::AudioClip> clip;
        if (manager)
            for (const auto& c : manager->m_DefaultClips)
                if (c && c->Name() == name) clip = c;
        clips.push_back(clip ? clip : CreateGameSound(name));
    }
    return clips;
}

}  // namespace

engine::Object* BuildAudioManager(engine::Scene& scene) {
    // Every visit to the menu asks again; a second manager would be kept for ever with a sound
    // library and a pool of its own.
    if (AudioManager* kept = AudioManager::FindInstance()) return &kept->GetObject();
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
    // Tuning. The lookout's tower stands at the yard's west end (x -9), the yard runs east to the
    // gate at x 80 between walls at z -32 and 32; the generator is at the booth of the guard post
    // nearest the tower (x 12, z -29), the flag beyond the gate; crickets sing beyond the walls,
    // dogs in the town further out.
    // Levels are linear gains on the music group; gaps and glides in real seconds.
    const glm::vec3 kYardCentre{30.0f, 0.0f, 0.0f};
    const glm::vec3 kGeneratorBooth{9.8f, 1.2f, -30.0f};
    const glm::vec3 kFlag{86.0f, 8.3f, 13.0f};
    // Far sounds keep most of their level out to a third of their hearing distance: the night is
    // still, and they come from beyond the walls.
    const engine::AudioCurve kFar({{0.0f, 1.0f}, {0.1f, 0.85f}, {0.4f, 0.45f}, {1.0f, 0.0f}});

    engine::AudioMixerGroup* music = SharedGameMixer()->FindGroup("Music");
    const AmbienceLayerDef layers[] = {
        // Wind in the fence wire, everywhere, slowly swelling and bending in pitch.
        {.clips = TakesOf(sounds::kAmbienceWind), .loop = true, .minVolume = 0.35f, .maxVolume = 0.85f,
         .minPitch = 0.96f, .maxPitch = 1.04f, .driftSeconds = 5.0f, .output = music, .seed = 0xA3B1Eu},
        // The booth's generator: steady, its speed hunting a little under the load.
        {.clips = TakesOf(sounds::kAmbienceGenerator), .loop = true, .minVolume = 0.5f, .maxVolume = 0.6f,
         .minPitch = 0.985f, .maxPitch = 1.015f, .driftSeconds = 3.0f, .positional = true, .centre = kGeneratorBooth,
         .maxDistance = 120.0f, .rolloff = kFar, .output = music, .seed = 0x6E4Eu},
        // The flag beyond the gate cracking in the gusts.
        {.clips = TakesOf(sounds::kAmbienceFlag), .minVolume = 0.5f, .maxVolume = 0.9f, .minPitch = 0.94f,
         .maxPitch = 1.06f, .minGap = 2.0f, .maxGap = 9.0f, .positional = true, .centre = kFlag, .maxDistance = 260.0f,
         .rolloff = kFar, .output = music, .seed = 0xF1A6u},
        // Dogs somewhere in the town, now and then.
        {.clips = TakesOf(sounds::kDogBark), .minVolume = 0.6f, .maxVolume = 1.0f, .minPitch = 0.92f, .maxPitch = 1.08f,
         .minGap = 8.0f, .maxGap = 25.0f, .positional = true, .centre = kYardCentre, .minRadius = 120.0f,
         .maxRadius = 220.0f, .maxDistance = 400.0f, .rolloff = kFar, .output = music, .seed = 0xD061u},
        // Crickets in the grass beyond the walls.
        {.clips = TakesOf(sounds::kAmbienceCrickets), .minVolume = 0.3f, .maxVolume = 0.6f, .minPitch = 0.96f,
         .maxPitch = 1.04f, .minGap = 0.5f, .maxGap = 4.0f, .positional = true, .centre = kYardCentre,
         .minRadius = 55.0f, .maxRadius = 80.0f, .maxDistance = 150.0f, .rolloff = kFar, .output = music, .seed = 0xC41C7u},
    };

    engine::Object* root = scene.CreateObject("NightAmbience");
    for (const AmbienceLayerDef& def : layers) {
        engine::Object* layer = scene.CreateObject(std::string(def.clips.front()->Name()), root);
        layer->AddComponent<AmbienceLayer>(def);
    }
    return root;
}

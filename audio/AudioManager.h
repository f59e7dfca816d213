#pragma once

#include "engine/audio/AudioCurve.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Handle.h"
#include "engine/core/Singleton.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

/// Plays the game's sound effects by name on pooled sources and writes the mixer's volume
/// parameters. Callers never hold a source: they name a sound, and name a loop again to stop it.
/// A name with several takes in the library ("GunFire", "GunFire#2", ...) plays one of them,
/// drawn from the manager's own random sequence: the game's seeded sequence is never touched, so
/// sound changes nothing in a replay. From its first frame on it survives every scene load, with
/// its sources as its children.
class AudioManager : public engine::Singleton<AudioManager> {
public:
    AudioManager();

    /// The mixer with the exposed "BGMVolume" and "SFXVolume" parameters, in decibels.
    std::shared_ptr<engine::AudioMixer> m_AudioMixer;
    /// Output group of every pooled source (the effects group).
    engine::AudioMixerGroup* m_SoundGroup = nullptr;
    /// The sound library; each clip is known by its name. Owned by the scene set-up.
    std::vector<std::shared_ptr<engine::AudioClip>> m_DefaultClips;
    /// Distance roll-off of positional sounds: gain over distance / maximum distance.
    engine::AudioCurve _3dCurve;

    /// Idle sources, taken from the front and returned to the back.
    std::vector<engine::Ref<engine::AudioSource>> unusedSoundAudioSourceList;
    /// Busy sources, in the order they were taken.
    std::vector<engine::Ref<engine::AudioSource>> usedSoundAudioSourceList;
    /// Filled from m_DefaultClips on the first frame; owns nothing.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>, NameHash, std::equal_to<>> audioClipDict;
    std::optional<float> musicVolume;
    std::optional<float> soundVolume;
    /// Most idle sources kept for reuse.
    int poolCount;

    void PlaySound(std::string_view id);
    void PlaySound(std::string_view id, float pitch, bool loop);
    void PlaySound(std::string_view id, float delay);
    void PlaySound(std::string_view id, bool loop);
    void PlaySound(std::string_view id, bool loop, float volume);
    /// Positional, at world position `pos`, heard up to `dis` metres by the distance curve.
    void PlaySound(std::string_view id, glm::vec3 pos, float dis, float volume, bool loop);

    /// Stops the first busy source, in taking order, playing the clip named `id` (or any take of
    /// the event `id`). A siren is not cut but winds down: its pitch and level fall over
    /// kSirenWindDownSeconds, on a source that has already left the busy list.
    void StopSound(std::string_view id);
    /// Plays "Countdown" and a random digit.
    void PlayCountDown();

    /// Real seconds a stopped siren takes to wind down to silence.
    static constexpr float kSirenWindDownSeconds = 1.6f;
    /// The playback rate a winding-down siren ends at: a motor coasting to a stop.
    static constexpr float kSirenEndPitch = 0.35f;
    /// Sources winding down: no longer busy, not yet idle.
    std::size_t WindingDownCount() const { return m_WindingDown.size(); }

    bool GetAudioClip(std::string_view id, std::shared_ptr<engine::AudioClip>& clip) const;
    /// The flag has no effect.
    std::shared_ptr<engine::AudioClip> GetAudioClip(std::string_view id, bool isSound) const;
    /// Seconds; 0 when `id` is not registered.
    float GetClipLength(std::string_view id) const;
    /// Makes `source` (an object's own, such as a bomb's) sound like the game's positional sounds:
    /// the game's distance curve out to `maxDistance`, through the sound mixer group, so the
    /// player's sound volume reaches it.
    void SetUpPositional(engine::AudioSource& source, float maxDistance) const;

    /// Writes `_value` decibels to the mixer parameter `MixerControlName`; a missing mixer or
    /// parameter ignores the write.
    void SetMixerVolume(float _value, std::string_view MixerControlName);
    /// The level as a fraction: -40 dB..0 dB mapped onto 0..1, clamped; read once, then kept.
    float GetSoundVolume();
    float GetMusicVolume();
    /// Logs the clips longer than 30 s, then those between 10 s and 30 s (both bounds strict).
    void DebugAudioInfo() const;

protected:
    void Start() override;

private:
    static constexpr std::uint32_t kVariantSeed = 0x5D0C1Au;

    enum class Spatial { None, Full };
    struct PlayRequest {
        float pitch = 1.0f;
        bool loop = false;
        float volume = 1.0f;
        float delay = 0.0f;
        Spatial spatial = Spatial::None;
        glm::vec3 position{0.0f};
        float maxDistance = 0.0f;
    };
    void Play(std::string_view id, const PlayRequest& request);
    /// The clip to play for `id`: one of its event's takes, else the clip of that exact name.
    std::shared_ptr<engine::AudioClip> PickClip(std::string_view id);
    engine::AudioSource* UnusedToUsed();
    void UsedToUnused(engine::AudioSource* source);
    engine::Routine WaitPlayEnd(engine::Ref<engine::AudioSource> source);
    engine::Routine WindDown(engine::Ref<engine::AudioSource> source);
    float ReadMixerFraction(std::string_view parameter) const;

    /// Takes of each event with more than one, filled with the clip table; the last one played is
    /// not played again next time.
    struct Takes {
        std::vector<std::shared_ptr<engine::AudioClip>> clips;
        std::size_t last = static_cast<std::size_t>(-1);  // none yet
    };
    std::unordered_map<std::string, Takes, NameHash, std::equal_to<>> m_Takes;
    std::mt19937 m_VariantRandom{kVariantSeed};
    std::vector<engine::Ref<engine::AudioSource>> m_WindingDown;
};

#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioCurve.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <glm/glm.hpp>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace engine {
class AudioMixerGroup;
}

/// How one layer of the night's ambience plays: a loop that drifts in level and pitch, or
/// one-shots at random gaps, each from a spot of its own. Times are real seconds.
struct AmbienceLayerDef {
    /// The layer's clips. A loop plays the first; one-shots pick among all of them, never the same
    /// twice running. Shared with the sound library.
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    bool loop = false;
    /// Linear gain: a loop drifts between the two, each one-shot draws one.
    float minVolume = 1.0f;
    float maxVolume = 1.0f;
    /// Playback rate, the same way: a few percent keep a loop from being heard as one.
    float minPitch = 1.0f;
    float maxPitch = 1.0f;
    /// Silence between one one-shot's end and the next one's start (and before the first).
    float minGap = 5.0f;
    float maxGap = 15.0f;
    /// How long a loop glides towards each new drift target.
    float driftSeconds = 6.0f;
    /// Heard from a point (metres) on a ring of radius minRadius..maxRadius around `centre`, a new
    /// point for each one-shot; a ring of radius 0 is the centre itself. Not positional: everywhere.
    bool positional = false;
    glm::vec3 centre{0.0f};
    float minRadius = 0.0f;
    float maxRadius = 0.0f;
    /// Positional only: gain over distance / maxDistance.
    float maxDistance = 300.0f;
    engine::AudioCurve rolloff;
    /// The group the layer plays through (the music group); may be null (full level).
    engine::AudioMixerGroup* output = nullptr;
    /// Seed of the layer's own random sequence: the game's sequence is never drawn from, so the
    /// ambience changes nothing in a seeded replay.
    std::uint32_t seed = 1;
};

/// One layer of the ambience on an audio source of its own (added to its object at start). Runs
/// on real time, so the speed-up does not make the dogs bark faster.
class AmbienceLayer : public engine::Component {
public:
    explicit AmbienceLayer(AmbienceLayerDef def) : m_Def(std::move(def)), m_Random(m_Def.seed) {}

    const AmbienceLayerDef& Def() const { return m_Def; }
    /// The source the layer plays on; null before its first frame.
    engine::AudioSource* Source() const { return m_Source.Get(); }
    /// One-shots started so far.
    int Plays() const { return m_Plays; }

protected:
    void Start() override {
        assert(!m_Def.clips.empty() && "AmbienceLayer: a layer needs at least one clip");
        engine::AudioSource* source = GetObject().AddComponent<engine::AudioSource>();
        source->m_OutputGroup = m_Def.output;
        source->m_SpatialBlend = m_Def.positional ? 1.0f : 0.0f;
        source->m_RolloffMode = engine::RolloffMode::Custom;
        source->m_CustomRolloff = m_Def.rolloff;
        source->m_MaxDistance = m_Def.maxDistance;
        m_Source = source;
        GetTransform().SetPosition(m_Def.centre);
        if (m_Def.loop) {
            m_FromVolume = m_ToVolume = Uniform(m_Def.minVolume, m_Def.maxVolume);
            m_FromPitch = m_ToPitch = Uniform(m_Def.minPitch, m_Def.maxPitch);
            source->m_Clip = m_Def.clips.front();
            source->m_Loop = true;
            source->m_Volume = m_FromVolume;
            source->m_Pitch = m_FromPitch;
            source->Play();
        } else {
            m_Wait = Uniform(m_Def.minGap, m_Def.maxGap);
        }
    }

    void Update() override {
        engine::AudioSource* source = m_Source.Get();
        if (!source) return;
        const float dt = engine::Time::UnscaledDeltaTime();
        if (m_Def.loop) {
            Drift(*source, dt);
        } else if (!source->IsPlaying()) {
            m_Wait -= dt;
            if (m_Wait <= 0.0f) PlayNext(*source);
        }
    }

private:
    /// Uniform in [lo, hi]; the same numbers on every platform (no standard distribution).
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(m_Random() >> 8) * (1.0f / 16777215.0f); }

    void Drift(engine::AudioSource& source, float dt) {
        m_Glide += dt / std::fmax(m_Def.driftSeconds, 0.01f);
        if (m_Glide >= 1.0f) {
            m_Glide = 0.0f;
            m_FromVolume = m_ToVolume;
            m_FromPitch = m_ToPitch;
            m_ToVolume = Uniform(m_Def.minVolume, m_Def.maxVolume);
            m_ToPitch = Uniform(m_Def.minPitch, m_Def.maxPitch);
        }
        // Smoothstep: no corner in the level or the pitch where one glide meets the next.
        const float s = m_Glide * m_Glide * (3.0f - 2.0f * m_Glide);
        source.m_Volume = m_FromVolume + (m_ToVolume - m_FromVolume) * s;
        source.m_Pitch = m_FromPitch + (m_ToPitch - m_FromPitch) * s;
    }

    void PlayNext(engine::AudioSource& source) {
        const std::size_t count = m_Def.clips.size();
        std::size_t pick = m_Random() % count;
        if (count > 1 && pick == m_Last) pick = (pick + 1 + m_Random() % (count - 1)) % count;
        m_Last = pick;
        if (m_Def.positional) {
            const float angle = Uniform(0.0f, 6.2831853f);
            const float radius = Uniform(m_Def.minRadius, m_Def.maxRadius);
            GetTransform().SetPosition(m_Def.centre + glm::vec3(std::cos(angle), 0.0f, std::sin(angle)) * radius);
        }
        source.m_Clip = m_Def.clips[pick];
        source.m_Loop = false;
        source.m_Volume = Uniform(m_Def.minVolume, m_Def.maxVolume);
        source.m_Pitch = Uniform(m_Def.minPitch, m_Def.maxPitch);
        source.Play();
        ++m_Plays;
        m_Wait = Uniform(m_Def.minGap, m_Def.maxGap);
    }

    AmbienceLayerDef m_Def;
    std::mt19937 m_Random;
    engine::Ref<engine::AudioSource> m_Source;
    float m_Wait = 0.0f;
    std::size_t m_Last = static_cast<std::size_t>(-1);
    int m_Plays = 0;
    float m_Glide = 0.0f;
    float m_FromVolume = 1.0f, m_ToVolume = 1.0f;
    float m_FromPitch = 1.0f, m_ToPitch = 1.0f;
};

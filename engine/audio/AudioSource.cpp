/*
 * Keeps the playback state of one sound and computes its gain, while the current audio system
 * drives the device and advances the time. Play, PlayDelayed and Stop set the state even without a
 * system.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace engine {

AudioSource::~AudioSource() {
    if (AudioSystem* system = AudioSystem::Current()) system->Release(*this);
}

void AudioSource::OnEnable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Register(*this);
    if (m_PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

void AudioSource::Play() {
    if (!m_Clip || !IsActiveAndEnabled()) return;
    m_State = State::Playing;
    m_Position = 0.0;
    m_Delay = 0.0;
    if (AudioSystem* system = AudioSystem::Current()) system->StartOnDevice(*this);
}

void AudioSource::PlayDelayed(float seconds) {
    if (seconds <= 0.0f) {
        Play();
        return;
    }
    if (!m_Clip || !IsActiveAndEnabled()) return;
    // Silences an earlier play at once, so it isn't heard during the delay.
    if (AudioSystem* system = AudioSystem::Current()) system->StopOnDevice(*this);
    m_State = State::Delayed;
    m_Delay = seconds;
    m_Position = 0.0;
}

void AudioSource::Stop() {
    m_State = State::Stopped;
    m_Position = 0.0;
    if (AudioSystem* system = AudioSystem::Current()) system->StopOnDevice(*this);
}

float AudioSource::ComputeGain(const glm::vec3& listenerPosition) const {
    float gain = std::max(0.0f, m_Volume);
    if (m_OutputGroup) gain *= m_OutputGroup->EffectiveGain();
    // Below 0.5 the source isn't positional, so distance plays no part.
    if (m_SpatialBlend < 0.5f) return gain;
    const float distance = glm::length(GetTransform().Position() - listenerPosition);
    const float maxDistance = std::max(m_MaxDistance, 1e-3f);
    switch (m_RolloffMode) {
    case RolloffMode::Custom: gain *= std::max(0.0f, m_CustomRolloff.Evaluate(distance / maxDistance)); break;
    case RolloffMode::Linear: {
        const float span = std::max(maxDistance - m_MinDistance, 1e-3f);
        // With minimum 1 and maximum 11, distance 6 gives 1 - 5 / 10 = 0.5.
        gain *= std::clamp(1.0f - (distance - m_MinDistance) / span, 0.0f, 1.0f);
        break;
    }
    case RolloffMode::Logarithmic: {
        const float minDistance = std::max(m_MinDistance, 1e-3f);
        // With minimum 1, distance 4 gives 0.25. Past the maximum the gain holds at minimum /
        // maximum and doesn't fall to zero.
        gain *= minDistance / std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
        break;
    }
    }
    return gain;
}

}  // namespace engine

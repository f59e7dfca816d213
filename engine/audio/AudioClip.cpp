/*
 * Holds a clip's samples in whole frames and has the current audio system upload them on demand
 * and forget them on destruction.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSystem.h"

#include <algorithm>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : m_Name(std::move(name)), m_SampleRate(std::max(1, sampleRate)), m_Channels(channels == 2 ? 2 : 1),
      m_Samples(std::move(samples)) {
    // Drops a trailing partial frame: 7 stereo samples become 6, three frames.
    m_Samples.resize(m_Samples.size() - m_Samples.size() % static_cast<std::size_t>(m_Channels));
}

AudioClip::~AudioClip() {
    if (AudioSystem* system = AudioSystem::Current()) system->Forget(*this);
}

void AudioClip::LoadAudioData() {
    if (m_DeviceBuffer != 0) return;
    if (AudioSystem* system = AudioSystem::Current()) system->Upload(*this);
}

}  // namespace engine

#include "audio/AudioManager.h"

void AudioManager::SetMixerVolume(float _value, std::string_view MixerControlName) {
    if (m_AudioMixer) m_AudioMixer->SetFloat(MixerControlName, _value);
}

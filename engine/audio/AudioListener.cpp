/*
 * Keeps the component on the current audio system's listener list while enabled; without a system
 * nothing happens.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioListener::OnEnable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Register(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* system = AudioSystem::Current()) system->Unregister(*this);
}

}  // namespace engine

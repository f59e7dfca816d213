/*
 * Turns a tree of decibel levels into linear gains and lets code set those levels by parameter
 * name. Groups live behind unique_ptr, so the raw pointers held by children and parameters stay
 * valid as the list grows.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace engine {

float AudioMixerGroup::EffectiveGain() const {
    float db = 0.0f;
    for (const AudioMixerGroup* g = this; g; g = g->m_Parent) {
        // One silent group mutes everything below it, whatever boost the other levels add.
        if (g->m_VolumeDb <= AudioMixer::kSilenceDb) return 0.0f;
        db += g->m_VolumeDb;
    }
    // Levels of -6 and -14 dB add up to -20 dB, a gain of 0.1.
    return std::pow(10.0f, db / 20.0f);
}

AudioMixer::AudioMixer() { m_Groups.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr)); }

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup& parent) {
    m_Groups.push_back(std::make_unique<AudioMixerGroup>(std::move(name), &parent));
    return *m_Groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : m_Groups)
        if (g->Name() == name) return g.get();
    return nullptr;
}

void AudioMixer::ExposeParameter(std::string name, AudioMixerGroup& group) {
    for (Parameter& p : m_Parameters)
        if (p.name == name) {
            // Exposing a name again rebinds it to the new group.
            p.group = &group;
            return;
        }
    m_Parameters.push_back({std::move(name), &group});
}

bool AudioMixer::SetFloat(std::string_view name, float db) {
    for (Parameter& p : m_Parameters)
        if (p.name == name) {
            p.group->SetVolumeDb(db);
            return true;
        }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& db) const {
    for (const Parameter& p : m_Parameters)
        if (p.name == name) {
            db = p.group->VolumeDb();
            return true;
        }
    return false;
}

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One output group of the mixer ("Master", "Music", "Effects"). Its level in decibels comes from
/// the exposed parameter bound to it; the groups above it add their levels.
class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, AudioMixerGroup* parent) : m_Name(std::move(name)), m_Parent(parent) {}

    const std::string& Name() const { return m_Name; }
    AudioMixerGroup* Parent() const { return m_Parent; }
    float VolumeDb() const { return m_VolumeDb; }
    void SetVolumeDb(float db) { m_VolumeDb = db; }
    /// Linear gain of this group and every group above it; -144 dB or less is silence.
    float EffectiveGain() const;

private:
    std::string m_Name;
    AudioMixerGroup* m_Parent;
    float m_VolumeDb = 0.0f;
};

/// The mixer: a tree of groups and the parameters exposed to code by name, each in decibels and
/// bound to one group's volume. An asset shared by the scenes; outlives every source routed to it.
class AudioMixer {
public:
    /// Silence: the floor of every exposed level.
    static constexpr float kSilenceDb = -144.0f;

    AudioMixer();

    AudioMixerGroup& Master() { return *m_Groups.front(); }
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup& parent);
    AudioMixerGroup* FindGroup(std::string_view name) const;

    void ExposeParameter(std::string name, AudioMixerGroup& group);
    /// Writes an exposed parameter; false (and nothing changes) when no such parameter exists.
    bool SetFloat(std::string_view name, float db);
    bool GetFloat(std::string_view name, float& db) const;

private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
    };
    std::vector<std::unique_ptr<AudioMixerGroup>> m_Groups;
    std::vector<Parameter> m_Parameters;
};

}  // namespace engine

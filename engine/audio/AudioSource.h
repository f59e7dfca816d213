#pragma once

#include "engine/audio/AudioCurve.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;
class AudioMixerGroup;

enum class RolloffMode { Logarithmic, Linear, Custom };

/// Plays one clip at a time, heard from everywhere (spatial blend 0) or from its object's position
/// (spatial blend 1). Stops when its object is deactivated; dies with its object.
/// The fields are read by the audio system every frame, so changes take effect at once.
class AudioSource : public Component {
public:
    ~AudioSource() override;

    std::shared_ptr<AudioClip> m_Clip;
    bool m_Loop = false;
    float m_Pitch = 1.0f;
    /// Linear gain; above 1 is honoured.
    float m_Volume = 1.0f;
    /// 0: heard the same from everywhere; 1: positional. In between counts as positional from 0.5.
    float m_SpatialBlend = 0.0f;
    RolloffMode m_RolloffMode = RolloffMode::Logarithmic;
    /// For Custom roll-off: gain as a function of distance / maximum distance.
    AudioCurve m_CustomRolloff;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    /// The mixer group this source plays through; none plays at full level. Groups belong to a
    /// mixer that outlives every source routed to it.
    AudioMixerGroup* m_OutputGroup = nullptr;
    /// Starts playing each time the source becomes enabled (ambience set up by a scene).
    bool m_PlayOnAwake = false;

    void Play();
    /// Starts after `seconds` of real time.
    void PlayDelayed(float seconds);
    void Stop();
    /// True from Play (or PlayDelayed) until the clip ends or Stop; a loop plays until stopped.
    bool IsPlaying() const { return m_State != State::Stopped; }
    /// Seconds into the clip.
    float PlaybackTime() const { return static_cast<float>(m_Position); }

    /// The gain the system gives the device this frame: volume, mixer level and distance.
    float ComputeGain(const glm::vec3& listenerPosition) const;

    // Device bookkeeping, written by the audio system only.
    enum class State { Stopped, Delayed, Playing };
    State m_State = State::Stopped;
    double m_Delay = 0.0;
    double m_Position = 0.0;
    std::uint32_t m_DeviceSource = 0;
    bool m_DeviceStarted = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine

#pragma once

#include "engine/core/EngineSystem.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class Engine;

enum class AudioBackend {
    /// No device at all (headless runs): playback is timed, nothing is mixed.
    None,
    /// The default output device, or a silent device when there is no sound card.
    Device,
    /// Rendered into memory in step with the frames (tests listen to it).
    Loopback,
};

/// The audio device and the per-frame bookkeeping of every enabled source: gains from the mixer
/// and the distance curve, positions relative to the listener, delayed starts, finished sources.
/// One at a time, registered with the engine as a system (step 9 of the frame).
class AudioSystem final : public EngineSystem {
public:
    static constexpr int kSampleRate = 48000;

    AudioSystem(Engine& engine, AudioBackend backend);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() override;

    static AudioSystem* Current() { return s_Current; }

    /// What actually runs: Device falls back to a silent loopback when no device opens.
    AudioBackend Backend() const { return m_Backend; }
    bool HasDevice() const { return m_Device != nullptr; }

    /// Loopback only: keep what is rendered (stereo, interleaved floats at kSampleRate).
    void SetCapture(bool capture) { m_Capture = capture; }
    const std::vector<float>& Captured() const { return m_Captured; }
    void ClearCapture() { m_Captured.clear(); }
    /// Loopback only: renders `frames` more frames now, without a frame of the engine.
    void RenderFrames(int frames);

    SystemPhase Phase() const override { return SystemPhase::Audio; }
    void AudioUpdate() override;

    // Called by clips, sources and listeners.
    void Upload(AudioClip& clip);
    void Forget(AudioClip& clip);
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Release(AudioSource& source);
    void StartOnDevice(AudioSource& source);
    void StopOnDevice(AudioSource& source);
    void Register(AudioListener& listener);
    void Unregister(AudioListener& listener);

    std::size_t ActiveSources() const { return m_Sources.size(); }

private:
    bool OpenLoopback();
    void ApplyListener(glm::vec3& listenerPosition);
    void UpdateSource(AudioSource& source, const glm::vec3& listenerPosition, double realDelta);
    bool EnsureDeviceSource(AudioSource& source);

    static inline AudioSystem* s_Current = nullptr;

    Engine& m_Engine;
    AudioBackend m_Backend;
    void* m_Device = nullptr;   // ALCdevice
    void* m_Context = nullptr;  // ALCcontext
    void* m_RenderSamples = nullptr;  // alcRenderSamplesSOFT of the loopback device
    bool m_Capture = false;
    bool m_SpatializeExtension = false;
    bool m_SourceLimitLogged = false;
    double m_PendingFrames = 0.0;
    std::vector<float> m_Captured;
    std::vector<float> m_Scratch;
    std::vector<AudioSource*> m_Sources;      // enabled sources; removed in OnDisable
    std::vector<AudioListener*> m_Listeners;  // enabled listeners, first one hears
    std::vector<AudioClip*> m_Uploaded;
};

}  // namespace engine

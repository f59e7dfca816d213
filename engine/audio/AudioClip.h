#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// PCM sound: interleaved float samples in [-1, 1], one or two channels. Owned by whoever made it
/// (a sound library); sources hold it shared while they play it.
class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    const std::string& Name() const { return m_Name; }
    int SampleRate() const { return m_SampleRate; }
    int Channels() const { return m_Channels; }
    std::size_t Frames() const { return m_Samples.size() / static_cast<std::size_t>(m_Channels); }
    /// Seconds.
    float Length() const { return static_cast<float>(Frames()) / static_cast<float>(m_SampleRate); }
    const std::vector<float>& Samples() const { return m_Samples; }

    /// Makes sure the device holds the samples, so a play starts without a late upload.
    /// Harmless without a device and after the first call.
    void LoadAudioData();

    /// Device bookkeeping: the device's buffer name, 0 while not uploaded.
    std::uint32_t m_DeviceBuffer = 0;

private:
    std::string m_Name;
    int m_SampleRate;
    int m_Channels;
    std::vector<float> m_Samples;
};

}  // namespace engine

/*
 * Shapes finished sample buffers: levels them, settles their tails, mixes in echoes and closes
 * loops. All but Loop edit the caller's buffer in place. Finish belongs last, since the other
 * steps change the peak it sets.
 */
#include "content/sound/Dsp.h"

#include <algorithm>
#include <numeric>

namespace dsp {

void Finish(std::vector<float>& samples, float peakDb) {
    if (samples.empty()) return;
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
    float peak = 0.0f;
    for (float& s : samples) {
        s -= static_cast<float>(mean);
        peak = std::max(peak, std::abs(s));
    }
    // A constant buffer is all zeros once its mean is gone, so it stays silent instead of dividing
    // by zero.
    if (peak <= 0.0f) return;
    const float scale = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (float& s : samples) s *= scale;
}

void SettleTail(std::vector<float>& samples) {
    HighPass dc;
    for (float& s : samples) s = dc.Process(s, 15.0f);
    const int ramp = std::min(static_cast<int>(samples.size()), Frames(0.003f));
    // Walks back from the end: the last sample is multiplied by 0, the one before by 1/132 at full
    // ramp length.
    for (int i = 0; i < ramp; ++i)
        samples[samples.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(ramp);
}

void AddReflection(std::vector<float>& out, const std::vector<float>& signal, float delay, float gain, float cutoff) {
    LowPass first, second;
    const std::size_t offset = static_cast<std::size_t>(Frames(delay));
    for (std::size_t i = 0; i < signal.size() && i + offset < out.size(); ++i)
        out[i + offset] += gain * second.Process(first.Process(signal[i], cutoff), cutoff);
}

std::vector<float> Loop(const std::vector<float>& signal, int length) {
    // Needs length <= signal.size() and fade <= length, or the indexing below leaves the buffers.
    const int fade = static_cast<int>(signal.size()) - length;
    std::vector<float> out(signal.begin(), signal.begin() + length);
    for (int i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(fade);
        // Equal-power crossfade keeps the level steady through the seam of uncorrelated noise.
        const float in = std::sin(w * kPi * 0.5f);
        const float outGain = std::cos(w * kPi * 0.5f);
        // At i = 0 this gives signal[length], the natural successor of the loop's last sample,
        // signal[length - 1], when fade < length.
        out[static_cast<std::size_t>(i)] = signal[static_cast<std::size_t>(i)] * in + signal[static_cast<std::size_t>(length + i)] * outGain;
    }
    return out;
}

}  // namespace dsp

/*
 * Keeps gain keys sorted by time, which the binary search in Evaluate relies on, and interpolates
 * linearly between neighbours.
 */
#include "engine/audio/AudioCurve.h"

#include <algorithm>

namespace engine {

AudioCurve::AudioCurve(std::vector<std::pair<float, float>> keys) { SetKeys(std::move(keys)); }

void AudioCurve::SetKeys(std::vector<std::pair<float, float>> keys) {
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_Keys = std::move(keys);
}

float AudioCurve::Evaluate(float time) const {
    if (m_Keys.empty()) return 1.0f;
    if (time <= m_Keys.front().first) return m_Keys.front().second;
    if (time >= m_Keys.back().first) return m_Keys.back().second;
    // Finds the first key later than the time. With keys (0, 1) and (1, 0), time 0.25 gives 1 + (0
    // - 1) * 0.25 = 0.75.
    auto upper = std::upper_bound(m_Keys.begin(), m_Keys.end(), time, [](float t, const auto& k) { return t < k.first; });
    const auto& [t1, v1] = *upper;
    const auto& [t0, v0] = *(upper - 1);
    const float span = t1 - t0;
    return span <= 0.0f ? v1 : v0 + (v1 - v0) * (time - t0) / span;
}

}  // namespace engine

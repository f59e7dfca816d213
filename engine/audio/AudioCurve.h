#pragma once

#include <utility>
#include <vector>

namespace engine {

/// A piecewise-linear curve over keys (time, value), clamped to its first and last key.
/// Used for distance roll-off: time is distance / maximum distance, value the gain.
class AudioCurve {
public:
    AudioCurve() = default;
    explicit AudioCurve(std::vector<std::pair<float, float>> keys);

    /// Keys sorted by time; an empty curve evaluates to 1.
    void SetKeys(std::vector<std::pair<float, float>> keys);
    const std::vector<std::pair<float, float>>& Keys() const { return m_Keys; }
    float Evaluate(float time) const;

private:
    std::vector<std::pair<float, float>> m_Keys;
};

}  // namespace engine

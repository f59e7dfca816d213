#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

/// Small building blocks for the synthesised sounds. Deterministic: every generator takes its own
/// seeded noise source, so the game's random sequence is never touched.
namespace dsp {

constexpr float kPi = 3.14159265358979f;
constexpr int kRate = 44100;

inline int Frames(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_State(seed ? seed : 1u) {}
    /// White noise in [-1, 1].
    float Next() {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return static_cast<float>(m_State) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t m_State;
};

/// One-pole low-pass; `cutoff` in Hz may change every sample.
class LowPass {
public:
    float Process(float x, float cutoff) {
        const float a = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
        m_Y += a * (x - m_Y);
        return m_Y;
    }

private:
    float m_Y = 0.0f;
};

/// State-variable band-pass; `q` about 1 (wide) to 10 (narrow).
class BandPass {
public:
    float Process(float x, float centre, float q) {
        const float f = 2.0f * std::sin(kPi * std::fmin(centre, kRate * 0.2f) / kRate);
        const float damping = 1.0f / q;
        m_Low += f * m_Band;
        const float high = x - m_Low - damping * m_Band;
        m_Band += f * high;
        return m_Band;
    }

private:
    float m_Low = 0.0f;
    float m_Band = 0.0f;
};

/// A sine oscillator whose frequency may change every sample without clicks.
class Oscillator {
public:
    float Sine(float hz) {
        Advance(hz);
        return std::sin(2.0f * kPi * static_cast<float>(m_Phase));
    }
    /// A band-limited-enough saw for low growls: the first few harmonics.
    float Saw(float hz, int harmonics = 8) {
        Advance(hz);
        float s = 0.0f;
        for (int k = 1; k <= harmonics; ++k) s += std::sin(2.0f * kPi * static_cast<float>(m_Phase) * static_cast<float>(k)) / static_cast<float>(k);
        return s * 0.6f;
    }
    double Phase() const { return m_Phase; }

private:
    void Advance(float hz) {
        m_Phase += static_cast<double>(hz) / kRate;
        m_Phase -= std::floor(m_Phase);
    }
    double m_Phase = 0.0;
};

/// Attack-then-exponential-decay envelope at time t (seconds).
inline float Strike(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

/// Subtracts the mean (no DC offset) and scales the peak to `peakDb` dBFS.
void Finish(std::vector<float>& samples, float peakDb);

/// Turns a signal of `length + fade` frames into a seamless loop of `length` frames by fading its
/// tail into its head.
std::vector<float> Loop(const std::vector<float>& signal, int length);

}  // namespace dsp

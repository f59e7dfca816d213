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

/// Samples between updates of what moves slowly (LFOs of a few Hz, filter sweeps, long envelopes):
/// 0.7 ms, far too short to hear as steps, and it spares the per-sample exp and sin.
constexpr int kControlStep = 32;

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

/// One-pole low-pass; `cutoff` in Hz may change every sample (the coefficient is worked out again
/// only when it does).
class LowPass {
public:
    float Process(float x, float cutoff) {
        if (cutoff != m_Cutoff) {
            m_Cutoff = cutoff;
            m_A = 1.0f - std::exp(-2.0f * kPi * cutoff / kRate);
        }
        m_Y += m_A * (x - m_Y);
        return m_Y;
    }

private:
    float m_Y = 0.0f;
    float m_Cutoff = -1.0f;
    float m_A = 0.0f;
};

/// State-variable band-pass; `q` about 1 (wide) to 40 (a singing wire). The centre (Hz) may
/// change every sample.
class BandPass {
public:
    float Process(float x, float centre, float q) {
        // 2 sin(pi fc / rate) by its series, exact to 1e-4 up to the 0.2 * rate the filter allows.
        const float w = kPi * std::fmin(centre, kRate * 0.2f) / kRate;
        const float w2 = w * w;
        const float f = 2.0f * w * (1.0f - w2 / 6.0f * (1.0f - w2 / 20.0f));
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

/// One-pole high-pass; `cutoff` in Hz. Takes the DC and the slow drift out of a sound.
class HighPass {
public:
    float Process(float x, float cutoff) { return x - m_Low.Process(x, cutoff); }

private:
    LowPass m_Low;
};

/// A sine oscillator whose frequency may change every sample without clicks. Advance it once per
/// sample (Sine or BrightSaw); read overtones of the same phase with Harmonic.
class Oscillator {
public:
    float Sine(float hz) {
        Advance(hz);
        return std::sin(2.0f * kPi * static_cast<float>(m_Phase));
    }
    /// The k-th harmonic of the phase reached by the last advance, without advancing.
    float Harmonic(int k) const { return std::sin(2.0f * kPi * static_cast<float>(m_Phase) * static_cast<float>(k)); }
    /// A saw with every harmonic up to the Nyquist limit, its jumps smoothed (poly-BLEP) so it does
    /// not alias: the buzz of a throat or an engine at the cost of a few multiplies.
    float BrightSaw(float hz) {
        Advance(hz);
        const float step = hz / kRate;
        const float p = static_cast<float>(m_Phase);
        float s = 2.0f * p - 1.0f;
        if (p < step) {
            const float x = p / step;
            s -= x + x - x * x - 1.0f;
        } else if (p > 1.0f - step) {
            const float x = (p - 1.0f) / step;
            s -= x * x + x + x + 1.0f;
        }
        return s;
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

/// 1 until `seconds` before `length`, then down to 0 at `length` along a cubic: a sound's own
/// fade-out, which reaches -60 dB 10% of `seconds` before the end. Times in seconds.
inline float FadeOut(float t, float length, float seconds) {
    const float x = std::fmin(1.0f, std::fmax(0.0f, (length - t) / seconds));
    return x * x * x;
}

/// Subtracts the mean (no DC offset) and scales the peak to `peakDb` dBFS.
void Finish(std::vector<float>& samples, float peakDb);

/// For a sound played once: takes out the DC and the sub-audio drift (a 15 Hz high-pass) so its
/// decay settles on zero, and ramps its last 3 ms to zero. The sound must have decayed by itself:
/// 3 ms is too short to hide a cut.
void SettleTail(std::vector<float>& samples);

/// Adds a copy of `signal` `delay` seconds later at `gain`, darkened by two one-pole low-passes at
/// `cutoff` Hz: a reflection off a wall. The copy past the end of `out` is dropped.
void AddReflection(std::vector<float>& out, const std::vector<float>& signal, float delay, float gain, float cutoff);

/// Turns a signal of `length + fade` frames into a seamless loop of `length` frames by fading its
/// tail into its head.
std::vector<float> Loop(const std::vector<float>& signal, int length);

}  // namespace dsp

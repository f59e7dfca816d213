#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

/// What a listener would measure on a mono signal: levels, envelopes, spectra, pitch. Samples are
/// floats in [-1, 1]; rates in Hz; times in seconds. For the audio tests only.
namespace measure {

constexpr double kPi = 3.14159265358979323846;

inline double Db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

inline double Peak(std::span<const float> s) {
    double peak = 0.0;
    for (float x : s) peak = std::max(peak, static_cast<double>(std::abs(x)));
    return peak;
}

inline double Rms(std::span<const float> s) {
    if (s.empty()) return 0.0;
    double sum = 0.0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

/// `seconds` of `s` from `from` seconds on, cut to what the signal holds.
inline std::span<const float> Slice(std::span<const float> s, int rate, double from, double seconds) {
    const auto begin = static_cast<std::size_t>(std::clamp(from * rate, 0.0, static_cast<double>(s.size())));
    const auto count = static_cast<std::size_t>(std::max(0.0, seconds * rate));
    return s.subspan(begin, std::min(count, s.size() - begin));
}

/// The last `seconds` of `s`.
inline std::span<const float> Tail(std::span<const float> s, int rate, double seconds) {
    const auto count = std::min(s.size(), static_cast<std::size_t>(seconds * rate));
    return s.subspan(s.size() - count);
}

/// RMS level of windows of `window` seconds every `hop` seconds.
inline std::vector<double> Envelope(std::span<const float> s, int rate, double window, double hop) {
    std::vector<double> levels;
    const auto w = static_cast<std::size_t>(window * rate);
    const auto h = std::max<std::size_t>(1, static_cast<std::size_t>(hop * rate));
    for (std::size_t at = 0; at + w <= s.size(); at += h) levels.push_back(Rms(s.subspan(at, w)));
    return levels;
}

/// The level of the loudest `window` seconds: how loud a sound seems, whatever its length.
inline double LoudestRms(std::span<const float> s, int rate, double window = 0.1) {
    const std::vector<double> env = Envelope(s, rate, window, window / 4.0);
    return env.empty() ? Rms(s) : *std::max_element(env.begin(), env.end());
}

/// In-place radix-2 FFT; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

/// Power per bin (bin k is k * rate / size Hz) of `size` samples from `from` (zero past the end),
/// through a Hann window, or none for a transient that sits at the very start.
inline std::vector<double> PowerSpectrum(std::span<const float> s, std::size_t from, std::size_t size, bool hann = true) {
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double w = hann ? 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(size)) : 1.0;
        a[i] = from + i < s.size() ? w * s[from + i] : 0.0;
    }
    Fft(a);
    std::vector<double> power(size / 2);
    for (std::size_t k = 0; k < size / 2; ++k) power[k] = std::norm(a[k]);
    return power;
}

/// Share of the signal's energy between `lowHz` and `highHz`, over the whole signal.
inline double BandShare(std::span<const float> s, int rate, double lowHz, double highHz) {
    constexpr std::size_t kSize = 4096;
    double band = 0.0, all = 0.0;
    for (std::size_t from = 0; from < s.size(); from += kSize / 2) {
        const std::vector<double> p = PowerSpectrum(s, from, kSize);
        for (std::size_t k = 1; k < p.size(); ++k) {
            const double hz = static_cast<double>(k) * rate / kSize;
            all += p[k];
            if (hz >= lowHz && hz < highHz) band += p[k];
        }
    }
    return all > 0.0 ? band / all : 0.0;
}

/// The same for a short stretch (up to 16384 samples) taken whole, without a window: the share
/// of a transient's or a short window's energy in a band.
inline double ShortBandShare(std::span<const float> s, int rate, double lowHz, double highHz) {
    std::size_t size = 64;
    while (size < s.size() && size < 16384) size *= 2;
    const std::vector<double> p = PowerSpectrum(s, 0, size, false);
    double band = 0.0, all = 0.0;
    for (std::size_t k = 1; k < p.size(); ++k) {
        const double hz = static_cast<double>(k) * rate / static_cast<double>(size);
        all += p[k];
        if (hz >= lowHz && hz < highHz) band += p[k];
    }
    return all > 0.0 ? band / all : 0.0;
}

/// RMS level of a short stretch within a band.
inline double BandRms(std::span<const float> s, int rate, double lowHz, double highHz) {
    return Rms(s) * std::sqrt(ShortBandShare(s, rate, lowHz, highHz));
}


/// The strongest frequency between `lowHz` and `highHz` in `size` samples from `from`, refined
/// between bins.
inline double PeakHz(std::span<const float> s, int rate, std::size_t from, double lowHz, double highHz,
                     std::size_t size = 4096) {
    const std::vector<double> p = PowerSpectrum(s, from, size);
    const double binHz = static_cast<double>(rate) / static_cast<double>(size);
    const auto lo = std::max<std::size_t>(1, static_cast<std::size_t>(lowHz / binHz));
    const auto hi = std::min(p.size() - 2, static_cast<std::size_t>(highHz / binHz));
    std::size_t best = lo;
    for (std::size_t k = lo; k <= hi; ++k)
        if (p[k] > p[best]) best = k;
    // Parabola through the log powers of the peak and its neighbours.
    const double a = std::log(p[best - 1] + 1e-30), b = std::log(p[best] + 1e-30), c = std::log(p[best + 1] + 1e-30);
    const double denominator = a - 2.0 * b + c;
    const double offset = std::abs(denominator) > 1e-12 ? 0.5 * (a - c) / denominator : 0.0;
    return (static_cast<double>(best) + offset) * binHz;
}

/// Fundamental of a clean periodic stretch from its upward zero crossings, timed between samples:
/// cycles between the first and the last crossing over the time between them. 0 with fewer than
/// two crossings.
inline double ZeroCrossingHz(std::span<const float> s, int rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            const double at = static_cast<double>(i - 1) + s[i - 1] / static_cast<double>(s[i - 1] - s[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2 || last <= first) return 0.0;
    return static_cast<double>(crossings - 1) * rate / (last - first);
}

/// Pearson correlation of two stretches of equal length: 1 for the same waveform.
inline double Correlation(std::span<const float> a, std::span<const float> b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ma = 0.0, mb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= static_cast<double>(n);
    mb /= static_cast<double>(n);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a[i] - ma, y = b[i] - mb;
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

/// The left and right channels of interleaved stereo, mixed to mono.
inline std::vector<float> MonoOf(std::span<const float> stereo) {
    std::vector<float> mono(stereo.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return mono;
}

/// RMS level of each channel of interleaved stereo; Both() is the level of the two together.
struct StereoLevels {
    double left = 0.0;
    double right = 0.0;
    double Both() const { return std::sqrt((left * left + right * right) / 2.0); }
};

inline StereoLevels StereoRms(std::span<const float> stereo) {
    StereoLevels l;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        l.left += static_cast<double>(stereo[i]) * stereo[i];
        l.right += static_cast<double>(stereo[i + 1]) * stereo[i + 1];
    }
    const double frames = std::max<double>(1.0, static_cast<double>(stereo.size() / 2));
    l.left = std::sqrt(l.left / frames);
    l.right = std::sqrt(l.right / frames);
    return l;
}

}  // namespace measure

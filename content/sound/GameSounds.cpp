#include "content/sound/GameSounds.h"

#include "audio/SoundNames.h"

#include "content/sound/Dsp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>


using namespace dsp;

namespace {

using Samples = std::vector<float>;

/// A two-tone siren: the pitch swings 650 -> 1150 Hz and back once a second. The mean frequency
/// times the loop length is a whole number of cycles, so the loop point is seamless.
Samples Alarm() {
    const int n = Frames(2.0f);
    Samples s(static_cast<std::size_t>(n));
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = 900.0f - 250.0f * std::cos(2.0f * kPi * t);
        phase += hz / kRate;
        const float p = static_cast<float>(2.0 * kPi * (phase - std::floor(phase)));
        // A little odd-harmonic content gives it the horn edge of a real siren.
        s[static_cast<std::size_t>(i)] = std::sin(p) + 0.3f * std::sin(3.0f * p) + 0.12f * std::sin(5.0f * p);
    }
    return s;
}

/// One take of the lock-on beeps: the pitch of the pair and the gap between them.
struct BeepTake {
    float hz;
    float gap;
};
constexpr BeepTake kBeepTakes[] = {{1320.0f, 0.16f}, {1335.0f, 0.15f}, {1305.0f, 0.17f}};

/// Two short high beeps, the second a fourth up: the target is locked.
Samples TargetSet(const BeepTake& take) {
    constexpr float kBeep = 0.11f;
    const int n = Frames(take.gap + kBeep + 0.05f);
    Samples s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float env = 0.0f;
        for (float start : {0.0f, take.gap}) {
            const float local = t - start;
            if (local >= 0.0f && local < kBeep) env += std::min(1.0f, local / 0.004f) * std::min(1.0f, (kBeep - local) / 0.02f);
        }
        const float hz = t < take.gap ? take.hz : take.hz * 4.0f / 3.0f;
        s[static_cast<std::size_t>(i)] = env * (std::sin(2.0f * kPi * hz * t) + 0.25f * std::sin(4.0f * kPi * hz * t));
    }
    return s;
}

/// One take of the all-clear chime: the gap between its two notes, a slight retuning of both and
/// how bright the strike is.
struct ChimeTake {
    float gap;
    float tuning;
    float brightness;
};
constexpr ChimeTake kChimeTakes[] = {{0.18f, 1.0f, 1.0f}, {0.15f, 1.004f, 0.8f}, {0.21f, 0.996f, 1.2f}};

/// A two-note bell chime rising a fifth: all clear. The notes ring out and die away within the clip.
Samples Clear(const ChimeTake& take) {
    constexpr float kLength = 2.2f;
    const int n = Frames(kLength);
    Samples s(static_cast<std::size_t>(n));
    const float notes[][2] = {{0.0f, 784.0f * take.tuning}, {take.gap, 1175.0f * take.tuning}};
    // Bell partials: a slightly inharmonic series, the higher ones dying first.
    const float partials[][2] = {{1.0f, 1.0f}, {2.0f, 0.5f}, {2.76f, 0.35f}, {5.4f, 0.15f}};
    for (const auto& note : notes) {
        for (auto [ratio, amp] : partials) {
            const float level = amp * (ratio > 1.5f ? take.brightness : 1.0f);
            const float decay = 0.42f / ratio;
            const float step = 2.0f * kPi * note[1] * ratio / kRate;
            // Rotating phasor instead of a sine per sample.
            float c = 1.0f, q = 0.0f;
            const float cs = std::cos(step), sn = std::sin(step);
            const int start = Frames(note[0]);
            const float fall = std::exp(-1.0f / (decay * kRate));
            float env = level;
            for (int i = start; i < n; ++i) {
                const float local = static_cast<float>(i - start) / kRate;
                const float attack = std::min(1.0f, local / 0.003f);
                s[static_cast<std::size_t>(i)] += attack * env * q;
                env *= fall;
                const float nc = c * cs - q * sn;
                q = c * sn + q * cs;
                c = nc;
            }
        }
    }
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] *= FadeOut(static_cast<float>(i) / kRate, kLength, 0.5f);
    return s;
}

/// Slow breathing through a mask: breath noise shaped by an inhale (1.4 s) and an exhale (1.8 s)
/// with a pause; silent at both ends, so it loops without a seam.
Samples Breathe() {
    const int n = Frames(4.0f);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0xB0EA7);
    BandPass inhale, exhale;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = 0.0f;
        if (t < 1.4f) {
            const float env = std::pow(std::sin(kPi * t / 1.4f), 2.0f);
            v = env * inhale.Process(noise.Next(), 900.0f + 500.0f * t, 1.6f);
        } else if (t > 1.6f && t < 3.4f) {
            const float local = (t - 1.6f) / 1.8f;
            const float env = std::pow(std::sin(kPi * local), 1.5f) * 0.8f;
            v = env * exhale.Process(noise.Next(), 700.0f - 200.0f * local, 1.3f);
        }
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

/// Fast-forward ticking: eight clock ticks a second over a low motor hum (110 Hz, whole cycles).
Samples SpeedUp() {
    const int n = Frames(1.0f);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0x5EED);
    BandPass click;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float sinceTick = std::fmod(t, 0.125f);
        const float tick = Strike(sinceTick, 0.0005f, 0.006f) * click.Process(noise.Next(), 2800.0f, 4.0f) * 3.0f;
        const float hum = 0.18f * std::sin(2.0f * kPi * 110.0f * t) + 0.08f * std::sin(2.0f * kPi * 220.0f * t);
        s[static_cast<std::size_t>(i)] = tick + hum;
    }
    return s;
}

/// The scope's scanner powering on (whine rising 300 Hz -> 2.5 kHz, with a relay click) or off
/// (falling 2.4 kHz -> 300 Hz). The whine is its fundamental plus a soft octave above it.
Samples Scan(bool opening) {
    const float length = opening ? 0.55f : 0.42f;
    const int n = Frames(length);
    Samples s(static_cast<std::size_t>(n));
    Oscillator whine;
    Noise noise(opening ? 0x09E4u : 0xC105Eu);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / length;
        const float hz = opening ? 300.0f + 2200.0f * u * u : 2400.0f - 2100.0f * u;
        const float env = std::min(1.0f, t / 0.01f) * FadeOut(t, length, 0.15f);
        const float fundamental = whine.Sine(hz);
        float v = env * (0.7f * fundamental + 0.15f * whine.Harmonic(2));
        v += Strike(t, 0.0005f, 0.012f) * noise.Next() * 0.8f;  // the relay click
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

/// One take of the rifle shot: its noise, the pitch of the report and where the yard's walls
/// answer (seconds after the shot for the near and the far wall, and how loud the near one is).
struct ShotTake {
    std::uint32_t seed;
    float reportHz;
    float nearWall;
    float farWall;
    float echo;
};
constexpr ShotTake kShotTakes[] = {
    {0x6A11u, 92.0f, 0.105f, 0.30f, 0.30f},
    {0x6A12u, 84.0f, 0.130f, 0.35f, 0.27f},
    {0x6A13u, 101.0f, 0.160f, 0.27f, 0.32f},
    {0x6A14u, 88.0f, 0.190f, 0.42f, 0.25f},
};

/// A rifle shot heard across the yard: the supersonic crack (a broadband click of a few ms), the
/// muzzle report (a low thump falling in pitch, with the mid-range blast small speakers can play,
/// gone in a few tens of ms), then the slap back off the near wall (darker, 10 dB down), a fainter
/// one off the far wall and a short roll as the rest of the yard answers.
Samples GunFire(const ShotTake& take) {
    constexpr float kLength = 1.3f;
    const int n = Frames(kLength);
    Samples dry(static_cast<std::size_t>(Frames(0.35f)));
    Noise noise(take.seed);
    HighPass crackFilter;
    LowPass blastFilter;
    Oscillator report;
    for (std::size_t i = 0; i < dry.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float crack = crackFilter.Process(noise.Next(), 1500.0f) * Strike(t, 0.0002f, 0.0035f) * 1.6f;
        const float thump = Strike(t, 0.0008f, 0.02f) * report.Sine(take.reportHz * (1.0f + 1.5f * std::exp(-t * 60.0f))) * 0.7f;
        const float blast = blastFilter.Process(noise.Next(), 1600.0f * std::exp(-t * 14.0f) + 450.0f) * Strike(t, 0.001f, 0.024f) * 4.5f;
        // Driven hard into a soft clip: the report holds its full level for its first 20-30 ms,
        // then falls away fast enough to leave a gap before the walls answer.
        dry[i] = std::tanh(4.0f * (crack + thump + blast));
    }
    Samples s(static_cast<std::size_t>(n), 0.0f);
    std::copy(dry.begin(), dry.end(), s.begin());
    AddReflection(s, dry, take.nearWall, take.echo, 2200.0f);
    AddReflection(s, dry, take.farWall, take.echo * 0.45f, 1200.0f);
    LowPass roll;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[static_cast<std::size_t>(i)] += roll.Process(noise.Next(), 900.0f) * Strike(t - take.nearWall, 0.02f, 0.17f) * 0.4f;
    }
    return s;
}

/// A rough, voiced growl that breathes in and out, pitched low (about 80 Hz) but heard through its
/// harmonics: a buzzing throat through three formants (about 520 Hz, 1.15 kHz and 2.3 kHz), made
/// rough by a subharmonic and a fast flutter, with a rasp of breath noise. Little of it lies below
/// 200 Hz, so a laptop plays it.
Samples MonsterGrowl() {
    const int length = Frames(2.4f);
    const int fade = Frames(0.3f);
    Samples raw(static_cast<std::size_t>(length + fade));
    Oscillator voice, sub, wobble, flutter;
    Noise noise(0x6F0A1);
    BandPass f1, f2, f3, rasp;
    LowPass chest;
    for (int i = 0; i < length + fade; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float w = wobble.Sine(0.7f);
        const float hz = 80.0f + 10.0f * w + 5.0f * noise.Next();
        const float buzz = voice.BrightSaw(hz);
        // Every other pulse weaker and a 23 Hz flutter: the grind of a throat, not a clean tone.
        const float rough = (0.7f + 0.3f * sub.Sine(hz * 0.5f)) * (0.75f + 0.25f * flutter.Sine(23.0f));
        float v = f1.Process(buzz, 520.0f + 60.0f * w, 5.0f) * 0.2f;
        v += f2.Process(buzz, 1150.0f - 80.0f * w, 6.0f) * 0.12f;
        v += f3.Process(buzz, 2300.0f, 6.0f) * 0.05f;
        v += chest.Process(buzz, 250.0f) * 0.15f;
        v *= rough;
        v += rasp.Process(noise.Next(), 1400.0f + 300.0f * w, 1.5f) * (0.2f + 0.2f * rough);
        raw[static_cast<std::size_t>(i)] = v * (0.8f + 0.2f * std::sin(2.0f * kPi * t / 1.2f));
    }
    return Loop(raw, length);
}

/// The roar of an attack: the growl's voice rising and breaking, louder and brighter.
Samples MonsterAttack() {
    constexpr float kLength = 1.6f;
    const int n = Frames(kLength);
    Samples s(static_cast<std::size_t>(n));
    Oscillator saw, rough;
    Noise noise(0xA77AC);
    LowPass lowpass;
    BandPass rasp;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / kLength;
        const float hz = 80.0f + 140.0f * std::sin(kPi * std::min(1.0f, u * 1.3f)) + 10.0f * noise.Next();
        const float env = std::min(1.0f, t / 0.08f) * std::pow(1.0f - u, 1.3f) * FadeOut(t, kLength, 0.3f);
        float v = lowpass.Process(saw.BrightSaw(hz), 1800.0f) * (0.7f + 0.3f * rough.Sine(23.0f));
        v += rasp.Process(noise.Next(), 900.0f + 600.0f * u, 1.2f) * 1.4f;
        s[static_cast<std::size_t>(i)] = std::tanh(1.5f * env * v);
    }
    return s;
}

/// A flare launched from the tower: a pop and a whoosh climbing away, thinning out as it goes.
Samples FlareFire() {
    constexpr float kLength = 1.3f;
    const int n = Frames(kLength);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0xF1A2E);
    BandPass whoosh;
    Oscillator pop;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / kLength;
        const float env = std::min(1.0f, t / 0.03f) * std::pow(1.0f - u, 2.0f);
        float v = env * whoosh.Process(noise.Next(), 500.0f + 3000.0f * u, 2.5f) * 2.0f;
        v += Strike(t, 0.001f, 0.03f) * pop.Sine(180.0f * std::exp(-t * 20.0f) + 60.0f);
        s[static_cast<std::size_t>(i)] = std::tanh(1.6f * v);
    }
    return s;
}

/// A burst overhead: a soft far boom and the crackle of burning magnesium, dying out with the
/// flare's light.
Samples FlareBurst() {
    constexpr float kLength = 3.0f;
    const int n = Frames(kLength);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0xB0057), crackleNoise(0xC4AC);
    LowPass boomFilter;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float boom = boomFilter.Process(noise.Next(), 300.0f) * Strike(t, 0.004f, 0.35f) * 4.0f;
        // Sparse clicks, thinning out and softening: the crackle.
        const float chance = 0.004f * std::exp(-t * 1.5f);
        const float crackle = (crackleNoise.Next() * 0.5f + 0.5f) < chance ? crackleNoise.Next() : 0.0f;
        s[static_cast<std::size_t>(i)] = std::tanh(2.2f * (boom + crackle * 0.8f * FadeOut(t, kLength, 1.6f)));
    }
    return s;
}

/// A countdown beep; the digit picks the pitch so a count can be heard going down.
Samples CountdownBeep(int digit) {
    const int n = Frames(0.25f);
    Samples s(static_cast<std::size_t>(n));
    const float hz = 660.0f * std::pow(2.0f, static_cast<float>(digit) / 12.0f);
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = std::min(1.0f, t / 0.003f) * std::min(1.0f, (0.18f - t) / 0.02f);
        s[static_cast<std::size_t>(i)] = std::max(0.0f, env) * std::sin(2.0f * kPi * hz * t);
    }
    return s;
}

/// The bomb's timer: one dry mechanical tick.
Samples BombTick() {
    const int n = Frames(0.08f);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0x71C);
    BandPass body;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[static_cast<std::size_t>(i)] = Strike(t, 0.0003f, 0.008f) * (body.Process(noise.Next(), 1800.0f, 6.0f) * 3.0f +
                                                                       0.3f * std::sin(2.0f * kPi * 950.0f * t));
    }
    return s;
}

/// A big explosion: the blast, a long low rumble and falling debris, rolling away to nothing over
/// its last 1.5 s.
Samples Explosion(std::uint32_t seed, float seconds) {
    const int n = Frames(seconds);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(seed), debris(seed ^ 0xDEB215u);
    LowPass rumble, blast;
    float away = 1.0f, hitCutoff = 0.0f, lowEnvelope = 0.0f, chance = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (i % kControlStep == 0) {
            away = FadeOut(t, seconds, 1.5f);
            hitCutoff = 4000.0f * std::exp(-t * 6.0f) + 150.0f;
            lowEnvelope = Strike(t, 0.02f, seconds * 0.3f) * 9.0f;
            chance = 0.002f * Strike(t - 0.3f, 0.2f, 0.8f);
        }
        const float hit = blast.Process(noise.Next(), hitCutoff) * Strike(t, 0.002f, 0.3f) * 2.5f;
        const float low = rumble.Process(noise.Next(), 120.0f) * lowEnvelope;
        const float bits = (debris.Next() * 0.5f + 0.5f) < chance ? debris.Next() * 0.6f : 0.0f;
        // Driven into a soft clip: a blast has body, not just a spike.
        s[static_cast<std::size_t>(i)] = std::tanh(1.8f * (hit + low + bits) * away);
    }
    return s;
}

/// An incoming missile: a jet roar with a high whistle, looping while it flies.
Samples MissileFlight() {
    const int length = Frames(2.0f);
    const int fade = Frames(0.25f);
    Samples raw(static_cast<std::size_t>(length + fade));
    Noise noise(0x315511E);
    LowPass roar;
    BandPass hiss;
    Oscillator whistle, flutter;
    for (int i = 0; i < length + fade; ++i) {
        float v = roar.Process(noise.Next(), 600.0f) * 2.2f;
        v += hiss.Process(noise.Next(), 3500.0f, 3.0f) * 0.5f;
        v += 0.25f * whistle.Sine(1900.0f + 30.0f * flutter.Sine(5.0f));
        raw[static_cast<std::size_t>(i)] = v;
    }
    return Loop(raw, length);
}

/// The missile's last seconds: its whistle falling from 2.6 kHz to 650 Hz as it closes, the roar
/// swelling under it; it ends as it arrives (the explosion takes over).
Samples MissileIncoming() {
    constexpr float kLength = 3.2f;
    const int n = Frames(kLength);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0x1DC0E);
    LowPass roar;
    BandPass hiss;
    Oscillator whistle;
    float hz = 0.0f, closeness = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (i % kControlStep == 0) {
            const float u = t / kLength;
            hz = 650.0f + 1950.0f * std::pow(1.0f - u, 1.6f);
            closeness = 0.25f + 0.75f * u * u;
        }
        const float tone = whistle.Sine(hz) + 0.3f * whistle.Harmonic(2) + 0.1f * whistle.Harmonic(3);
        const float air = roar.Process(noise.Next(), 500.0f) * 1.5f + hiss.Process(noise.Next(), 3500.0f, 2.0f) * 0.25f;
        s[static_cast<std::size_t>(i)] = std::tanh(1.5f * closeness * (0.8f * tone + air)) * std::min(1.0f, t / 0.3f) * FadeOut(t, kLength, 0.25f);
    }
    return s;
}

/// Wind across the yard: a low gusting rush under the fence wire singing, two narrow bands of noise
/// (about 640 Hz and 955 Hz) that swell with the gusts and wander slowly in pitch. Seamless loop.
Samples Wind() {
    const int length = Frames(9.0f);
    const int fade = Frames(1.0f);
    Samples raw(static_cast<std::size_t>(length + fade));
    Noise noise(0x3171D);
    LowPass rush;
    BandPass wireLow, wireHigh, hiss;
    Oscillator gust, swell, driftLow, driftHigh;
    float g = 0.0f, rushCutoff = 0.0f, lowWire = 0.0f, highWire = 0.0f;
    for (int i = 0; i < length + fade; ++i) {
        if (i % kControlStep == 0) {
            // Only a little gusting is held in the loop: the layer's own drift makes the big
            // swells, never the same twice, so the loop's length is not heard.
            constexpr float kStep = static_cast<float>(kControlStep);
            g = 0.8f + 0.08f * gust.Sine(0.09f * kStep) + 0.07f * swell.Sine(0.37f * kStep);
            rushCutoff = 180.0f + 80.0f * g;
            lowWire = 640.0f + 25.0f * driftLow.Sine(0.21f * kStep) + 60.0f * g;
            highWire = 955.0f + 35.0f * driftHigh.Sine(0.17f * kStep);
        }
        const float low = rush.Process(noise.Next(), rushCutoff) * 1.6f * g;
        const float a = wireLow.Process(noise.Next(), lowWire, 30.0f) * 0.16f * g * g;
        const float b = wireHigh.Process(noise.Next(), highWire, 40.0f) * 0.08f * g * g * g;
        const float air = hiss.Process(noise.Next(), 2200.0f, 0.8f) * 0.05f * g;
        raw[static_cast<std::size_t>(i)] = low + a + b + air;
    }
    return Loop(raw, length);
}

/// The guard booth's generator: a two-cylinder engine at 1,500 rpm (25 firing thuds a second)
/// with its alternator's hum (100 Hz and overtones) and a rattle of loose sheet metal that beats
/// with the firing. Two seconds hold whole cycles of everything periodic; the rattle's noise is
/// crossfaded at the seam.
Samples GeneratorHum() {
    constexpr float kFiring = 25.0f;
    const int length = Frames(2.0f);
    const int fade = Frames(0.25f);
    Samples rattle(static_cast<std::size_t>(length + fade));
    Noise noise(0x6E4E);
    BandPass tin;
    for (int i = 0; i < length + fade; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float sinceFiring = std::fmod(t, 1.0f / kFiring);
        rattle[static_cast<std::size_t>(i)] = tin.Process(noise.Next(), 1700.0f, 3.0f) * Strike(sinceFiring, 0.001f, 0.01f) * 0.5f;
    }
    Samples s = Loop(rattle, length);
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float since = std::fmod(t, 1.0f / kFiring);
        const float thud = Strike(since, 0.001f, 0.012f) * (std::sin(2.0f * kPi * 180.0f * since) + 0.5f * std::sin(2.0f * kPi * 420.0f * since));
        const float hum = 0.18f * std::sin(2.0f * kPi * 100.0f * t) + 0.12f * std::sin(2.0f * kPi * 150.0f * t) +
                          0.12f * std::sin(2.0f * kPi * 250.0f * t) + 0.1f * std::sin(2.0f * kPi * 400.0f * t) +
                          0.05f * std::sin(2.0f * kPi * 650.0f * t);
        s[static_cast<std::size_t>(i)] += 0.6f * thud + hum;
    }
    return s;
}

/// One gust of the flag on its pole: `seconds` long, from its own noise.
struct FlagTake {
    std::uint32_t seed;
    float seconds;
};
constexpr FlagTake kFlagTakes[] = {{0xF1A6u, 2.6f}, {0xF1A7u, 3.4f}, {0xF1A8u, 2.0f}};

/// The flag cracking in a gust: cloth snaps at an uneven 6-13 a second (faster as the gust peaks)
/// over the rustle of the cloth; the gust rises and falls, silent at both ends.
Samples FlagFlap(const FlagTake& take) {
    const int n = Frames(take.seconds);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(take.seed), jitter(take.seed ^ 0x51A9u);
    BandPass cloth;
    LowPass body;
    float sinceSnap = 0.0f, nextSnap = 0.1f, snapLevel = 1.0f, gust = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (i % kControlStep == 0) gust = std::pow(std::sin(kPi * t / take.seconds), 1.5f);
        sinceSnap += 1.0f / kRate;
        if (sinceSnap >= nextSnap) {
            sinceSnap = 0.0f;
            nextSnap = 1.0f / (6.0f + 7.0f * gust) * (0.75f + 0.5f * std::abs(jitter.Next()));
            snapLevel = 0.5f + 0.5f * std::abs(jitter.Next());
        }
        const float snap = Strike(sinceSnap, 0.002f, 0.025f) * snapLevel;
        const float rustle = cloth.Process(noise.Next(), 700.0f + 500.0f * gust, 1.2f);
        const float flap = body.Process(noise.Next(), 350.0f);
        s[static_cast<std::size_t>(i)] = gust * (rustle * (0.25f + snap) + flap * snap * 2.0f);
    }
    return s;
}

/// One far bark: how many woofs, the dog's pitch and the spacing of the woofs.
struct BarkTake {
    std::uint32_t seed;
    int woofs;
    float hz;
    float spacing;
};
constexpr BarkTake kBarkTakes[] = {
    {0xD061u, 2, 520.0f, 0.34f},
    {0xD062u, 1, 470.0f, 0.0f},
    {0xD063u, 3, 560.0f, 0.28f},
    {0xD064u, 2, 440.0f, 0.41f},
};

/// A dog barking somewhere beyond the walls: each woof a short voiced burst whose pitch leaps up
/// and falls back, through the formants of a muzzle; far off, so its highs are gone and the
/// buildings throw back a few dark echoes.
Samples DogBark(const BarkTake& take) {
    constexpr float kWoof = 0.16f;
    const float last = take.spacing * static_cast<float>(take.woofs - 1);
    const int n = Frames(last + kWoof + 0.75f);
    Samples dry(static_cast<std::size_t>(n), 0.0f);
    Noise noise(take.seed);
    for (int w = 0; w < take.woofs; ++w) {
        Oscillator voice;
        BandPass f1, f2;
        const float pitch = take.hz * (1.0f + 0.05f * noise.Next());
        const int start = Frames(take.spacing * static_cast<float>(w));
        for (int i = 0; i < Frames(kWoof + 0.05f) && start + i < n; ++i) {
            const float local = static_cast<float>(i) / kRate;
            const float shape = std::sin(kPi * std::min(1.0f, local / kWoof));
            const float hz = pitch * (0.8f + 0.5f * shape);
            const float buzz = voice.BrightSaw(hz);
            float v = f1.Process(buzz, 900.0f, 3.0f) * 0.35f + f2.Process(buzz, 1800.0f, 4.0f) * 0.15f;
            v += noise.Next() * Strike(local, 0.002f, 0.02f) * 0.3f;  // the breath that starts it
            dry[static_cast<std::size_t>(start + i)] += v * Strike(local, 0.008f, 0.05f);
        }
    }
    Samples s(dry.size(), 0.0f);
    LowPass air, air2;
    for (std::size_t i = 0; i < dry.size(); ++i) s[i] = air2.Process(air.Process(dry[i], 2200.0f), 2200.0f);
    AddReflection(s, dry, 0.07f, 0.35f, 1500.0f);
    AddReflection(s, dry, 0.16f, 0.22f, 1000.0f);
    AddReflection(s, dry, 0.27f, 0.12f, 800.0f);
    return s;
}

/// A few crickets in the grass beyond the wall, chirping in bursts for `seconds`; the chorus fades
/// in and out so bouts can follow each other at any gap.
Samples CricketBout(std::uint32_t seed, float seconds) {
    const int n = Frames(seconds);
    Samples s(static_cast<std::size_t>(n), 0.0f);
    Noise chirps(seed);
    struct Cricket {
        float hz, pulseRate, burstPeriod, offset, level;
    };
    for (int k = 0; k < 3; ++k) {
        const Cricket c{4200.0f + 600.0f * chirps.Next(), 28.0f + 6.0f * chirps.Next(), 0.9f + 0.4f * chirps.Next(),
                        std::abs(chirps.Next()) * 2.0f, 0.12f + 0.06f * chirps.Next()};
        // Only the bursts (0.3 s of each period) are worked out; the song is silent between.
        float inBurst = std::fmod(c.offset, c.burstPeriod);
        for (int i = 0; i < n; ++i, inBurst += 1.0f / kRate) {
            if (inBurst >= c.burstPeriod) inBurst -= c.burstPeriod;
            if (inBurst >= 0.3f) continue;
            const float pulse = std::max(0.0f, std::sin(kPi * std::fmod(inBurst * c.pulseRate, 1.0f)));
            const double cycles = static_cast<double>(c.hz) * i / kRate;
            const float tone = std::sin(static_cast<float>(2.0 * kPi * (cycles - std::floor(cycles))));
            s[static_cast<std::size_t>(i)] += c.level * pulse * pulse * tone;
        }
    }
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[static_cast<std::size_t>(i)] *= std::min(1.0f, t / 0.5f) * FadeOut(t, seconds, 0.8f);
    }
    return s;
}

struct Recipe {
    std::string name;
    float peakDb;
    bool loops;
    std::function<Samples()> make;
};

/// "GunFire", "GunFire#2", ...: the names of the takes of one event.
std::string TakeName(std::string_view event, int take) {
    std::string name(event);
    if (take > 0) {
        name += sounds::kVariantMark;
        name += std::to_string(take + 1);
    }
    return name;
}

// Levels, as peaks in dBFS. The world is loud and the interface quiet: a shot, a blast, a flare,
// a roar outweigh every blip of the scope by 6 dB and more of short-term level, and the blips sit
// at the floor that is still heard over the night.
constexpr float kWorldPeakDb = -1.0f;
constexpr float kBlipPeakDb = -11.5f;

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = [] {
        std::vector<Recipe> r = {
            {std::string(sounds::kAlarm), -8.0f, true, Alarm},
            {std::string(sounds::kBreathe), -9.0f, true, Breathe},
            {std::string(sounds::kSpeedUp), -9.0f, true, SpeedUp},
            {std::string(sounds::kOpenScan), kBlipPeakDb, false, [] { return Scan(true); }},
            {std::string(sounds::kCloseScan), kBlipPeakDb, false, [] { return Scan(false); }},
            {std::string(sounds::kMonster), -3.0f, true, MonsterGrowl},
            {std::string(sounds::kMonsterAttack), kWorldPeakDb, false, MonsterAttack},
            {std::string(sounds::kSignalFlareFire), kWorldPeakDb, false, FlareFire},
            {std::string(sounds::kSignalFlareExplosion), kWorldPeakDb, false, FlareBurst},
            {std::string(sounds::kBombTick), -8.0f, false, BombTick},
            {std::string(sounds::kBombExplosion), kWorldPeakDb, false, [] { return Explosion(0xB0B, 4.5f); }},
            {std::string(sounds::kMissileFlight), -3.0f, true, MissileFlight},
            {std::string(sounds::kMissileIncoming), kWorldPeakDb, false, MissileIncoming},
            {std::string(sounds::kMissileExplosion), kWorldPeakDb, false, [] { return Explosion(0x3155, 5.0f); }},
            {std::string(sounds::kAmbienceWind), -6.0f, true, Wind},
            {std::string(sounds::kAmbienceGenerator), -6.0f, true, GeneratorHum},
        };
        for (int k = 0; k < static_cast<int>(std::size(kBeepTakes)); ++k)
            r.push_back({TakeName(sounds::kTargetSet, k), kBlipPeakDb, false, [k] { return TargetSet(kBeepTakes[k]); }});
        for (int k = 0; k < static_cast<int>(std::size(kChimeTakes)); ++k)
            r.push_back({TakeName(sounds::kClear, k), kBlipPeakDb, false, [k] { return Clear(kChimeTakes[k]); }});
        for (int k = 0; k < static_cast<int>(std::size(kShotTakes)); ++k)
            r.push_back({TakeName(sounds::kGunFire, k), kWorldPeakDb, false, [k] { return GunFire(kShotTakes[k]); }});
        for (int k = 0; k < static_cast<int>(std::size(kFlagTakes)); ++k)
            r.push_back({TakeName(sounds::kAmbienceFlag, k), -6.0f, false, [k] { return FlagFlap(kFlagTakes[k]); }});
        for (int k = 0; k < static_cast<int>(std::size(kBarkTakes)); ++k)
            r.push_back({TakeName(sounds::kDogBark, k), -6.0f, false, [k] { return DogBark(kBarkTakes[k]); }});
        constexpr std::uint32_t kCricketSeeds[] = {0xC41C7u, 0xC41C8u, 0xC41C9u};
        for (int k = 0; k < 3; ++k)
            r.push_back({TakeName(sounds::kAmbienceCrickets, k), -6.0f, false,
                         [k, seed = kCricketSeeds[k]] { return CricketBout(seed, 3.0f + 0.5f * static_cast<float>(k)); }});
        for (int d = 0; d < 10; ++d)
            r.push_back({std::string(sounds::kCountdownPrefix) + std::to_string(d), kBlipPeakDb, false, [d] { return CountdownBeep(d); }});
        return r;
    }();
    return recipes;
}

/// Threads that synthesise the library at start-up, the calling one included.
constexpr unsigned kMaxSynthesisThreads = 6;

std::shared_ptr<engine::AudioClip> Make(const Recipe& recipe) {
    Samples samples = recipe.make();
    if (!recipe.loops) SettleTail(samples);
    Finish(samples, recipe.peakDb);
    return std::make_shared<engine::AudioClip>(recipe.name, kRate, 1, std::move(samples));
}

}  // namespace

std::vector<std::shared_ptr<engine::AudioClip>> CreateGameSounds() {
    const std::vector<Recipe>& recipes = Recipes();
    std::vector<std::shared_ptr<engine::AudioClip>> clips(recipes.size());
    // Each recipe stands alone (its own seeds, its own buffers), so they are shared out among a
    // few threads: start-up waits for the longest few, not for the sum. The bytes do not depend
    // on which thread made them.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < recipes.size(); i = next++) clips[i] = Make(recipes[i]);
    };
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxSynthesisThreads);
    std::vector<std::thread> helpers;
    for (unsigned w = 1; w < workers; ++w) helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers) t.join();
    return clips;
}

std::shared_ptr<engine::AudioClip> CreateGameSound(std::string_view name) {
    for (const Recipe& r : Recipes())
        if (r.name == name) return Make(r);
    return nullptr;
}

const std::vector<std::string_view>& GameSoundNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> n;
        for (const Recipe& r : Recipes()) n.push_back(r.name);
        return n;
    }();
    return names;
}

std::vector<std::string_view> GameSoundTakes(std::string_view event) {
    std::vector<std::string_view> takes;
    for (const Recipe& r : Recipes())
        if (sounds::EventOf(r.name) == event) takes.push_back(r.name);
    return takes;
}

bool IsLoopingSound(std::string_view name) {
    for (const Recipe& r : Recipes())
        if (r.name == name) return r.loops;
    return false;
}

#include "content/sound/GameSounds.h"

#include "audio/SoundNames.h"

#include "content/sound/Dsp.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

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

/// Two short high beeps: the target is locked.
Samples TargetSet() {
    const int n = Frames(0.32f);
    Samples s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float env = 0.0f;
        for (float start : {0.0f, 0.16f}) {
            const float local = t - start;
            if (local >= 0.0f && local < 0.11f) env += std::min(1.0f, local / 0.004f) * std::min(1.0f, (0.11f - local) / 0.02f);
        }
        const float hz = t < 0.16f ? 1320.0f : 1760.0f;
        s[static_cast<std::size_t>(i)] = env * (std::sin(2.0f * kPi * hz * t) + 0.25f * std::sin(4.0f * kPi * hz * t));
    }
    return s;
}

/// A two-note bell chime, rising: all clear.
Samples Clear() {
    const int n = Frames(1.6f);
    Samples s(static_cast<std::size_t>(n));
    const struct {
        float start;
        float hz;
    } notes[] = {{0.0f, 784.0f}, {0.18f, 1175.0f}};
    // Bell partials: a slightly inharmonic series, the higher ones dying first.
    const float partials[][2] = {{1.0f, 1.0f}, {2.0f, 0.5f}, {2.76f, 0.35f}, {5.4f, 0.15f}};
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = 0.0f;
        for (auto note : notes)
            for (auto [ratio, amp] : partials) {
                const float local = t - note.start;
                v += amp * Strike(local, 0.003f, 0.55f / ratio) * std::sin(2.0f * kPi * note.hz * ratio * local);
            }
        s[static_cast<std::size_t>(i)] = v;
    }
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

/// The scope's scanner powering on (rising whine with a click) or off (falling whine).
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
        const float env = std::min(1.0f, t / 0.01f) * std::min(1.0f, (length - t) / 0.06f);
        float v = env * (whine.Sine(hz) * 0.7f + 0.15f * whine.Sine(hz * 2.0f));
        v += Strike(t, 0.0005f, 0.012f) * noise.Next() * 0.8f;  // the relay click
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

/// A rifle shot: a hard crack, a body thump and a tail that rolls off between the walls.
Samples GunFire() {
    const int n = Frames(1.1f);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0x6A11);
    LowPass tail;
    Oscillator body;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float crack = Strike(t, 0.0003f, 0.012f) * noise.Next();
        const float thump = Strike(t, 0.001f, 0.05f) * body.Sine(110.0f * std::exp(-t * 8.0f) + 45.0f);
        const float echo = tail.Process(noise.Next(), 2500.0f * std::exp(-t * 3.0f) + 200.0f) * Strike(t - 0.02f, 0.01f, 0.25f) * 1.6f;
        s[static_cast<std::size_t>(i)] = crack + 0.9f * thump + echo;
    }
    return s;
}

/// A low, rough growl that breathes in and out: a wobbling saw under filtered noise.
Samples MonsterGrowl() {
    const int length = Frames(2.4f);
    const int fade = Frames(0.3f);
    Samples raw(static_cast<std::size_t>(length + fade));
    Oscillator saw, wobble, rough;
    Noise noise(0x6F0A1);
    LowPass lowpass, breath;
    for (int i = 0; i < length + fade; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = 58.0f + 9.0f * wobble.Sine(0.7f) + 4.0f * noise.Next();
        const float tremolo = 0.65f + 0.35f * rough.Sine(11.0f);
        float v = lowpass.Process(saw.Saw(hz, 12), 700.0f) * tremolo;
        v += breath.Process(noise.Next(), 500.0f) * 0.6f;
        raw[static_cast<std::size_t>(i)] = v * (0.8f + 0.2f * std::sin(2.0f * kPi * t / 1.2f));
    }
    return Loop(raw, length);
}

/// The roar of an attack: the growl's voice rising and breaking, louder and brighter.
Samples MonsterAttack() {
    const int n = Frames(1.6f);
    Samples s(static_cast<std::size_t>(n));
    Oscillator saw, rough;
    Noise noise(0xA77AC);
    LowPass lowpass;
    BandPass rasp;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / 1.6f;
        const float hz = 80.0f + 140.0f * std::sin(kPi * std::min(1.0f, u * 1.3f)) + 10.0f * noise.Next();
        const float env = std::min(1.0f, t / 0.08f) * std::pow(1.0f - u, 1.3f);
        float v = lowpass.Process(saw.Saw(hz, 14), 1800.0f) * (0.7f + 0.3f * rough.Sine(23.0f));
        v += rasp.Process(noise.Next(), 900.0f + 600.0f * u, 1.2f) * 1.4f;
        s[static_cast<std::size_t>(i)] = env * v;
    }
    return s;
}

/// A flare launched from the tower: a pop and a whoosh climbing away.
Samples FlareFire() {
    const int n = Frames(1.3f);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0xF1A2E);
    BandPass whoosh;
    Oscillator pop;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float u = t / 1.3f;
        const float env = std::min(1.0f, t / 0.03f) * std::pow(1.0f - u, 2.0f);
        float v = env * whoosh.Process(noise.Next(), 500.0f + 3000.0f * u, 2.5f) * 2.0f;
        v += Strike(t, 0.001f, 0.03f) * pop.Sine(180.0f * std::exp(-t * 20.0f) + 60.0f);
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

/// A burst overhead: a soft far boom and the crackle of burning magnesium.
Samples FlareBurst() {
    const int n = Frames(2.0f);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(0xB0057), crackleNoise(0xC4AC);
    LowPass boomFilter;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float boom = boomFilter.Process(noise.Next(), 300.0f) * Strike(t, 0.004f, 0.35f) * 4.0f;
        // Sparse clicks, thinning out: the crackle.
        const float chance = 0.004f * std::exp(-t * 1.5f);
        const float crackle = (crackleNoise.Next() * 0.5f + 0.5f) < chance ? crackleNoise.Next() : 0.0f;
        s[static_cast<std::size_t>(i)] = boom + crackle * 0.8f;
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

/// A big explosion: the blast, a long low rumble and falling debris.
Samples Explosion(std::uint32_t seed, float seconds) {
    const int n = Frames(seconds);
    Samples s(static_cast<std::size_t>(n));
    Noise noise(seed), debris(seed ^ 0xDEB215u);
    LowPass rumble, blast;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hit = blast.Process(noise.Next(), 4000.0f * std::exp(-t * 6.0f) + 150.0f) * Strike(t, 0.002f, 0.3f) * 2.5f;
        const float low = rumble.Process(noise.Next(), 120.0f) * Strike(t, 0.02f, seconds * 0.35f) * 9.0f;
        const float chance = 0.002f * Strike(t - 0.3f, 0.2f, 0.8f);
        const float bits = (debris.Next() * 0.5f + 0.5f) < chance ? debris.Next() * 0.6f : 0.0f;
        // Driven into a soft clip: a blast has body, not just a spike.
        s[static_cast<std::size_t>(i)] = std::tanh(1.8f * (hit + low + bits));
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

/// The yard at night: crickets in the grass beyond the wall and a low wind.
Samples NightAmbience() {
    const int length = Frames(8.0f);
    const int fade = Frames(0.5f);
    Samples raw(static_cast<std::size_t>(length + fade));
    Noise noise(0xA3B1E), chirps(0xC41C7);
    LowPass wind;
    Oscillator gust;
    // Each cricket chirps in bursts of pulses at its own rate and pitch.
    struct Cricket {
        float hz, pulseRate, burstPeriod, offset, level;
    };
    Cricket crickets[4];
    for (Cricket& c : crickets) {
        c = {4200.0f + 600.0f * chirps.Next(), 28.0f + 6.0f * chirps.Next(), 0.9f + 0.4f * chirps.Next(),
             std::abs(chirps.Next()) * 2.0f, 0.12f + 0.06f * chirps.Next()};
    }
    for (int i = 0; i < length + fade; ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = wind.Process(noise.Next(), 220.0f + 120.0f * gust.Sine(0.13f)) * (1.4f + 0.6f * std::sin(2.0f * kPi * t / 8.0f));
        for (const Cricket& c : crickets) {
            const float inBurst = std::fmod(t + c.offset, c.burstPeriod);
            if (inBurst < 0.3f) {
                const float pulse = std::max(0.0f, std::sin(kPi * std::fmod(inBurst * c.pulseRate, 1.0f)));
                v += c.level * pulse * pulse * std::sin(2.0f * kPi * c.hz * t);
            }
        }
        raw[static_cast<std::size_t>(i)] = v;
    }
    return Loop(raw, length);
}

struct Recipe {
    std::string_view name;
    float peakDb;
    bool loops;
    std::function<Samples()> make;
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = [] {
        std::vector<Recipe> r = {
            {sounds::kAlarm, -8.0f, true, Alarm},
            {sounds::kTargetSet, -5.0f, false, TargetSet},
            {sounds::kClear, -4.0f, false, Clear},
            {sounds::kBreathe, -9.0f, true, Breathe},
            {sounds::kSpeedUp, -9.0f, true, SpeedUp},
            {sounds::kOpenScan, -8.0f, false, [] { return Scan(true); }},
            {sounds::kCloseScan, -8.0f, false, [] { return Scan(false); }},
            {sounds::kGunFire, -1.0f, false, GunFire},
            {sounds::kMonster, -3.0f, true, MonsterGrowl},
            {sounds::kMonsterAttack, -1.0f, false, MonsterAttack},
            {sounds::kSignalFlareFire, -2.0f, false, FlareFire},
            {sounds::kSignalFlareExplosion, -1.5f, false, FlareBurst},
            {sounds::kBombTick, -8.0f, false, BombTick},
            {sounds::kBombExplosion, -1.0f, false, [] { return Explosion(0xB0B, 3.0f); }},
            {sounds::kMissileFlight, -3.0f, true, MissileFlight},
            {sounds::kMissileExplosion, -1.0f, false, [] { return Explosion(0x3155, 3.5f); }},
            {sounds::kNightAmbience, -10.0f, true, NightAmbience},
        };
        static const char* const kDigits[] = {"Countdown0", "Countdown1", "Countdown2", "Countdown3", "Countdown4",
                                              "Countdown5", "Countdown6", "Countdown7", "Countdown8", "Countdown9"};
        for (int d = 0; d < 10; ++d) r.push_back({kDigits[d], -7.0f, false, [d] { return CountdownBeep(d); }});
        return r;
    }();
    return recipes;
}

std::shared_ptr<engine::AudioClip> Make(const Recipe& recipe) {
    Samples samples = recipe.make();
    Finish(samples, recipe.peakDb);
    return std::make_shared<engine::AudioClip>(std::string(recipe.name), kRate, 1, std::move(samples));
}

}  // namespace

std::vector<std::shared_ptr<engine::AudioClip>> CreateGameSounds() {
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    for (const Recipe& r : Recipes()) clips.push_back(Make(r));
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

bool IsLoopingSound(std::string_view name) {
    for (const Recipe& r : Recipes())
        if (r.name == name) return r.loops;
    return false;
}

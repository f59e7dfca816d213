/*
 * Measures the synthesized sound library sample by sample, checking levels, decay, loop seams,
 * pitch sweeps, spectra and how far the takes of an event differ. Clips come straight from
 * CreateGameSounds and CreateGameSound, so no scene or audio device is involved. The first tests
 * make their own clips, while the later ones read one shared set through Library and Clip. The
 * first test also writes each clip to disk as a WAV file, so that a failing sound can be listened
 * to.
 */
#include "content/sound/GameSounds.h"
#include "tests/audio/SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <span>
#include <string>

namespace {

// Writes 16-bit PCM. Numbers go out in the host's byte order, so the file is a valid WAV only from
// a little-endian machine.
void WriteWav(const std::filesystem::path& file, const engine::AudioClip& clip) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per stored sample: one second of mono at 44100 Hz is 88200 bytes. The RIFF size
    // below adds 36 for the 44-byte header less its first 8 bytes, giving 88236.
    const auto bytes = static_cast<std::uint32_t>(clip.Samples().size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(clip.Channels()));
    u32(static_cast<std::uint32_t>(clip.SampleRate()));
    u32(static_cast<std::uint32_t>(clip.SampleRate() * clip.Channels() * 2));
    u16(static_cast<std::uint16_t>(clip.Channels() * 2));
    u16(16);
    out.write("data", 4);
    u32(bytes);
    // The clamp comes before the scaling because a sample of 1.5 would become 49151, which doesn't
    // fit 16 bits and would wrap to a negative value. The cast through int16_t keeps the sign
    // bits, so -1 is written as 0xFFFF.
    for (float s : clip.Samples()) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))));
}

// The caller must keep from + count within the vector and count above zero: the loop does no
// bounds check, and a zero count divides by zero.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

TEST(GameSounds, EveryClipIsAudibleCleanAndBelowFullScale) {
    const auto clips = CreateGameSounds();
    // Stops here if the library and the name list disagree, since a missing clip would otherwise
    // go unnoticed by the loop.
    ASSERT_EQ(clips.size(), GameSoundNames().size());
    const std::filesystem::path dir = std::filesystem::path(NC_ARTIFACT_DIR) / "sounds";
    std::filesystem::create_directories(dir);
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip->Name());
        const auto& s = clip->Samples();
        ASSERT_GT(clip->Length(), 0.05f);
        ASSERT_LT(clip->Length(), 10.0f);
        const float peak = std::accumulate(s.begin(), s.end(), 0.0f, [](float m, float x) { return std::max(m, std::abs(x)); });
        // In amplitude the two limits are about 0.94 and 0.25. A silent clip has a peak of zero
        // and a level of minus infinity, which meets this bound but fails the next one.
        EXPECT_LE(20.0f * std::log10(peak), -0.5f);
        EXPECT_GE(20.0f * std::log10(peak), -12.0f) << "loud enough to be heard over the ambience";
        // Summed in double because of the 0.0 start value. A float sum over hundreds of thousands
        // of samples would gather rounding errors that matter against a bound of 1e-4.
        const double mean = std::accumulate(s.begin(), s.end(), 0.0) / static_cast<double>(s.size());
        EXPECT_LT(std::abs(mean), 1e-4) << "no DC offset";
        // Complements the peak check: a clip with one loud click and nothing else has a good peak
        // but a tiny RMS.
        EXPECT_GT(Rms(s, 0, s.size()), 0.005);
        // The level checks above are EXPECTs, so a clip that fails them is still written out. Only
        // a length out of range, which is an ASSERT, ends the test before this line.
        WriteWav(dir / (clip->Name() + ".wav"), *clip);
    }
}

TEST(GameSounds, LoopsJoinWithoutAClickOrAJumpInLevel) {
    for (std::string_view name : GameSoundNames()) {
        if (!IsLoopingSound(name)) continue;
        SCOPED_TRACE(name);
        const auto clip = CreateGameSound(name);
        const auto& s = clip->Samples();
        // The step across the seam must look like any other step of the clip.
        std::vector<float> steps(s.size() - 1);
        for (std::size_t i = 0; i + 1 < s.size(); ++i) steps[i] = std::abs(s[i + 1] - s[i]);
        // Partial sorting is enough to find the 99.9th percentile. With 132300 samples there are
        // 132299 steps and the index is 132166, leaving 132 larger ones. Taking the maximum
        // instead would let a single click inside the clip excuse a click at the seam.
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000), steps.end());
        const float typicalLargeStep = steps[steps.size() * 999 / 1000];
        // When the loop wraps, the last sample is followed by the first, so this difference is the
        // step that is heard. The small constant keeps the bound usable for very quiet clips.
        EXPECT_LE(std::abs(s.front() - s.back()), typicalLargeStep * 1.5f + 1e-4f);
        // And the level across the seam is one the clip has elsewhere (within 6 dB): no sudden
        // gap or surge when it wraps.
        const std::size_t window = static_cast<std::size_t>(clip->SampleRate() / 20);
        // Rebuilds the 50 ms heard around the wrap: at 44100 Hz the window is 2205 samples, so
        // 1102 come from the end and 1102 from the start.
        std::vector<float> seam(s.end() - static_cast<long>(window / 2), s.end());
        seam.insert(seam.end(), s.begin(), s.begin() + static_cast<long>(window / 2));
        const double across = Rms(seam, 0, seam.size());
        double quietest = 1e9, loudest = 0.0;
        // The window moves by a fifth of its length, 10 ms, so the overlap catches short dips and
        // peaks that would fall between separate windows.
        for (std::size_t at = 0; at + window <= s.size(); at += window / 5) {
            const double level = Rms(s, at, window);
            quietest = std::min(quietest, level);
            loudest = std::max(loudest, level);
        }
        EXPECT_GE(across, quietest * 0.5);
        EXPECT_LE(across, loudest * 2.0);
    }
}

TEST(GameSounds, SynthesisIsDeterministic) {
    for (std::string_view name : {"GunFire", "Monster", "AmbienceWind"}) {
        SCOPED_TRACE(name);
        // Exact equality of floats is intended: two calls must run the same arithmetic from the
        // same seed, with nothing carried over from the first call.
        EXPECT_EQ(CreateGameSound(name)->Samples(), CreateGameSound(name)->Samples());
    }
    // An unknown name gives a null clip, so callers have to check before using it.
    EXPECT_EQ(CreateGameSound("NoSuch"), nullptr);
    // The library is made on several threads: the same bytes, in the same order, as one by one.
    const auto library = CreateGameSounds();
    ASSERT_EQ(library.size(), GameSoundNames().size());
    for (std::size_t i = 0; i < library.size(); ++i) {
        EXPECT_EQ(library[i]->Name(), GameSoundNames()[i]);
        // Names are compared for the whole library, but only one clip in seven is synthesized a
        // second time to compare samples.
        if (i % 7 == 0) {
            EXPECT_EQ(library[i]->Samples(), CreateGameSound(GameSoundNames()[i])->Samples()) << library[i]->Name();
        }
    }
}

namespace {

using measure::Db;

/// The whole library, made once for the tests that only read it.
const std::vector<std::shared_ptr<engine::AudioClip>>& Library() {
    // Built on the first call and kept until the program ends, so the references handed out by
    // Clip and the spans over its samples stay valid in every test.
    static const auto clips = CreateGameSounds();
    return clips;
}

const engine::AudioClip& Clip(std::string_view name) {
    for (const auto& c : Library())
        if (c->Name() == name) return *c;
    // A missing name is recorded as a failure, yet the caller still gets a valid clip, 0.1 s of
    // silence, so its measurements can run on without a null check.
    ADD_FAILURE() << "no clip " << name;
    static const engine::AudioClip none("none", 44100, 1, std::vector<float>(4410, 0.0f));
    return none;
}

// The span only points into the clip, which must outlive it. Clips taken from Library do.
std::span<const float> SamplesOf(const engine::AudioClip& clip) { return clip.Samples(); }

}  // namespace

TEST(GameSounds, TheScannerWhinesAtTheFrequenciesItSweepsThrough) {
    // The whine sweeps 300 Hz -> 2.5 kHz (u^2) opening and 2.4 kHz -> 300 Hz (linearly) closing,
    // u the fraction of the clip: measured over 20 ms around each moment.
    const auto opening = [](double t) { const double u = t / 0.55; return 300.0 + 2200.0 * u * u; };
    // The divisors 0.55 and 0.42 are the clip lengths in seconds. At 0.20 s, opening gives u =
    // 0.364 and about 591 Hz, and closing gives 2400 - 1000 = 1400 Hz.
    const auto closing = [](double t) { return 2400.0 - 2100.0 * t / 0.42; };
    const struct {
        const char* clip;
        double at;
        double hz;
    } cases[] = {
        {"OpenScan", 0.10, opening(0.10)}, {"OpenScan", 0.20, opening(0.20)}, {"OpenScan", 0.30, opening(0.30)},
        {"OpenScan", 0.40, opening(0.40)}, {"CloseScan", 0.10, closing(0.10)}, {"CloseScan", 0.20, closing(0.20)},
        {"CloseScan", 0.30, closing(0.30)},
    };
    for (const auto& c : cases) {
        const engine::AudioClip& clip = Clip(c.clip);
        // The 20 ms window is centred on the moment, so the sweep inside it nearly cancels out.
        // While closing, the pitch falls 5000 Hz per second, 50 Hz to either side of the centre,
        // and the average stays close to the formula.
        const double hz = measure::ZeroCrossingHz(measure::Slice(SamplesOf(clip), clip.SampleRate(), c.at - 0.01, 0.02), clip.SampleRate());
        EXPECT_NEAR(hz, c.hz, c.hz * 0.04) << c.clip << " at " << c.at << " s";
    }
}

TEST(GameSounds, EveryOneShotHasDecayedToSilenceByItsEnd) {
    // Its last 10 ms stay 60 dB under its peak: a fade or a decay, never a cut while loud.
    for (const auto& clip : Library()) {
        // Loops are skipped because they must still be sounding at their end to join with their
        // start.
        if (IsLoopingSound(clip->Name())) continue;
        const std::span<const float> s = SamplesOf(*clip);
        const double tail = measure::Peak(measure::Tail(s, clip->SampleRate(), 0.010)) / measure::Peak(s);
        EXPECT_LE(Db(tail), -60.0) << clip->Name() << " ends " << Db(tail) << " dB under its peak";
    }
}

TEST(GameSounds, TheGrowlIsVoicedAbove200HzWhereSmallSpeakersPlayIt) {
    const engine::AudioClip& growl = Clip("Monster");
    const std::span<const float> s = SamplesOf(growl);
    EXPECT_GE(measure::BandShare(s, growl.SampleRate(), 200.0, 22050.0), 0.6) << "share of the energy above 200 Hz";
    EXPECT_GE(measure::BandShare(s, growl.SampleRate(), 200.0, 2000.0), 0.45) << "share of the energy in 200 Hz - 2 kHz";
    // Voiced and rough: not a tone (a few strong lines) and not only noise (no peaks at all).
    const std::vector<double> p = measure::PowerSpectrum(s, growl.SampleRate() / 2, 8192);
    double loudest = 0.0, mean = 0.0;
    // Each bin is rate / 8192 wide, about 5.4 Hz at 44100. The divisor 360 below is the number of
    // bins, 400 - 40, and has to change along with these limits.
    for (std::size_t k = 40; k < 400; ++k) {  // about 215 Hz to 2.15 kHz
        loudest = std::max(loudest, p[k]);
        mean += p[k] / 360.0;
    }
    // These are power ratios, so 8 is 9 dB and 100 is 20 dB. Plain noise would stay under the
    // first limit and a pure tone would exceed the second.
    EXPECT_GT(loudest / mean, 8.0) << "harmonics stand out of the noise";
    EXPECT_LT(loudest / mean, 100.0) << "and the noise fills in between them";
}

TEST(GameSounds, EveryShotHasACrackAReportThatDiesFastAndADarkerWallEcho) {
    const std::vector<std::string_view> takes = GameSoundTakes("GunFire");
    ASSERT_GE(takes.size(), 3u);
    std::vector<double> echoTimes;
    for (std::string_view name : takes) {
        SCOPED_TRACE(name);
        const engine::AudioClip& clip = Clip(name);
        const int rate = clip.SampleRate();
        const std::span<const float> s = SamplesOf(clip);
        // The crack: within 3 dB of the peak in 2 ms, broadband (a third of its energy above 2 kHz).
        EXPECT_GT(measure::Peak(measure::Slice(s, rate, 0.0, 0.002)), 0.7 * measure::Peak(s));
        EXPECT_GT(measure::ShortBandShare(measure::Slice(s, rate, 0.0, 0.004), rate, 2000.0, 22050.0), 0.33);

        // The report: low (below 400 Hz) and 12 dB down within 60 ms.
        const double report = measure::BandRms(measure::Slice(s, rate, 0.005, 0.035), rate, 40.0, 400.0);
        // Starts 60 ms after the report's window does and covers the same band, so the ratio shows
        // how far the low body has died away. The -12 dB limit is a quarter of the amplitude.
        const double after = measure::BandRms(measure::Slice(s, rate, 0.065, 0.030), rate, 40.0, 400.0);
        // The low band must hold more than about 0.32 of the total amplitude in that window.
        EXPECT_GT(Db(report / measure::Rms(measure::Slice(s, rate, 0.005, 0.035))), -10.0) << "the body is mostly low";
        EXPECT_LT(Db(after / report), -12.0);
        // The echo: the loudest moment 80-200 ms after the shot, after a quieter gap, well under
        // the shot and darker than it.
        const double hop = 0.005;
        // Window and step are both 5 ms, so the entries don't overlap and entry i covers the 5 ms
        // from i * hop. The helper below turns a time into an entry: 0.08 s is entry 16.
        const std::vector<double> env = measure::Envelope(s, rate, hop, hop);
        const auto at = [&](double t) { return static_cast<std::size_t>(t / hop); };
        // Looks only at the first four entries, 0 to 20 ms, so the echo can't be taken for the
        // shot itself.
        const double direct = *std::max_element(env.begin(), env.begin() + at(0.02));
        const auto echo = std::max_element(env.begin() + at(0.08), env.begin() + at(0.2));
        const double echoTime = static_cast<double>(echo - env.begin()) * hop;
        // The range ends before the entry just ahead of the echo, where its rise may already have
        // begun. It can't be empty, since the echo lies at entry 16 or later and the search starts
        // at entry 10.
        const double gap = *std::min_element(env.begin() + at(0.05), echo - 1);
        EXPECT_LT(Db(gap / *echo), -6.0) << "the echo stands apart from the shot";
        EXPECT_LT(Db(*echo / direct), -6.0);
        // Together with the line above, this holds the echo between 6 and 22 dB under the shot:
        // clearly weaker, but not lost.
        EXPECT_GT(Db(*echo / direct), -22.0);
        const double directBright = measure::ShortBandShare(measure::Slice(s, rate, 0.0, 0.03), rate, 3000.0, 22050.0);
        // Begins 5 ms early to take in the echo's onset, which may fall in the entry before the
        // loudest one. The echo is at 80 ms or later, so the start can't go negative.
        const double echoBright = measure::ShortBandShare(measure::Slice(s, rate, echoTime - 0.005, 0.03), rate, 3000.0, 22050.0);
        EXPECT_LT(echoBright, directBright * 0.5);
        echoTimes.push_back(echoTime);
    }
    std::sort(echoTimes.begin(), echoTimes.end());
    // A spread of 40 ms is eight envelope entries, far more than the 5 ms resolution could produce
    // by itself.
    EXPECT_GT(echoTimes.back() - echoTimes.front(), 0.04) << "the takes answer from different walls";
}

TEST(GameSounds, TheIncomingMissilesWhistleFallsAsItCloses) {
    const engine::AudioClip& clip = Clip("MissileIncoming");
    const std::span<const float> s = SamplesOf(clip);
    double previous = 1e9, first = 0.0, last = 0.0;
    for (double fraction : {0.1, 0.3, 0.5, 0.7, 0.85}) {
        // Steps back half of the 2048-sample window so that it is centred on the moment. The
        // result is unsigned, so at a fraction of 0.1 the clip needs at least 10240 samples or the
        // subtraction would wrap.
        const auto from = static_cast<std::size_t>(fraction * static_cast<double>(s.size())) - 1024;
        const double hz = measure::PeakHz(s, clip.SampleRate(), from, 450.0, 3200.0, 2048);
        // The huge starting value lets the first reading through; each later one must be at least
        // 5% lower. Four such steps guarantee only a fall to about 0.81, which is why the full
        // octave is checked separately.
        EXPECT_LT(hz, previous * 0.95) << "at " << fraction << " of the clip";
        if (first == 0.0) first = hz;
        last = previous = hz;
    }
    EXPECT_GT(first / last, 2.0) << "more than an octave from far to near";
}

TEST(GameSounds, WorldEventsOutweighTheInterfacesBlips) {
    // Short-term level (loudest 100 ms): every shot, blast, flare, roar and the missile is at least
    // 6 dB over every beep, chime and whine of the scope.
    std::vector<std::string_view> world, blips;
    for (std::string_view event : {"GunFire", "BombExplosion", "MissileExplosion", "MissileIncoming", "SignalFlareFire",
                                   "SignalFlareExplosion", "MonsterAttack"})
        for (std::string_view take : GameSoundTakes(event)) world.push_back(take);
    for (std::string_view event : {"TargetSet", "Clear", "OpenScan", "CloseScan"})
        for (std::string_view take : GameSoundTakes(event)) blips.push_back(take);
    // The list of blips holds string_views, which own nothing. Keeping the built names in a static
    // vector gives them storage that outlasts the list.
    static const std::vector<std::string> digits = [] {
        std::vector<std::string> d;
        for (int i = 0; i < 10; ++i) d.push_back("Countdown" + std::to_string(i));
        return d;
    }();
    blips.insert(blips.end(), digits.begin(), digits.end());

    const auto loudness = [](std::string_view name) {
        const engine::AudioClip& c = Clip(name);
        return Db(measure::LoudestRms(c.Samples(), c.SampleRate(), 0.1));
    };
    std::string_view quietestWorld, loudestBlip;
    // Starting from extreme values, the two loops find the quietest world sound and the loudest
    // blip. If that worst pair is 6 dB apart, every other pair is too: -14 dB against -21 dB
    // leaves 7 and passes.
    double worldLevel = 1e9, blipLevel = -1e9;
    for (std::string_view w : world)
        if (const double l = loudness(w); l < worldLevel) worldLevel = l, quietestWorld = w;
    for (std::string_view b : blips)
        if (const double l = loudness(b); l > blipLevel) blipLevel = l, loudestBlip = b;
    EXPECT_GE(worldLevel - blipLevel, 6.0) << quietestWorld << " " << worldLevel << " dB vs " << loudestBlip << " " << blipLevel << " dB";
}

TEST(GameSounds, EventsHeardOftenComeInTakesThatReallyDiffer) {
    for (auto [event, least] : {std::pair{"GunFire", 3u}, {"Clear", 2u}, {"TargetSet", 2u}, {"DogBark", 3u}, {"AmbienceFlag", 2u}}) {
        SCOPED_TRACE(event);
        const std::vector<std::string_view> takes = GameSoundTakes(event);
        ASSERT_GE(takes.size(), least);
        // The order of the takes is part of the contract: the plain event name leads and the
        // variants follow.
        EXPECT_EQ(takes.front(), event) << "the first take is the event's own name";
        for (std::size_t i = 0; i < takes.size(); ++i)
            for (std::size_t j = i + 1; j < takes.size(); ++j) {
                const engine::AudioClip& a = Clip(takes[i]);
                const engine::AudioClip& b = Clip(takes[j]);
                // Correlation needs two spans of equal length, so both are cut to the shorter clip
                // and to at most 22050 samples. Trailing parts of different length therefore play
                // no role.
                const std::size_t n = std::min({a.Samples().size(), b.Samples().size(), std::size_t{22050}});
                const std::span<const float> sa(a.Samples().data(), n), sb(b.Samples().data(), n);
                EXPECT_LT(measure::Correlation(sa, sb), 0.9) << takes[i] << " and " << takes[j] << " are copies";
            }
    }
    // An unknown event yields an empty list and no error, so code that picks a take has to handle
    // zero of them.
    EXPECT_TRUE(GameSoundTakes("NoSuchEvent").empty());
}

/*
 * Plays ambience layers through a loopback device and judges them by measuring the captured sound
 * and by polling each layer's play count, clip and position. Synthetic clips with known pitch and
 * length feed the first two tests, so the expected numbers can be worked out by hand; the last one
 * builds the game's real night scene. Two of the tests snapshot the shared random state before any
 * layer exists and compare it at the end, so nothing in between may draw from it.
 */
#include "audio/SoundNames.h"
#include "content/GameMixer.h"
#include "content/sound/AmbienceLayer.h"
#include "content/sound/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "scenes/AudioRig.h"
#include "tests/audio/LoopbackAudioTest.h"
#include "tests/audio/SignalMeasure.h"
#include "tests/support/SceneTest.h"

#include <algorithm>
#include <span>
#include <set>

using engine::AudioClip;

namespace {

// Synthetic clips are made at this rate, while captured sound is indexed at kHeardRate; mixing the
// two up would shift every time and pitch measured.
constexpr int kClipRate = 44100;
constexpr int kHeardRate = engine::AudioSystem::kSampleRate;

/// `seconds` of white noise, or of a tone when `hz` is given.
std::shared_ptr<AudioClip> Clip(const char* name, float seconds, float hz = 0.0f) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kClipRate));
    // The xorshift state must not start at zero, or it would stay there and give a constant
    // instead of noise. The fixed start makes the noise the same on every run.
    std::uint32_t state = 0x1234567u;
    for (std::size_t i = 0; i < s.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dividing by 2^31 maps the 32-bit state to 0..2, and taking off 1 centres it, so the
        // noise lies within -0.4..0.4.
        s[i] = hz > 0.0f ? 0.5f * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / kClipRate)
                         : 0.4f * (static_cast<float>(state) / 2147483648.0f - 1.0f);
    }
    return std::make_shared<AudioClip>(name, kClipRate, 1, std::move(s));
}

bool SameState(const engine::Random::State& a, const engine::Random::State& b) {
    return std::equal(std::begin(a.words), std::end(a.words), std::begin(b.words));
}

/// Ambience layers in a scene, heard through the loopback device by a listener at the origin.
class AmbienceTest : public testing_support::LoopbackAudioTest {
protected:
    AmbienceLayer* AddLayer(AmbienceLayerDef def) { return Create("Layer")->AddComponent<AmbienceLayer>(std::move(def)); }
};

/// How alike the course of the heard level (in 50 ms steps) is to itself `lag` seconds later,
/// over `span` seconds from `from`: 1 when it repeats, whatever small timing slips.
double LevelSimilarity(const std::vector<float>& heard, double from, double lag, double span) {
    // Nothing is clamped here: the caller must have captured at least from + lag + span seconds,
    // or the iterators run past the end.
    const std::vector<float> a(heard.begin() + static_cast<long>(from * kHeardRate), heard.begin() + static_cast<long>((from + span) * kHeardRate));
    const std::vector<float> b(heard.begin() + static_cast<long>((from + lag) * kHeardRate),
                               heard.begin() + static_cast<long>((from + lag + span) * kHeardRate));
    // Comparing envelopes rather than samples makes the result insensitive to phase. A span of 9 s
    // gives about 180 points.
    const std::vector<double> ea = measure::Envelope(a, kHeardRate, 0.05, 0.05), eb = measure::Envelope(b, kHeardRate, 0.05, 0.05);
    const std::vector<float> fa(ea.begin(), ea.end()), fb(eb.begin(), eb.end());
    return measure::Correlation(fa, fb);
}

}  // namespace

TEST_F(AmbienceTest, ALoopDriftsSmoothlyInLevelAndPitchWithinItsRange) {
    // A 500 Hz tone, looped (whole cycles): its heard pitch and level in half-second steps.
    AddLayer({.clips = {Clip("Loop", 1.0f, 500.0f)}, .loop = true, .minVolume = 0.5f, .maxVolume = 1.0f, .minPitch = 0.96f,
              .maxPitch = 1.04f, .driftSeconds = 1.5f, .seed = 3});
    const std::vector<float> heard = Hear(15.0);
    double lowest = 1e9, highest = 0.0, quietest = 1e9, loudest = 0.0, previous = 0.0, biggestStep = 0.0;
    // The first half second is skipped; windows then start at 0.5, 1.0 and so on up to 14.5, 29 in
    // all.
    for (double at = 0.5; at + 0.5 <= 15.0; at += 0.5) {
        const std::span<const float> window = measure::Slice(heard, kHeardRate, at, 0.5);
        const double hz = measure::ZeroCrossingHz(window, kHeardRate);
        const double level = measure::Rms(window);
        lowest = std::min(lowest, hz);
        highest = std::max(highest, hz);
        quietest = std::min(quietest, level);
        loudest = std::max(loudest, level);
        // Zero marks that there is no earlier window yet, which also keeps the division defined.
        if (previous > 0.0) biggestStep = std::max(biggestStep, std::abs(measure::Db(level / previous)));
        previous = level;
    }
    // The pitch range 0.96 to 1.04 allows 480 to 520 Hz; the bounds of 477.5 and 522.5 leave 2.5
    // Hz for measuring error.
    EXPECT_GT(lowest, 500.0 * 0.955);
    EXPECT_LT(highest, 500.0 * 1.045);
    EXPECT_GT(highest - lowest, 500.0 * 0.025) << "the pitch wanders";
    // Volumes from 0.5 to 1.0 span about 6 dB, so a bit under half of that range has to be used
    // within the capture.
    EXPECT_GT(measure::Db(loudest / quietest), 2.5) << "the level swells and sinks";
    EXPECT_LT(biggestStep, 2.5) << "smoothly, without a jump";
}

TEST_F(AmbienceTest, OneShotsComeAtRandomGapsFromSpotsOfTheirOwnNeverTheSameTakeTwiceRunning) {
    engine::Random::InitState(5);
    const engine::Random::State before = engine::Random::GetState();
    AmbienceLayer* layer = AddLayer({.clips = {Clip("A", 0.2f, 300.0f), Clip("B", 0.2f, 450.0f), Clip("C", 0.2f, 600.0f)},
                                     .minGap = 0.5f, .maxGap = 2.0f, .positional = true, .minRadius = 20.0f, .maxRadius = 40.0f,
                                     .maxDistance = 100.0f, .seed = 11});
    struct Start {
        double time;
        std::string clip;
        glm::vec3 from;
    };
    std::vector<Start> starts;
    int plays = 0;
    for (double t = 0.0; t < 30.0; t += kFrame) {
        Step();
        // A start shows only as a change in the count, so the layer is polled after every frame
        // and the clip and position are read in that same frame, before a later play can replace
        // them.
        if (layer->Plays() != plays) {
            plays = layer->Plays();
            starts.push_back({t, layer->Source()->m_Clip->Name(), layer->GetTransform().Position()});
        }
    }
    // A 0.2 s clip and a gap of at most 2 s make a cycle of 2.2 s or less, so 30 s have room for
    // about 13 starts even at the slowest.
    ASSERT_GE(starts.size(), 10u);
    std::set<std::string> takes;
    double shortest = 1e9, longest = 0.0;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        takes.insert(starts[i].clip);
        // The listener is at the origin, so the length of the position is the distance; 19.5 to
        // 40.5 covers the 20 to 40 ring with a small margin.
        EXPECT_NEAR(glm::length(starts[i].from), 30.0f, 10.5f) << "on the ring";
        if (i == 0) continue;
        EXPECT_NE(starts[i].clip, starts[i - 1].clip);
        EXPECT_GT(glm::length(starts[i].from - starts[i - 1].from), 0.1f) << "each from a spot of its own";
        // Start to start includes the clip itself, so its 0.2 s are taken off: starts at 3.0 and
        // 4.2 mean a gap of 1.0. Both ends are seen only at frame steps, hence the two frames of
        // tolerance below.
        const double gap = starts[i].time - starts[i - 1].time - 0.2;
        EXPECT_GE(gap, 0.5 - 2 * kFrame);
        EXPECT_LE(gap, 2.0 + 2 * kFrame);
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    EXPECT_EQ(takes.size(), 3u);
    EXPECT_GT(longest - shortest, 0.8) << "the gaps vary";
    EXPECT_TRUE(SameState(before, engine::Random::GetState())) << "the game's random sequence is untouched";
}

TEST_F(AmbienceTest, TheNightPlaysInLayersOnSourcesOfTheirOwnUnderTheInterface) {
    engine::Random::InitState(9);
    const engine::Random::State before = engine::Random::GetState();
    engine::Object* night = BuildNightAmbience(ActiveScene());
    Step();
    std::vector<AmbienceLayer*> layers;
    night->GetComponentsInChildren(layers);
    ASSERT_GE(layers.size(), 4u);
    std::set<const engine::AudioSource*> sources;
    std::set<std::string> events;
    for (AmbienceLayer* l : layers) {
        ASSERT_NE(l->Source(), nullptr);
        sources.insert(l->Source());
        events.insert(std::string(sounds::EventOf(l->Def().clips.front()->Name())));
        EXPECT_EQ(l->Source()->m_OutputGroup, SharedGameMixer()->FindGroup("Music"));
        // A one-shot layer may rightly be silent between plays, so only loops must be sounding
        // after the first step.
        if (l->Def().loop) {
            EXPECT_TRUE(l->Source()->IsPlaying()) << l->GetObject().Name();
        }
    }
    EXPECT_EQ(sources.size(), layers.size()) << "each layer on a source of its own";
    for (std::string_view e : {sounds::kAmbienceWind, sounds::kAmbienceGenerator, sounds::kAmbienceFlag, sounds::kDogBark})
        EXPECT_TRUE(events.count(std::string(e))) << e;

    const std::vector<float> heard = Hear(45.0);
    // The wind's loop comes round every 9 s or so; the night as a whole does not.
    const float windLoop = CreateGameSound(sounds::kAmbienceWind)->Length();
    double mostAlike = -1.0;
    // The lag is exactly one wind loop, so a night ruled by that loop would score near 1. The loop
    // condition keeps the later stretch inside the 45 s captured.
    for (double from = 1.0; from + windLoop + 9.0 <= 45.0; from += 3.0) mostAlike = std::max(mostAlike, LevelSimilarity(heard, from, windLoop, 9.0));
    EXPECT_LT(mostAlike, 0.75) << "the course of the level repeats with the wind's loop";
    int barks = 0;
    for (AmbienceLayer* l : layers)
        if (sounds::EventOf(l->Def().clips.front()->Name()) == sounds::kDogBark) barks = l->Plays();
    EXPECT_GE(barks, 1) << "a dog now and then";
    EXPECT_LE(barks, 6);
    // Heard, but under the scope's blips: the loudest second of the night stays 3 dB below the
    // loudest 100 ms of a lock-on beep played at full level.
    const double night1s = measure::Db(measure::LoudestRms(heard, kHeardRate, 1.0));
    const auto blip = CreateGameSound(sounds::kTargetSet);
    // The beep is measured from its own samples at its own rate, not through the device, so no
    // listener or mixer setting affects it.
    const double blipLevel = measure::Db(measure::LoudestRms(blip->Samples(), blip->SampleRate(), 0.1));
    // Without this floor a silent night would pass the upper bound below.
    EXPECT_GT(night1s, -45.0);
    EXPECT_LT(night1s, blipLevel - 3.0) << "night " << night1s << " dB, blip " << blipLevel << " dB";
    EXPECT_TRUE(SameState(before, engine::Random::GetState())) << "the game's random sequence is untouched";
}

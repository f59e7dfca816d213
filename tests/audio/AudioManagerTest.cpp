/*
 * Plays sounds through an audio manager by name, then either measures the signal that comes out or
 * inspects the manager's lists of used and unused sources. AudioTest feeds the manager synthetic
 * tones, routes them through the game mixer and records them from the loopback device, while
 * SilentAudioTest runs the manager on an audio system without a device. Clips are registered in
 * the manager's first frame, so the tests change the default clips or stored volumes first, then
 * step once, then play. A source moves from the used list to the unused list when its sound ends
 * or is stopped, and the assertions follow that movement.
 */
#include "audio/AudioManager.h"
#include "content/GameMixer.h"
#include "content/sound/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/prefs/Prefs.h"
#include "engine/core/Random.h"
#include "game/GameData.h"
#include "tests/audio/LoopbackAudioTest.h"
#include "tests/audio/SignalMeasure.h"
#include "tests/support/SceneTest.h"

#include <cmath>
#include <set>

using engine::AudioClip;
using engine::AudioSource;

namespace {

// Sample rate of the synthetic clips only. Captured audio is measured at the device's own rate,
// engine::AudioSystem::kSampleRate, so the two must not be mixed.
constexpr int kRate = 44100;

// Builds a mono sine that starts at phase zero. At the default level of 0.5 its RMS is about 0.35,
// far above the 0.05 the tests use as "audible". The default 440 Hz over 3 s makes 1320 whole
// cycles, so a looped "Tone" wraps without a jump.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds, float hz = 440.0f, float level = 0.5f) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = level * std::sin(2.0f * 3.14159265f * hz * static_cast<float>(i) / kRate);
    return std::make_shared<AudioClip>(name, kRate, 1, std::move(s));
}

using Levels = measure::StereoLevels;

/// The audio manager in a scene, heard through the loopback device by a listener at the origin
/// looking along +Z.
class AudioTest : public testing_support::LoopbackAudioTest {
protected:
    void BuildScene(engine::Scene& scene) override {
        LoopbackAudioTest::BuildScene(scene);
        m_Mixer = CreateGameMixer();
        engine::Object* object = scene.CreateObject("AudioManager");
        m_Manager = object->AddComponent<AudioManager>();
        m_Manager->m_AudioMixer = m_Mixer;
        // Sounds played by the manager leave through this group, which is what lets SFXVolume
        // silence them without touching the Music group.
        m_Manager->m_SoundGroup = m_Mixer->FindGroup("Effects");
        // The curve is read at distance divided by range: 10 m of 50 m is 0.2 and gives 0.8. The
        // straight line from 1 to 0 keeps expected levels easy to work out.
        m_Manager->_3dCurve.SetKeys({{0.0f, 1.0f}, {1.0f, 0.0f}});
        // The lengths matter to the tests: "Short" and "Clear" run out inside the simulated waits,
        // while "Tone" outlasts a single capture. "Countdown3" is the only digit present, so a
        // countdown draw can also miss.
        m_Manager->m_DefaultClips = {Tone("Tone", 3.0f), Tone("Clear", 0.5f, 880.0f), Tone("Breathe", 2.0f, 300.0f),
                                     Tone("Short", 0.2f, 660.0f), Tone("Countdown3", 0.2f)};
    }
    /// Runs `seconds` of frames and returns the RMS level of each channel over them.
    Levels Listen(double seconds) { return measure::StereoRms(Capture(seconds)); }
    // Counts used and idle sources together, since both are children of the manager's object. A
    // source that is destroyed drops out of the count.
    std::size_t PooledSources() const { return m_Manager->GetObject().Children().size(); }

    std::shared_ptr<engine::AudioMixer> m_Mixer;
    // Owned by the scene. A test that loads another scene has to watch it through an engine::Ref
    // instead, because a raw pointer can't tell whether the object is gone.
    AudioManager* m_Manager = nullptr;
};

}  // namespace

TEST_F(AudioTest, APlayedNameSoundsAndAStoppedLoopFallsSilent) {
    Step();  // the manager's first frame registers the clips
    m_Manager->PlaySound("Tone", true);
    EXPECT_GT(Listen(0.3).Both(), 0.05);
    m_Manager->StopSound("Tone");
    // The bound leaves no room for a tail: 10 ms at an RMS of 0.35 within these 200 ms would
    // already average about 0.08.
    EXPECT_LT(Listen(0.2).Both(), 1e-4);
}

// Covers the one-shot, the loop and the stop, since each looks the name up. A miss must leave the
// pool as it was, without creating a child object that nothing would ever play.
TEST_F(AudioTest, ANameWithoutAClipTakesNoSource) {
    Step();
    m_Manager->PlaySound("NoSuchSound");
    m_Manager->PlaySound("NoSuchSound", true);
    m_Manager->StopSound("NoSuchSound");
    EXPECT_EQ(PooledSources(), 0u);
    EXPECT_TRUE(m_Manager->usedSoundAudioSourceList.empty());
    EXPECT_LT(Listen(0.1).Both(), 1e-6);
}

TEST_F(AudioTest, EffectsVolumeAtSilenceMutesEffectsButNotMusic) {
    Step();
    engine::Object* music = Create("Music");
    auto* source = music->AddComponent<AudioSource>();
    source->m_Clip = Tone("Night", 3.0f, 220.0f);
    source->m_Loop = true;
    source->m_OutputGroup = m_Mixer->FindGroup("Music");
    source->Play();
    // The baseline is taken before any effect plays, so later levels can be judged against the
    // music alone, whatever gain the mixer gives it.
    const double musicAlone = Listen(0.2).Both();
    ASSERT_GT(musicAlone, 0.05);

    m_Manager->PlaySound("Tone", true);
    // Tones of different frequency add in power, so two of equal level raise the RMS by about
    // 1.41. The factor 1.2 asks for a clear rise without requiring equal levels.
    EXPECT_GT(Listen(0.2).Both(), musicAlone * 1.2);
    GameData::SetSFXVolume(0.0f);
    Step();
    EXPECT_NEAR(Listen(0.2).Both(), musicAlone, musicAlone * 0.05) << "effects gone, music untouched";
    GameData::SetBGMVolume(0.0f);
    Step();  // the device applies new gains from its next block
    EXPECT_LT(Listen(0.2).Both(), 1e-4);
}

TEST_F(AudioTest, PositionalSoundPansToItsSideAndFadesWithTheCurve) {
    Step();
    m_Manager->PlaySound("Tone", glm::vec3(10, 0, 0), 50.0f, 1.0f, true);
    const Levels near = Listen(0.3);
    EXPECT_GT(measure::Db(near.right / near.left), 6.0) << "a sound on the listener's right is louder on the right";
    // Each loop is stopped before the next starts; otherwise the following capture would hold the
    // sum of two positions.
    m_Manager->StopSound("Tone");

    // Same direction as the first sound, only farther, so the panning is equal in both captures.
    // Comparing the right channels then isolates the curve: 20 * log10(0.8 / 0.4) = 6.02 dB.
    m_Manager->PlaySound("Tone", glm::vec3(30, 0, 0), 50.0f, 1.0f, true);
    const Levels far = Listen(0.3);
    // The curve gives 0.8 at 10 m and 0.4 at 30 m of 50: half the level, 6 dB.
    EXPECT_NEAR(measure::Db(near.right / far.right), 6.02, 0.7);
    m_Manager->StopSound("Tone");

    m_Manager->PlaySound("Tone", glm::vec3(-10, 0, 0), 50.0f, 1.0f, true);
    const Levels left = Listen(0.3);
    EXPECT_GT(measure::Db(left.left / left.right), 6.0);
}

TEST_F(AudioTest, ALoopOnASourceReusedAfterAPositionalSoundIsNotPositional) {
    Step();
    m_Manager->PlaySound("Short", glm::vec3(20, 0, 0), 50.0f, 1.0f, false);
    // Longer than the 0.2 s clip, so the source has finished and gone back to the unused list
    // before the loop asks for one.
    Simulate(0.5);
    ASSERT_EQ(m_Manager->unusedSoundAudioSourceList.size(), 1u);
    m_Manager->PlaySound("Tone", true);
    EXPECT_EQ(PooledSources(), 1u) << "the idle source was reused";
    const Levels l = Listen(0.3);
    // A source that kept its old place 20 m to the right would still favour the right channel.
    // Near equality shows that reuse clears what the positional play had set.
    EXPECT_NEAR(measure::Db(l.right / l.left), 0.0, 0.5);
    EXPECT_GT(l.Both(), 0.1) << "full level, no distance roll-off";
}

TEST_F(AudioTest, OverlappingOneShotsTakeTheirOwnSourcesAndReturnWhenDone) {
    Step();
    m_Manager->PlaySound("Clear");
    Step();
    m_Manager->PlaySound("Clear");
    // Playing a name again neither restarts nor replaces the sound already running under that
    // name; each call holds its own source.
    EXPECT_EQ(m_Manager->usedSoundAudioSourceList.size(), 2u);
    // Outlasts both 0.5 s clips, including the one that began a frame later.
    Simulate(0.8);
    EXPECT_TRUE(m_Manager->usedSoundAudioSourceList.empty());
    EXPECT_EQ(m_Manager->unusedSoundAudioSourceList.size(), 2u);
    // An idle source's object is switched off, so being in the unused list and being inactive go
    // together.
    for (const auto& ref : m_Manager->unusedSoundAudioSourceList) EXPECT_FALSE(ref->GetObject().ActiveSelf());
}

// The pool keeps at most 20 idle sources but does not limit how many play at once. All 21 sound,
// and as they end the one that finds the idle list full is destroyed instead of stored.
TEST_F(AudioTest, TwentyOneAtOnceLeaveTwentyIdleAndOneDestroyed) {
    Step();
    for (int i = 0; i < 21; ++i) m_Manager->PlaySound("Short");
    EXPECT_EQ(PooledSources(), 21u);
    Simulate(0.5);
    EXPECT_EQ(m_Manager->unusedSoundAudioSourceList.size(), 20u);
    EXPECT_EQ(PooledSources(), 20u);
    // The children left over are all pooled sources, which is what allows PooledSources to count
    // children.
    for (const auto& child : m_Manager->GetObject().Children()) EXPECT_EQ(child->Name(), "AudioSource (Clone)");
}

TEST_F(AudioTest, StopSoundStopsOnlyTheFirstStartedOfTwoLoops) {
    Step();
    m_Manager->PlaySound("Breathe", true);
    m_Manager->PlaySound("Breathe", true);
    // Both pointers are taken before the first stop, because stopping removes the entry and moves
    // the second loop to index 0. New plays are appended, so index 0 is the oldest.
    AudioSource* first = m_Manager->usedSoundAudioSourceList[0].Get();
    AudioSource* second = m_Manager->usedSoundAudioSourceList[1].Get();
    m_Manager->StopSound("Breathe");
    EXPECT_FALSE(first->GetObject().ActiveSelf());
    EXPECT_TRUE(second->IsPlaying());
    EXPECT_GT(Listen(0.2).Both(), 0.05);
    m_Manager->StopSound("Breathe");
    EXPECT_FALSE(second->GetObject().ActiveSelf());
    EXPECT_LT(Listen(0.2).Both(), 1e-4);
    m_Manager->StopSound("Breathe");  // nothing left: changes nothing
    EXPECT_EQ(m_Manager->unusedSoundAudioSourceList.size(), 2u);
}

TEST_F(AudioTest, DelayedPlayStartsAfterItsDelay) {
    Step();
    // The type of the second argument selects the overload: a float is a delay in seconds, a bool
    // asks for a loop.
    m_Manager->PlaySound("Tone", 0.5f);
    EXPECT_LT(Listen(0.4).Both(), 1e-4);
    // This capture runs from about 0.4 s to 0.7 s, so the tone fills its last 0.2 s. That brings
    // the RMS from 0.35 to about 0.29, still well over the bound.
    EXPECT_GT(Listen(0.3).Both(), 0.05);
}

TEST_F(AudioTest, StartUpWritesTheStoredVolumesToTheMixerInDecibels) {
    // The stored values must be in place before the first Step, since the manager reads them as it
    // starts up.
    engine::Prefs::SetFloat("BGMVolume", 0.5f);
    engine::Prefs::SetFloat("SFXVolume", 0.0f);
    Step();
    float music = 0.0f, effects = 0.0f;
    ASSERT_TRUE(m_Mixer->GetFloat("BGMVolume", music));
    ASSERT_TRUE(m_Mixer->GetFloat("SFXVolume", effects));
    // Amplitude becomes decibels as 20 * log10(v), so 0.5 gives -6.02. Zero has no finite
    // logarithm, hence the fixed floor of -144 on the next line.
    EXPECT_NEAR(music, -6.02f, 0.01f);
    EXPECT_FLOAT_EQ(effects, -144.0f);
}

TEST_F(AudioTest, TheManagerAndItsSourcesSurviveASceneLoad) {
    GetEngine().Scenes().Register("Next", [](engine::Scene&) {});
    Step();
    m_Manager->PlaySound("Tone", true);
    // The Ref turns null if the manager is destroyed, so the check after the load fails cleanly
    // where m_Manager would be left dangling.
    engine::Ref<AudioManager> manager = m_Manager;
    GetEngine().Scenes().LoadSceneAsync("Next");
    Step();
    ASSERT_TRUE(manager);
    EXPECT_EQ(AudioManager::Instance(), manager.Get());
    EXPECT_GT(Listen(0.2).Both(), 0.05) << "the loop plays on until someone stops it";
}

TEST_F(AudioTest, ClipQueriesAndCountdown) {
    Step();
    std::shared_ptr<AudioClip> clip;
    EXPECT_TRUE(m_Manager->GetAudioClip("Clear", clip));
    EXPECT_EQ(clip->Name(), "Clear");
    // The out parameter still holds "Clear" here. A failed query has to reset it, so that a caller
    // who ignores the result doesn't go on with the previous clip.
    EXPECT_FALSE(m_Manager->GetAudioClip("Nope", clip));
    EXPECT_EQ(clip, nullptr);
    EXPECT_NEAR(m_Manager->GetClipLength("Tone"), 3.0f, 1e-4f);
    EXPECT_EQ(m_Manager->GetClipLength("Nope"), 0.0f);

    // Only "Countdown3" exists: some draws play it, the others play nothing.
    int played = 0;
    for (int i = 0; i < 40; ++i) {
        const std::size_t before = m_Manager->usedSoundAudioSourceList.size();
        m_Manager->PlayCountDown();
        // No frame runs inside this loop, so no one-shot can end and the used list can only grow.
        // A larger size therefore means that this draw found its clip.
        played += m_Manager->usedSoundAudioSourceList.size() > before ? 1 : 0;
    }
    EXPECT_GT(played, 0);
    EXPECT_LT(played, 40);
}

TEST_F(AudioTest, VolumeFractionsAreReadOnceFromTheMixer) {
    Step();
    const struct {
        float db;
        float fraction;
    } cases[] = {{-20.0f, 0.5f}, {-60.0f, 0.0f}, {0.0f, 1.0f}, {6.0f, 1.0f}};
    for (auto [db, fraction] : cases) {
        // The first reading is cached, so without this reset each later case would return the
        // first case's 0.5.
        m_Manager->soundVolume.reset();
        m_Mixer->SetFloat("SFXVolume", db);
        EXPECT_FLOAT_EQ(m_Manager->GetSoundVolume(), fraction) << db;
    }
    m_Mixer->SetFloat("BGMVolume", -20.0f);
    EXPECT_FLOAT_EQ(m_Manager->GetMusicVolume(), 0.5f);
    m_Mixer->SetFloat("BGMVolume", 0.0f);
    EXPECT_FLOAT_EQ(m_Manager->GetMusicVolume(), 0.5f) << "kept from the first call";
}

// Lengths sit on the limits as well as between them: 10 s and 30 s appear under neither heading,
// 15 s counts as middle and 45 s as long. No frame is stepped, because the report reads
// m_DefaultClips directly.
TEST_F(AudioTest, DebugAudioInfoNamesLongAndMiddleClipsWithStrictBounds) {
    m_Manager->m_DefaultClips = {Tone("five", 5.0f), Tone("ten", 10.0f), Tone("fifteen", 15.0f), Tone("thirty", 30.0f),
                                 Tone("fortyfive", 45.0f)};
    // Lines logged while the scene was set up would otherwise break the exact comparison of the
    // whole log.
    m_Log.Clear();
    m_Manager->DebugAudioInfo();
    const std::vector<std::string> expected = {"----------------Long----------------", "fortyfive",
                                               "----------------Middle----------------", "fifteen"};
    EXPECT_EQ(m_Log.Lines(), expected);
}

TEST_F(AudioTest, AnEventPlaysEachOfItsTakesNeverOneTwiceRunningAndLeavesTheGamesRandomAlone) {
    m_Manager->m_DefaultClips.push_back(Tone("Shot", 0.1f, 300.0f));
    m_Manager->m_DefaultClips.push_back(Tone("Shot#2", 0.1f, 400.0f));
    m_Manager->m_DefaultClips.push_back(Tone("Shot#3", 0.1f, 500.0f));
    Step();
    // Seeds the game's shared generator and keeps its state. Any draw the manager made from it
    // would change the words compared after the loop.
    engine::Random::InitState(77);
    const engine::Random::State before = engine::Random::GetState();
    std::vector<std::string> played;
    for (int i = 0; i < 40; ++i) {
        m_Manager->PlaySound("Shot");
        // Has to be read right after the play: the countdown below may append a digit of its own,
        // and the newest source is the one at the back.
        played.push_back(m_Manager->usedSoundAudioSourceList.back()->m_Clip->Name());
        // The digit draw falls between two shots, so the no-repeat rule must remember the last
        // take of this event and not merely the last number drawn.
        m_Manager->PlayCountDown();
        Step();
    }
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()), (std::set<std::string>{"Shot", "Shot#2", "Shot#3"}));
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << "play " << i;
    const engine::Random::State after = engine::Random::GetState();
    EXPECT_TRUE(std::equal(std::begin(before.words), std::end(before.words), std::begin(after.words)))
        << "takes and digits come from the manager's own sequence";

    // A take asked for by its own name is that take; stopping the event stops any of its takes.
    Simulate(0.3);  // the one-shots are over
    m_Manager->PlaySound("Shot#2", true);
    EXPECT_EQ(m_Manager->usedSoundAudioSourceList.back()->m_Clip->Name(), "Shot#2");
    AudioSource* loop = m_Manager->usedSoundAudioSourceList.back().Get();
    m_Manager->StopSound("Shot");
    EXPECT_FALSE(loop->IsPlaying());
}

TEST_F(AudioTest, AStoppedSirenWindsDownInPitchAndLevelToSilenceInsteadOfStopping) {
    m_Manager->m_DefaultClips.push_back(CreateGameSound("Alarm"));
    Step();
    m_Manager->PlaySound("Alarm", true);
    // Lets the loop get going before the reference second is measured.
    Listen(0.3);
    const int rate = engine::AudioSystem::kSampleRate;
    const std::vector<float> sounding = Hear(1.0);  // one whole swing of the siren
    const double pitch = measure::ZeroCrossingHz(sounding, rate);
    const double level = measure::Rms(sounding);
    ASSERT_GT(level, 0.02);

    m_Manager->StopSound("Alarm");
    // The game sees the sound as stopped while its source is still audible. In between, the source
    // is in neither list and shows up only in WindingDownCount.
    EXPECT_TRUE(m_Manager->usedSoundAudioSourceList.empty()) << "stopped at once as far as the game can tell";
    EXPECT_EQ(m_Manager->WindingDownCount(), 1u);
    const std::vector<float> down = Hear(AudioManager::kSirenWindDownSeconds);
    const double quarter = AudioManager::kSirenWindDownSeconds / 4.0;
    // The level falls quarter by quarter from the first one on, and is still heard in the last.
    double previous = level;
    for (int q = 0; q < 4; ++q) {
        // Each quarter must be at least 10% below the one before, starting from the level of the
        // running siren, yet stay above 0.5% of that level (about -46 dB). An abrupt stop fails
        // the lower bound and a held level fails the upper one.
        const double l = measure::Rms(measure::Slice(down, rate, q * quarter, quarter));
        EXPECT_LT(l, previous * 0.9) << "quarter " << q << " of the wind-down";
        EXPECT_GT(l, level * 0.005) << "still heard in quarter " << q;
        previous = l;
    }
    EXPECT_LT(previous, level * 0.2) << "the last quarter is 14 dB down";
    // Only the second half is used, where the pitch has had time to drop; an average over the
    // whole wind-down would be pulled up by its start.
    const double lastHalf = measure::ZeroCrossingHz(measure::Slice(down, rate, 2 * quarter, 2 * quarter), rate);
    EXPECT_LT(lastHalf, pitch * 0.6) << "the pitch falls as the rotor coasts";
    // These frames also carry the manager past the end of the wind-down, so the two checks on the
    // counts must come after them.
    EXPECT_LT(Listen(0.3).Both(), 1e-4) << "and then it is silent";
    EXPECT_EQ(m_Manager->WindingDownCount(), 0u);
    EXPECT_EQ(m_Manager->unusedSoundAudioSourceList.size(), 1u) << "its source is back in the pool";
}

namespace {

/// Headless: no device at all. Playback is timed, so the pool behaves as it does with sound.
class SilentAudioTest : public testing_support::SceneTest {
protected:
    // The audio system has to exist before the scene is built, because the ambience source starts
    // playing as the scene wakes.
    void BeforeSceneLoad() override { m_Audio = std::make_unique<engine::AudioSystem>(GetEngine(), engine::AudioBackend::None); }
    // Order matters: the scenes and their sources go first, then the audio system they play
    // through, and last the base fixture, whose engine the audio system was constructed with.
    void TearDown() override {
        GetEngine().Scenes().UnloadAll();
        m_Audio.reset();
        SceneTest::TearDown();
    }
    // The manager gets no mixer, sound group or curve here, so this also runs it with those left
    // at their defaults.
    void BuildScene(engine::Scene& scene) override {
        m_Manager = scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
        m_Manager->m_DefaultClips = {Tone("Clear", 0.5f)};
        auto* ambience = scene.CreateObject("Ambience")->AddComponent<AudioSource>();
        ambience->m_Clip = Tone("Night", 1.0f);
        ambience->m_Loop = true;
        ambience->m_PlayOnAwake = true;
        m_Ambience = ambience;
    }
    std::unique_ptr<engine::AudioSystem> m_Audio;
    AudioManager* m_Manager = nullptr;
    AudioSource* m_Ambience = nullptr;
};

}  // namespace

TEST_F(SilentAudioTest, WithoutADeviceOneShotsStillEndOnTimeAndLoopsPlayOn) {
    EXPECT_FALSE(m_Audio->HasDevice());
    Step();
    m_Manager->PlaySound("Clear");
    Simulate(0.4);
    // At 0.4 s the 0.5 s clip is still running. The next 0.2 s take it past its end, so the
    // source's return is pinned to that interval.
    EXPECT_EQ(m_Manager->usedSoundAudioSourceList.size(), 1u);
    Simulate(0.2);
    EXPECT_TRUE(m_Manager->usedSoundAudioSourceList.empty());
    EXPECT_EQ(m_Manager->unusedSoundAudioSourceList.size(), 1u);
    EXPECT_TRUE(m_Ambience->IsPlaying()) << "started by the scene, loops until stopped";
    // The ambience clip lasts 1 s, so by now it has passed its end more than once and plays only
    // because it loops.
    Simulate(2.0);
    EXPECT_TRUE(m_Ambience->IsPlaying());
}

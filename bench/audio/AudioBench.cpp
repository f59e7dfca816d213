/*
 * Measures three costs of the game's audio: the CPU share of mixing 32 voices, the heap
 * allocations of one play, and the time to create and load the clips. The first two run on an
 * AudioRig, whose constructor builds a scene with a listener and an AudioManager and ticks it
 * once; the third times clip creation without a scene. Each turns logging off before its setup and
 * hands a single averaged number to ReportFigure.
 */
#include "audio/AudioManager.h"
#include "bench/AllocationCounter.h"
#include "bench/Figures.h"
#include "content/GameMixer.h"
#include "content/sound/GameSounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <chrono>
#include <ctime>

namespace {

// Counts only the calling thread's CPU time, so waiting and work done on other threads stay out of
// the figure.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// An engine with the loopback device and the game's audio manager holding the game's sounds.
struct AudioRig {
    // The engine must be declared before the audio system, which is constructed from it and so is
    // destroyed first.
    engine::Engine engine;
    engine::AudioSystem audio{engine, engine::AudioBackend::Loopback};
    AudioManager* manager = nullptr;

    AudioRig() {
        // The builder captures this and fills manager, so the rig must stay at the address where
        // it was constructed.
        engine.Scenes().Register("Bench", [this](engine::Scene& scene) {
            scene.CreateObject("Listener")->AddComponent<engine::AudioListener>();
            auto mixer = CreateGameMixer();
            manager = scene.CreateObject("AudioManager")->AddComponent<AudioManager>();
            manager->m_AudioMixer = mixer;
            manager->m_SoundGroup = mixer->FindGroup("Effects");
            manager->_3dCurve.SetKeys({{0.0f, 1.0f}, {1.0f, 0.0f}});
            manager->m_DefaultClips = CreateGameSounds();
        });
        engine.Scenes().LoadScene("Bench");
        engine.Tick(1.0 / 60.0);
    }
    // Runs before the members are destroyed, so the scene's components go while the audio system
    // and engine still exist.
    ~AudioRig() { engine.Scenes().UnloadAll(); }
};

void audio_mix_32_voices_core_percent(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    AudioRig rig;
    const char* loops[] = {"Alarm", "Breathe", "SpeedUp", "Monster", "MissileFlight", "AmbienceWind"};
    // Each of the six names is started four times here; the eight positional plays below bring the
    // total to 32.
    for (int i = 0; i < 24; ++i) rig.manager->PlaySound(loops[i % 6], true);
    for (int i = 0; i < 8; ++i)
        rig.manager->PlaySound(loops[i % 6], glm::vec3(static_cast<float>(i * 10 - 40), 0.0f, 30.0f), 150.0f, 1.0f, true);
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        for (int frame = 0; frame < 60; ++frame) rig.engine.Tick(1.0 / 60.0);  // one second of audio
        // If three iterations use 0.06 CPU seconds in total, that is 0.02 per second of audio,
        // reported as 2 %.
        cpu += ThreadCpuSeconds() - start;
    }
    // CPU seconds per second of audio, as a share of one core.
    ReportFigure(state, cpu / static_cast<double>(state.iterations()) * 100.0, "%");
    engine::Log::SetEnabled(true);
}
BENCHMARK(audio_mix_32_voices_core_percent)->Iterations(3)->Unit(benchmark::kMillisecond);

void audio_play_allocs_warm(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    AudioRig rig;
    auto playAndReturn = [&] {
        rig.manager->PlaySound("TargetSet");
        for (int frame = 0; frame < 30; ++frame) rig.engine.Tick(1.0 / 60.0);  // 0.32 s clip: back in the pool
    };
    for (int i = 0; i < 5; ++i) playAndReturn();  // warm the pool, the routine frames, the lists
    std::uint64_t allocations = 0, plays = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        playAndReturn();
        // Covers the play and the 30 frames after it, so allocations made while the sound ends
        // count too.
        allocations += AllocationCount() - before;
        ++plays;
    }
    ReportFigure(state, static_cast<double>(allocations) / static_cast<double>(plays), "allocations");
    engine::Log::SetEnabled(true);
}
BENCHMARK(audio_play_allocs_warm)->Iterations(50)->Repetitions(1);

void audio_clips_ready_ms(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    engine::Engine engine;
    engine::AudioSystem audio(engine, engine::AudioBackend::Loopback);
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto clips = CreateGameSounds();
        for (auto& clip : clips) clip->LoadAudioData();
        // The clock is read before clips leaves scope, so freeing them is not timed.
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFigure(state, ms / static_cast<double>(state.iterations()), "ms");
    engine::Log::SetEnabled(true);
}
BENCHMARK(audio_clips_ready_ms)->Iterations(1);

}  // namespace

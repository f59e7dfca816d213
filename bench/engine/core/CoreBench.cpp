/*
 * Measures the engine's own per-frame overhead on 1000 objects with three small components each,
 * once as time and once as heap allocations. Both benchmarks build the same scene and run ten
 * frames first, so start-up work stays out of the figures. Only the timed one is pinned to a core.
 */
#include "bench/AllocationCounter.h"
#include "bench/Figures.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <sched.h>

namespace {

// Trivial per-frame work of three kinds, so the frame is dominated by the engine's own overhead.
class Spinner : public engine::Component {
protected:
    void Update() override { GetTransform().Rotate(glm::vec3(0, 1, 0), 10.0f * engine::Time::DeltaTime()); }
};
class Counter : public engine::Component {
public:
    int m_Frames = 0;

protected:
    void Update() override { ++m_Frames; }
    // Adds one when the count is odd. As Update has just made an even count odd, m_Frames grows by
    // two per frame: 0, 1, 2, then 3, 4.
    void LateUpdate() override { m_Frames += m_Frames & 1; }
};
class Drifter : public engine::Component {
protected:
    void FixedUpdate() override { GetTransform().SetLocalPosition(GetTransform().LocalPosition() * 0.999f); }
};

/// Pins the calling thread to one core for as long as it lives; threads made meanwhile (a GL
/// driver's, in later figures) would inherit the pin, so the old mask comes back afterwards.
class OneCore {
public:
    OneCore() {
        // The old mask has to be read before the new one is set, or the destructor would have
        // nothing to restore. A pid of 0 means the calling thread.
        sched_getaffinity(0, sizeof m_Saved, &m_Saved);
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(0, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    ~OneCore() { sched_setaffinity(0, sizeof m_Saved, &m_Saved); }
    // A copy would restore the mask a second time, when its own life ends.
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t m_Saved;
};

void BuildThousandObjects(engine::Scene& scene) {
    for (int i = 0; i < 1000; ++i) {
        engine::Object* o = scene.CreateObject("o");
        o->GetTransform().SetPosition(glm::vec3(static_cast<float>(i), 0.0f, 0.0f));
        o->AddComponent<Spinner>();
        o->AddComponent<Counter>();
        o->AddComponent<Drifter>();
    }
}

void engine_frame_3000_components_us(benchmark::State& state) {
    OneCore pinned;
    engine::Log::SetEnabled(false);
    engine::Engine engine;
    engine.Scenes().Register("Bench", BuildThousandObjects);
    engine.Scenes().LoadScene("Bench");
    for (int i = 0; i < 10; ++i) engine.Tick(1.0 / 60.0);  // Start, list pruning
    for (auto _ : state) engine.Tick(1.0 / 60.0);
    // The library divides by the measured time and inverts: 10000 frames in 0.5 s give 50 us.
    state.counters["figure"] = MicrosecondsPerIteration(state);
    state.SetLabel("us");
    engine::Log::SetEnabled(true);
}
BENCHMARK(engine_frame_3000_components_us)->MinTime(0.5);

void engine_frame_steady_allocs(benchmark::State& state) {
    engine::Log::SetEnabled(false);
    engine::Engine engine;
    engine.Scenes().Register("Bench", BuildThousandObjects);
    engine.Scenes().LoadScene("Bench");
    for (int i = 0; i < 10; ++i) engine.Tick(1.0 / 60.0);
    std::uint64_t allocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        engine.Tick(1.0 / 60.0);
        allocations += AllocationCount() - before;
        ++frames;
    }
    // An average, so a rare allocation still shows: 60 over 600 frames reads 0.1.
    ReportFigure(state, static_cast<double>(allocations) / static_cast<double>(frames), "allocations/frame");
    engine::Log::SetEnabled(true);
}
BENCHMARK(engine_frame_steady_allocs)->Iterations(600)->Repetitions(1);

}  // namespace

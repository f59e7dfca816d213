/*
 * Measures the time, draw calls and CPU cost of drawing a fixed crowd of 1500 boxes. Each
 * benchmark makes its own Yard, which owns an engine and a render system, loads the scene from
 * BuildYard and runs five frames before anything is sampled. The loops then repeat Yard::Frame, a
 * fixed-step tick followed by a wait for the GPU, and a run without a GPU skips before its loop.
 * The settings benchmarks go through RenderCrowdWith and differ only in quality level or render
 * scale. Times are reported as medians, the draw-call count as the last frame's value.
 */
#include "bench/Figures.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/app/ProcessTuning.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// The yard as the lookout sees it: 150 people of 10 box parts each, three spot lights, fog.
void BuildYard(engine::Scene& scene) {
    constexpr int kPeople = 150;
    constexpr int kColumns = 15;
    constexpr float kSpacing = 2.2f;
    const auto& box = engine::Primitives::Shared(engine::PrimitiveType::Box);

    engine::Object* cameraObject = scene.CreateObject("Camera");
    cameraObject->SetTag(engine::Camera::kMainCameraTag);
    // The crowd's rows lie at z 1 to 20.8, so from z -24 they start 25 units ahead and end about
    // 45 ahead, well inside the far plane of 300.
    cameraObject->GetTransform().SetPosition({0.0f, 14.0f, -24.0f});
    cameraObject->GetTransform().LookAt({0.0f, 0.0f, 10.0f});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetFieldOfView(50.0f);
    camera->SetFarClipPlane(300.0f);

    engine::Object* ground = scene.CreateObject("Ground");
    ground->GetTransform().SetLocalScale({12.0f, 1.0f, 6.0f});
    ground->GetTransform().SetPosition({0.0f, 0.0f, 10.0f});
    auto* groundRenderer = ground->AddComponent<engine::MeshRenderer>();
    groundRenderer->SetMesh(engine::Primitives::Shared(engine::PrimitiveType::Plane));
    groundRenderer->GetMaterial().SetColor("_BaseColor", {0.3f, 0.3f, 0.28f, 1.0f});

    // Torso, head, hips, two arms, two legs, two feet, a bag.
    struct Part {
        // Relative to the person: the parts are children, so the person's position and turn carry
        // all ten.
        glm::vec3 position;
        glm::vec3 scale;
    };
    const Part parts[10] = {
        {{0.0f, 1.25f, 0.0f}, {0.45f, 0.6f, 0.25f}}, {{0.0f, 1.72f, 0.0f}, {0.22f, 0.25f, 0.22f}},
        {{0.0f, 0.9f, 0.0f}, {0.42f, 0.15f, 0.24f}}, {{-0.3f, 1.2f, 0.0f}, {0.12f, 0.55f, 0.12f}},
        {{0.3f, 1.2f, 0.0f}, {0.12f, 0.55f, 0.12f}}, {{-0.12f, 0.45f, 0.0f}, {0.15f, 0.75f, 0.16f}},
        {{0.12f, 0.45f, 0.0f}, {0.15f, 0.75f, 0.16f}}, {{-0.12f, 0.04f, 0.05f}, {0.14f, 0.08f, 0.26f}},
        {{0.12f, 0.04f, 0.05f}, {0.14f, 0.08f, 0.26f}}, {{0.0f, 1.25f, -0.2f}, {0.35f, 0.4f, 0.15f}},
    };
    for (int i = 0; i < kPeople; ++i) {
        engine::Object* person = scene.CreateObject("Person");
        // Columns are counted from 7.5, half of 15, so x starts at -16.5 for i = 0 and ends at
        // 14.9 for i = 14 (6.5 * 2.2 + 0.3 * 2). As 15 is a multiple of 3, the extra 0.3 steps
        // repeat in each row and the columns stay straight.
        const float x = (static_cast<float>(i % kColumns) - kColumns * 0.5f) * kSpacing + 0.3f * static_cast<float>(i % 3);
        const float z = static_cast<float>(i / kColumns) * kSpacing + 1.0f;
        person->GetTransform().SetPosition({x, 0.0f, z});
        // 37 and 360 share no factor, so the 150 people all face different ways, yet the same ways
        // in each run: i = 10 gives 370 % 360 = 10 degrees.
        person->GetTransform().SetEulerAngles({0.0f, static_cast<float>(i * 37 % 360), 0.0f});
        // Seven shades from 0.3 to 0.9 in steps of 0.1; a person's ten parts share one.
        const float shade = 0.3f + 0.6f * static_cast<float>(i % 7) / 6.0f;
        for (const Part& part : parts) {
            engine::Object* o = scene.CreateObject("Part", person);
            o->GetTransform().SetLocalPosition(part.position);
            o->GetTransform().SetLocalScale(part.scale);
            auto* r = o->AddComponent<engine::MeshRenderer>();
            r->SetMesh(box);
            r->GetMaterial().SetColor("_BaseColor", {shade, 0.5f * shade, 0.4f, 1.0f});
        }
    }

    const glm::vec3 lights[3] = {{-12.0f, 10.0f, 0.0f}, {12.0f, 10.0f, 0.0f}, {0.0f, 12.0f, 30.0f}};
    for (const glm::vec3& p : lights) {
        engine::Object* o = scene.CreateObject("Spot");
        o->GetTransform().SetPosition(p);
        // Each spot leans inwards: the one at x -12 aims at x -3.6, and all three aim at ground
        // level at z 12, within the crowd.
        o->GetTransform().LookAt({p.x * 0.3f, 0.0f, 12.0f});
        auto* light = o->AddComponent<engine::Light>();
        light->SetType(engine::LightType::Spot);
        light->SetIntensity(5.0f);
        light->SetRange(45.0f);
        light->SetSpotAngle(60.0f);
    }
    engine::RenderSettings& settings = engine::RenderSettings::Of(scene);
    settings.fog.mode = engine::FogMode::Exponential;
    settings.fog.density = 0.02f;
}

// The set-up shared by the render benchmarks. The engine is declared before the render system,
// which is built on it, so the engine exists first and is destroyed last. Logging is off for the
// whole life of a Yard and on again after it, also when a benchmark skips early.
struct Yard {
    engine::Engine engine;
    std::unique_ptr<engine::RenderSystem> render;

    Yard() {
        engine::TuneProcessForRendering();  // as the game does first thing (apps/main.cpp)
        // Mesa reads it when the first context is made: how users with two cores see the game.
        setenv("LP_NUM_THREADS", "2", 0);
        engine::Log::SetEnabled(false);
        engine::SurfaceOptions options;
        options.size = {1280, 720};
        options.vsync = false;
        // Has to follow the setenv above, since making the render system is what can create the GL
        // context. The last argument 0 there keeps a thread count already set in the environment.
        render = std::make_unique<engine::RenderSystem>(engine, options);
        engine.Scenes().Register("Yard", BuildYard);
        engine.Scenes().LoadScene("Yard");
        // Shaders compile in the first frames.
        for (int i = 0; i < 5; ++i) Frame();
    }
    ~Yard() {
        // The scene goes while the render system still exists, then the render system while the
        // engine still exists.
        engine.Scenes().UnloadAll();
        render.reset();
        engine::Log::SetEnabled(true);
    }
    /// One whole engine frame, waited for until the GPU has drawn it.
    void Frame() {
        // The step is constant, so simulated time advances equally however long a frame takes to
        // draw.
        engine.Tick(1.0 / 60.0);
        // GL may return before the drawing is done; without this wait a stopwatch around Frame
        // could miss part of the GPU's work.
        glFinish();
    }
};

// Takes a copy, so sorting leaves the caller's samples in their order. For an even count it picks
// the upper of the two middle values, index 60 of 120, and for no samples it gives 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}


/// The crowd's median frame with the settings screen's choices: a quality preset, a render scale.
void RenderCrowdWith(benchmark::State& state, int qualityLevel, float renderScale) {
    Yard yard;
    if (!yard.render->HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    // The Yard has warmed up with the settings it started with, so the choices made here need
    // their own unmeasured frames before the loop.
    yard.render->SetQualityLevel(qualityLevel);
    yard.render->SetRenderScale(renderScale);
    // The warm-up the change asks for, and the frames after it.
    for (int i = 0; i < 5; ++i) yard.Frame();
    std::vector<double> frames;
    for (auto _ : state) {
        // Each frame is timed on its own, because the median needs single samples: a few slow
        // frames barely move it, while they would pull up a mean.
        const auto start = std::chrono::steady_clock::now();
        yard.Frame();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    ReportFigure(state, Median(frames), "ms");
}
// The baseline: the low, high and half-scale variants each change just one of its two arguments.
void render_crowd_frame_ms(benchmark::State& state) { RenderCrowdWith(state, engine::RenderQuality::kMedium, 1.0f); }
BENCHMARK(render_crowd_frame_ms)->Iterations(120)->Repetitions(3)->UseRealTime();
void render_crowd_frame_low_ms(benchmark::State& state) { RenderCrowdWith(state, engine::RenderQuality::kLow, 1.0f); }
void render_crowd_frame_high_ms(benchmark::State& state) { RenderCrowdWith(state, engine::RenderQuality::kHigh, 1.0f); }
/// Half the rows and columns, stretched onto the window: what the scale saves and the stretch costs.
void render_crowd_frame_half_scale_ms(benchmark::State& state) { RenderCrowdWith(state, engine::RenderQuality::kMedium, 0.5f); }
BENCHMARK(render_crowd_frame_low_ms)->Iterations(120)->Repetitions(3)->UseRealTime();
BENCHMARK(render_crowd_frame_high_ms)->Iterations(120)->Repetitions(3)->UseRealTime();
BENCHMARK(render_crowd_frame_half_scale_ms)->Iterations(120)->Repetitions(3)->UseRealTime();

// Quality and scale stay as the render system starts with them, unlike in RenderCrowdWith. The
// count is overwritten each frame, so the last of the ten is reported.
void render_crowd_draw_calls(benchmark::State& state) {
    Yard yard;
    if (!yard.render->HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    int draws = 0;
    for (auto _ : state) {
        yard.Frame();
        draws = yard.render->Stats().drawCalls;
    }
    ReportFigure(state, draws, "draws");
}
BENCHMARK(render_crowd_draw_calls)->Iterations(10)->Repetitions(1);

// The samples come from the renderer's own statistics, read after each frame, so the wait in
// glFinish is not timed here by a stopwatch.
void render_frame_cpu_ms(benchmark::State& state) {
    Yard yard;
    if (!yard.render->HasGpu()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::vector<double> cpu;
    for (auto _ : state) {
        yard.Frame();
        cpu.push_back(yard.render->Stats().cpuMilliseconds);
    }
    ReportFigure(state, Median(cpu), "ms");
}
BENCHMARK(render_frame_cpu_ms)->Iterations(120)->Repetitions(3);

}  // namespace

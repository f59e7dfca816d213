#include "bench/Figures.h"
#include "content/character/CharacterKit.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace engine;

/// The yard's crowd as the game builds it: 150 evacuees of the kit in a block, a few of them
/// walking, running or dancing at any time so cross-fades keep running.
void BuildCrowd(Scene& scene, std::vector<Object*>& crowd) {
    const Template evacuee = content::EvacueeTemplate();
    for (int i = 0; i < 150; ++i) {
        const glm::vec3 at(-8.4f + 1.2f * static_cast<float>(i % 15), 0.0f, 1.2f * static_cast<float>(i / 15));
        crowd.push_back(Instantiate(evacuee, at, Transform::Euler({0.0f, 180.0f, 0.0f})));
    }
    Object* camera = scene.CreateObject("Camera");
    camera->SetTag(Camera::kMainCameraTag);
    camera->GetTransform().SetPosition({0.0f, 14.0f, -22.0f});
    camera->GetTransform().LookAt({0.0f, 0.0f, 6.0f});
    camera->AddComponent<Camera>()->SetFieldOfView(50.0f);
    Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({40.0f, 20.0f, 0.0f});
    sun->AddComponent<Light>()->SetType(LightType::Directional);
}

void Restless(std::vector<Object*>& crowd) {
    static const int speed = Animator::StringToHash("Speed");
    static const int dance = Animator::StringToHash("Dance");
    static const int reset = Animator::StringToHash("Reset");
    for (int k = 0; k < 3; ++k) {
        auto* animator = crowd[static_cast<std::size_t>(Random::Range(0, 150))]->GetComponent<Animator>();
        switch (Random::Range(0, 3)) {
            case 0: animator->SetFloat(speed, static_cast<float>(Random::Range(0, 3))); break;
            case 1: animator->SetTrigger(dance); break;
            default: animator->SetTrigger(reset); break;
        }
    }
}

/// One engine frame with 150 kit evacuees and no renderer: their animators (state machines,
/// procedural motions, blends, the palette) and the rigs that keep their parts on the joints.
void kit_150_evacuees_animation_ms(benchmark::State& state) {
    Log::SetEnabled(false);
    Engine engine;
    std::vector<Object*> crowd;
    engine.Scenes().Register("Bench", [&](Scene& scene) { BuildCrowd(scene, crowd); });
    engine.Scenes().LoadScene("Bench");
    Random::InitState(5);
    for (int i = 0; i < 120; ++i) {
        Restless(crowd);
        engine.Tick(1.0 / 60.0);
    }
    double seconds = 0.0;
    for (auto _ : state) {
        Restless(crowd);
        const auto start = std::chrono::steady_clock::now();
        engine.Tick(1.0 / 60.0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ReportFigure(state, seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
    Log::SetEnabled(true);
}
BENCHMARK(kit_150_evacuees_animation_ms)->Iterations(600)->UseRealTime();

enum class Drawn { DrawCalls, FrameMilliseconds };

/// The same crowd drawn offscreen at 1280x720 (llvmpipe where there is no GPU): the draw calls
/// per frame, which instancing keeps to about one per distinct part mesh, or the whole frame.
void RunDrawnCrowd(benchmark::State& state, Drawn figure) {
    Log::SetEnabled(false);
    Engine engine;
    SurfaceOptions options;
    options.size = {1280, 720};
    options.vsync = false;
    auto render = std::make_unique<RenderSystem>(engine, options);
    if (!render->HasGpu()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    std::vector<Object*> crowd;
    engine.Scenes().Register("Bench", [&](Scene& scene) { BuildCrowd(scene, crowd); });
    engine.Scenes().LoadScene("Bench");
    Random::InitState(5);
    for (int i = 0; i < 10; ++i) engine.Tick(1.0 / 60.0);
    double seconds = 0.0;
    int drawCalls = 0;
    for (auto _ : state) {
        Restless(crowd);
        const auto start = std::chrono::steady_clock::now();
        engine.Tick(1.0 / 60.0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drawCalls = render->Stats().drawCalls;
    }
    if (figure == Drawn::DrawCalls)
        ReportFigure(state, drawCalls, "draw calls");
    else
        ReportFigure(state, seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
    engine.Scenes().UnloadAll();
    render.reset();
    Log::SetEnabled(true);
}

void kit_150_evacuees_draw_calls(benchmark::State& state) { RunDrawnCrowd(state, Drawn::DrawCalls); }
BENCHMARK(kit_150_evacuees_draw_calls)->Iterations(10)->UseRealTime();

void kit_150_evacuees_drawn_frame_ms(benchmark::State& state) { RunDrawnCrowd(state, Drawn::FrameMilliseconds); }
BENCHMARK(kit_150_evacuees_drawn_frame_ms)->Iterations(60)->UseRealTime();

}  // namespace

#include "bench/Figures.h"
#include "bench/scenes/RenderedYard.h"
#include "effects/Distortion.h"
#include "effects/FeatureNames.h"
#include "effects/ScreenEffectShaders.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/RendererData.h"
#include "engine/render/Shader.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "game/Abnormal.h"
#include "game/AbnormalType.h"
#include "game/GameManager.h"
#include "player/Player.h"

#include <memory>

namespace {

/// Reports the median of 120 frames of `yard`'s night as it stands, in milliseconds.
void ReportMedianFrame(benchmark::State& state, RenderedYard& yard) {
    double median = 0.0;
    for (auto _ : state) median = yard.MedianFrame(120);
    ReportFigure(state, median, "ms");
}

/// A night of the distorted evacuee: its heat haze and mask on, the crowd standing.
void playable_frame_effects_ms(benchmark::State& state) {
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
    yard.Run(10);
    GameManager* manager = GameManager::FindInstance();
    ::Abnormal* distorted = nullptr;
    for (const engine::Ref<::Abnormal>& a : manager->abnormals)
        if (a.Get() && a.Get()->AbnormalType == AbnormalType::扭曲摇摆人) distorted = a.Get();
    if (!distorted) {
        state.SkipWithError("the yard has no distorted-evacuee set-up");
        return;
    }
    manager->SetAbnormal(distorted);
    yard.Run(30);
    const engine::RendererData& pipeline = yard.Render().Pipeline();
    if (!pipeline.FeatureContaining(features::kAirDistortion)->IsActive() || !pipeline.FeatureContaining(features::kRenderMask)->IsActive()) {
        state.SkipWithError("the effects did not switch on");
        return;
    }
    ReportMedianFrame(state, yard);
}
BENCHMARK(playable_frame_effects_ms)->Iterations(1)->Repetitions(1);

/// What the camera distortion component adds to the yard's frame with its default settings (the
/// transparent objects of every layer into the mask at a 64th of the size) and its two steps.
void camera_distortion_added_ms(benchmark::State& state) {
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
    yard.Run(30);
    double added = 0.0;
    for (auto _ : state) {
        const double without = yard.MedianFrame(90);
        engine::Object* holder = yard.engine.Scenes().ActiveScene()->CreateObject("BenchDistortion");
        holder->SetActive(false);
        auto* distortion = holder->AddComponent<Distortion>();
        distortion->material = std::make_shared<engine::Material>(engine::Shader::Unlit(), "BenchMask");
        auto composite = std::make_shared<engine::Material>(effect_shaders::CameraDistortion(), "BenchDistortion");
        composite->SetBlendMode(engine::BlendMode::Alpha);
        distortion->SetDistortionMaterial(composite);
        distortion->SetNoise(effect_shaders::FlowNoise(), 1.0f, 0.1f);
        holder->SetActive(true);
        yard.Run(10);
        const double with = yard.MedianFrame(90);
        holder->Destroy();
        yard.Run(2);
        added = with - without;
    }
    ReportFigure(state, added, "ms");
}
BENCHMARK(camera_distortion_added_ms)->Iterations(1)->Repetitions(1);

/// Where the player spends the night: zoomed in on the crowd with the night vision on.
void playable_zoomed_frame_ms(benchmark::State& state) {
    RenderedYard yard;
    if (SkipWithoutGpu(state, yard)) return;
    yard.Run(10);
    GameManager* manager = GameManager::FindInstance();
    Player* player = manager->player.Get();
    player->SetIsZoom(true);
    player->SetIsNightVision(true);
    yard.Run(60);
    ReportMedianFrame(state, yard);
}
BENCHMARK(playable_zoomed_frame_ms)->Iterations(1)->Repetitions(1);

}  // namespace

#include "effects/DistortionFeatures.h"

#include "effects/AirDistortionFeature.h"
#include "effects/EffectLayers.h"
#include "effects/FeatureNames.h"
#include "effects/RenderMaskFeature.h"
#include "effects/ScreenEffectShaders.h"
#include "engine/render/RendererData.h"
#include "engine/render/ShaderProperty.h"

#include <string>

namespace {

/// Rises about a third of the noise's tile a second: a slow shimmer, not a boil.
constexpr float kHazeTimeFactor = 0.35f;
/// At most about 0.6 % of the screen's height of shift (4 pixels at 720 lines): the body and what
/// stands behind it waver visibly from the tower without turning to mush.
constexpr float kHazeStrength = 0.006f;

}  // namespace

void AddDistortionFeatures(engine::RendererData& data) {
    auto& mask = data.AddFeature<RenderMaskFeature>(std::string(features::kRenderMask) + "Feature");
    mask.Setting.LayerMask = 1u << effect_layers::kHeatHaze;
    mask.Setting.Material = std::make_shared<engine::Material>(engine::Shader::Unlit(), "HeatHazeMask");
    mask.Setting.Material->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(1.0f));
    mask.Create();
    mask.SetActive(false);

    auto& haze = data.AddFeature<AirDistortionFeature>(std::string(features::kAirDistortion) + "Feature");
    haze.settings.AirDistortionMaterial = std::make_shared<engine::Material>(effect_shaders::HeatHaze(), "AirDistortion");
    haze.settings.DistortTimeFactor = kHazeTimeFactor;
    haze.settings.DistortStrength = kHazeStrength;
    haze.settings.NoiseTex = effect_shaders::FlowNoise();
    haze.Create();
    haze.SetActive(false);
}

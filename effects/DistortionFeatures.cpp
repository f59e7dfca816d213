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
/// At most about 0.8 % of the screen's height of shift (6 pixels at 720 lines): the body and what
/// stands behind it waver visibly from the tower without turning to mush.
constexpr float kHazeStrength = 0.008f;

}  // namespace

void AddDistortionFeatures(engine::RendererData& data) {
    // Both at the end of the camera's frame, the mask first (list order): reading the camera's
    // image makes a software rasteriser finish everything drawn so far, and at the end there is
    // nothing left for it to wait on but the overlays. The haze then shimmers what is behind
    // smoke and sparks too.
    auto& mask = data.AddFeature<RenderMaskFeature>(std::string(features::kRenderMask) + "Feature");
    mask.Setting.Event = engine::RenderPassEvent::AfterTransparent;
    mask.Setting.LayerMask = 1u << effect_layers::kHeatHaze;
    mask.Setting.Material = std::make_shared<engine::Material>(engine::Shader::Unlit(), "HeatHazeMask");
    mask.Setting.Material->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(1.0f));
    mask.Create();
    mask.SetActive(false);

    auto& haze = data.AddFeature<AirDistortionFeature>(std::string(features::kAirDistortion) + "Feature");
    haze.settings.Event = engine::RenderPassEvent::AfterTransparent;
    haze.settings.AirDistortionMaterial = std::make_shared<engine::Material>(effect_shaders::HeatHaze(), "AirDistortion");
    haze.settings.DistortTimeFactor = kHazeTimeFactor;
    haze.settings.DistortStrength = kHazeStrength;
    haze.settings.NoiseTex = effect_shaders::FlowNoise();
    // The mask's layer: the haze can only show where the mask is lit. The padding covers the
    // haze's shift and the mask's coarse texels (10 pixels across at 1280).
    haze.settings.ConfineToLayers = mask.Setting.LayerMask;
    haze.settings.ConfinePadding = 16;
    haze.Create();
    haze.SetActive(false);
}

#pragma once

namespace engine {
class RendererData;
}  // namespace engine

/// The heat haze of the distortion anomalies as the game's renderer asset holds it, both inactive,
/// both after the transparent objects, and in this order: "RenderMaskFeature" draws the heat-haze
/// layer (effect_layers::kHeatHaze) in solid white into the mask, then "AirDistortionFeature"
/// shimmers the image where the mask is lit.
void AddDistortionFeatures(engine::RendererData& data);

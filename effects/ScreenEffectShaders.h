#pragma once

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <memory>

/// The shaders and the noise of the game's screen effects, made once and shared.
namespace effect_shaders {

/// Full screen, drawn over the camera image from a copy of it (_MainTex): the copy shifted by
/// scrolling noise (_NoiseTex) where the render mask (_MaskSoildColor) is lit, rising at
/// _DistortTimeFactor, shifted by up to _DistortStrength of the screen; elsewhere it draws nothing.
/// Without a mask (white) the whole image shimmers.
const std::shared_ptr<const engine::Shader>& HeatHaze();
/// The camera distortion's composite (its pass 0): blends a noise-shifted (_NoiseTex,
/// _NoiseStrength, _NoiseSpeed) sample of the small image (_SourceTex) over the camera image where
/// _MaskRT is lit. It has no pass 1: the small image is the camera's, scaled down (see
/// BlitDistortion).
const std::shared_ptr<const engine::Shader>& CameraDistortion();
/// Tileable smooth noise, 64 x 64, two independent channels (red, green) around 0.5; filtered
/// and repeating.
const std::shared_ptr<const engine::Texture>& FlowNoise();

}  // namespace effect_shaders

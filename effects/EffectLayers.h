#pragma once

/// Render layers the screen effects draw from (Object::Layer, 0 to 31).
namespace effect_layers {

/// Invisible stand-ins for where the heat haze shows (the distorted evacuee's body): drawn only
/// into the render mask, which confines the haze to them.
inline constexpr int kHeatHaze = 8;

}  // namespace effect_layers

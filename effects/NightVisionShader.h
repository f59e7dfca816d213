#pragma once

#include "engine/render/Shader.h"

#include <memory>

namespace night_vision {

/// The device's picture, one full-screen pass over a copy of the camera's image ("_NvSource"):
/// luminance times the gain through the tube's response, shot-noise grain, the round eyepiece and
/// the phosphor's ramp. GLSL ES 3.00 and desktop 3.30 alike.
const std::shared_ptr<const engine::Shader>& Shader();

}  // namespace night_vision

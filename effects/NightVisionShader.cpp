/*
 * Turns a copy of the camera image into the phosphor picture in one fragment pass; the gain, grain
 * seed and eyepiece numbers arrive ready made as uniforms, so the shader keeps no state.
 */
#include "effects/NightVisionShader.h"

namespace night_vision {
namespace {

// The copy is read texel for pixel, so it must match the target's size. Without grain, a luminance
// of 0.2 at gain 2 gives l = 0.4 and t = 0.4 / 1.12 = 0.357, which is under 0.6 and so shows as
// 0.595 of the green.
constexpr const char* kSource = R"(
uniform sampler2D _NvSource;
// x gain, y grain at a response of 1, z the grain's seed.
uniform vec4 _NvGrade;
// xy turn a place on the view (0..1) into halves of its shorter side from the centre, z is 1 over
// the difference of the squared outer and inner radii, w the outer one squared.
uniform vec4 _NvEyepiece;
uniform vec4 _NvGreen;
uniform vec4 _NvWhite;

void main() {
    vec3 colour = texelFetch(_NvSource, ivec2(gl_FragCoord.xy), 0).rgb;
    // Grain: one integer hash of the pixel and the moment (white noise that differs every frame
    // of play, holds still while the game is paused, and is the same on every target).
    uvec2 p = uvec2(gl_FragCoord.xy);
    uint h = (p.x * 1597334677u ^ p.y * 3812015801u ^ floatBitsToUint(_NvGrade.z)) * 2246822519u;
    float grain = float(h >> 16) * (1.0 / 65536.0) - 0.5;
    // Luminance times the gain, the grain scaling it, through the tube's response: a shoulder
    // that saturates, so what glows stands out of what only reflects.
    float l = dot(colour, vec3(0.30, 0.59, 0.11)) * _NvGrade.x * (1.0 + grain * _NvGrade.y);
    float t = l / (1.0 + 0.3 * l);
    // The round eyepiece, falling off with the square of the radius (no square root).
    vec2 q = (v_Uv - 0.5) * _NvEyepiece.xy;
    t *= clamp((_NvEyepiece.w - dot(q, q)) * _NvEyepiece.z, 0.0, 1.0);
    // Black to the phosphor's green by 0.6, on to its white by 1.
    o_Color = vec4(mix(_NvGreen.rgb * min(t * (1.0 / 0.6), 1.0), _NvWhite.rgb, clamp(t * 2.5 - 1.5, 0.0, 1.0)), 1.0);
}
)";

}  // namespace

const std::shared_ptr<const engine::Shader>& Shader() {
    // Made on the first call and shared from then on.
    static const std::shared_ptr<const engine::Shader> shader =
        engine::Shader::Create("NightVision", engine::Shader::Geometry::FullScreen, kSource);
    return shader;
}

}  // namespace night_vision

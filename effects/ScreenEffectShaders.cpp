/*
 * Supplies two full-screen shaders that bend an image by scrolling noise, and generates the noise
 * texture on the CPU. Both shaders read red and green minus 0.5 as a signed shift, so the noise
 * has to stay around 0.5, and it has to tile because the scrolling coordinates run past the
 * texture's edge. Each accessor builds its object on the first call and returns the same one
 * later.
 */
#include "effects/ScreenEffectShaders.h"

#include <cmath>
#include <cstdint>

namespace effect_shaders {
namespace {

// The 0.004 cut lies just above one step of an 8-bit mask (1/255 = 0.0039), so steps 0 and 1 are
// dropped. The shift scales with the mask, so the shimmer fades out towards a soft edge.
constexpr const char* kHeatHaze = R"(
uniform sampler2D _MainTex;
uniform sampler2D _NoiseTex;
uniform sampler2D _MaskSoildColor;
uniform float _DistortTimeFactor;
uniform float _DistortStrength;

void main() {
    // Drawn over the image it was copied from: where the mask is dark the image stays as it is.
    float mask = texture(_MaskSoildColor, v_Uv).r;
    if (mask < 0.004) discard;
    // Two layers of noise rising at different speeds, so the shimmer never repeats visibly.
    float t = nc_Time.x * _DistortTimeFactor;
    vec2 aspect = vec2(nc_ScreenSize.x * nc_ScreenSize.w, 1.0);
    vec2 a = texture(_NoiseTex, v_Uv * aspect * 5.0 - vec2(0.0, t)).rg - 0.5;
    vec2 b = texture(_NoiseTex, v_Uv * aspect * 11.0 - vec2(0.3 * t, 1.7 * t)).rg - 0.5;
    vec2 uv = v_Uv + (a + 0.5 * b) * _DistortStrength * mask;
    o_Color = vec4(texture(_MainTex, uv).rgb, 1.0);
}
)";

// The strength acts twice, on the shift and on the alpha: at mask 0.5 and strength 0.4 the shift
// is at most 0.016 of the view per axis and the alpha is 0.2.
constexpr const char* kDistortionComposite = R"(
uniform sampler2D _SourceTex;
uniform sampler2D _MaskRT;
uniform sampler2D _NoiseTex;
uniform float _NoiseStrength;
uniform float _NoiseSpeed;

void main() {
    float mask = texture(_MaskRT, v_Uv).r;
    if (mask * _NoiseStrength < 0.004) discard;
    vec2 n = texture(_NoiseTex, v_Uv * 3.0 + vec2(nc_Time.x * _NoiseSpeed, 0.0)).rg - 0.5;
    vec3 colour = texture(_SourceTex, v_Uv + n * 0.08 * _NoiseStrength).rgb;
    o_Color = vec4(colour, clamp(mask * _NoiseStrength, 0.0, 1.0));
}
)";

/// Value noise on a wrapping lattice of `cells` per side, smoothly interpolated.
float LatticeNoise(int x, int y, int size, int cells, std::uint32_t seed) {
    // With size 64 and 4 cells, x = 63 falls at 3.9375, between lattice columns 3 and 4; column 4
    // wraps to 0, so the right edge runs on into the left one.
    const float fx = static_cast<float>(x) * static_cast<float>(cells) / static_cast<float>(size);
    const float fy = static_cast<float>(y) * static_cast<float>(cells) / static_cast<float>(size);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    // Indices wrap before hashing, which is what makes the noise tile; unsigned overflow in the
    // products is well defined.
    auto hash = [&](int i, int j) {
        std::uint32_t h = static_cast<std::uint32_t>((i % cells + cells) % cells) * 73856093u ^
                          static_cast<std::uint32_t>((j % cells + cells) % cells) * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xFFFFu) / 65535.0f;
    };
    // Zero slope at both ends hides creases at the cell borders: 0.25 becomes 0.156.
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float tx = smooth(fx - static_cast<float>(x0));
    const float ty = smooth(fy - static_cast<float>(y0));
    const float top = hash(x0, y0) + (hash(x0 + 1, y0) - hash(x0, y0)) * tx;
    const float bottom = hash(x0, y0 + 1) + (hash(x0 + 1, y0 + 1) - hash(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace

const std::shared_ptr<const engine::Shader>& HeatHaze() {
    static const std::shared_ptr<const engine::Shader> shader =
        engine::Shader::Create("HeatHaze", engine::Shader::Geometry::FullScreen, kHeatHaze);
    return shader;
}

const std::shared_ptr<const engine::Shader>& CameraDistortion() {
    static const std::shared_ptr<const engine::Shader> shader =
        engine::Shader::Create("CameraDistortion", engine::Shader::Geometry::FullScreen, kDistortionComposite);
    return shader;
}

const std::shared_ptr<const engine::Texture>& FlowNoise() {
    static const std::shared_ptr<const engine::Texture> noise = [] {
        constexpr int kSize = 64;
        auto texture = std::make_shared<engine::Texture>(kSize, kSize, engine::Texture::Format::RGBA8);
        std::vector<std::uint8_t>& pixels = texture->MutablePixels();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Two octaves per channel; each channel its own lattice.
                const float r = 0.65f * LatticeNoise(x, y, kSize, 4, 1u) + 0.35f * LatticeNoise(x, y, kSize, 8, 2u);
                const float g = 0.65f * LatticeNoise(x, y, kSize, 4, 3u) + 0.35f * LatticeNoise(x, y, kSize, 8, 4u);
                const auto at = static_cast<std::size_t>(y * kSize + x) * 4;
                // The weights sum to 1 and each layer lies in 0..1, so the rounded value fits a
                // byte.
                pixels[at + 0] = static_cast<std::uint8_t>(std::lround(r * 255.0f));
                pixels[at + 1] = static_cast<std::uint8_t>(std::lround(g * 255.0f));
                pixels[at + 2] = 128;
                pixels[at + 3] = 255;
            }
        texture->m_Filtered = true;
        texture->m_Repeat = true;
        texture->MarkChanged();
        return texture;
    }();
    return noise;
}

}  // namespace effect_shaders

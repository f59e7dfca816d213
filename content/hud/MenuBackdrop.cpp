#include "content/hud/MenuBackdrop.h"

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

/// A hash of a lattice point in [0, 1).
float Hash(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

/// Smooth value noise along one axis.
float Noise1(float x, int seed) {
    const int i = static_cast<int>(std::floor(x));
    const float f = x - static_cast<float>(i);
    const float t = f * f * (3.0f - 2.0f * f);
    return glm::mix(Hash(i, seed), Hash(i + 1, seed), t);
}

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// Distance from p to the segment a-b.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h);
}

/// Signed distance to an axis-aligned box centred at c with half extents e.
float Box(glm::vec2 p, glm::vec2 c, glm::vec2 e) {
    const glm::vec2 d = glm::abs(p - c) - e;
    return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

/// The colour at p: x across 0..kAspect, y down 0..1.
glm::vec3 Paint(glm::vec2 p) {
    constexpr float kHorizon = 0.66f;
    constexpr float kWallTop = 0.64f, kWallFoot = 0.74f;
    const float px = 1.0f / kHeight;  // one pixel, for soft edges

    // Sky: near black overhead to a cold haze at the horizon.
    const float up = std::clamp(p.y / kHorizon, 0.0f, 1.0f);
    glm::vec3 c = glm::mix(glm::vec3(0.006f, 0.010f, 0.022f), glm::vec3(0.05f, 0.075f, 0.085f), std::pow(up, 2.2f));
    // Stars, sparse and faint, fading into the haze.
    {
        const int sx = static_cast<int>(p.x * 260.0f), sy = static_cast<int>(p.y * 260.0f);
        const float h = Hash(sx, sy + 977);
        if (h > 0.9965f) c += glm::vec3(0.35f, 0.38f, 0.42f) * (h - 0.9965f) / 0.0035f * (1.0f - up);
    }
    // The moon behind thin cloud: a disc and a wide glow.
    const glm::vec2 moon{kAspect * 0.76f, 0.24f};
    const float toMoon = glm::length(p - moon);
    c += glm::vec3(0.10f, 0.12f, 0.11f) * std::exp(-toMoon * 9.0f);
    c = glm::mix(c, glm::vec3(0.62f, 0.68f, 0.64f), Smooth(0.034f + px, 0.034f - px, toMoon));
    // A cloud bank drifting across the moon.
    const float cloud = Noise1(p.x * 5.0f, 3) * 0.6f + Noise1(p.x * 13.0f, 4) * 0.4f;
    const float band = Smooth(0.03f, 0.0f, std::abs(p.y - (0.26f + (cloud - 0.5f) * 0.05f)));
    c = glm::mix(c, glm::vec3(0.03f, 0.045f, 0.05f), band * 0.65f);

    // The tree line beyond the wall.
    const float trees = kHorizon - 0.035f - (Noise1(p.x * 18.0f, 7) * 0.05f + Noise1(p.x * 60.0f, 8) * 0.018f);
    if (p.y > trees) c = glm::mix(c, glm::vec3(0.012f, 0.02f, 0.022f), Smooth(trees, trees + 2.0f * px, p.y));

    // The searchlight from the tower's cabin, sweeping down to the right over the crowd.
    const glm::vec2 lamp{kAspect * 0.27f, 0.335f};
    const glm::vec2 aim = glm::normalize(glm::vec2(0.93f, 0.37f));
    const glm::vec2 rel = p - lamp;
    const float along = glm::dot(rel, aim);
    if (along > 0.0f) {
        const float across = std::abs(rel.x * aim.y - rel.y * aim.x);
        const float width = 0.012f + along * 0.16f;
        const float beam = Smooth(width, width * 0.45f, across) * std::exp(-along * 1.1f);
        c += glm::vec3(0.16f, 0.20f, 0.17f) * beam;
    }

    // The wall, lit faintly along its top.
    if (p.y > kWallTop && p.y < kWallFoot) {
        glm::vec3 wall{0.022f, 0.03f, 0.032f};
        wall += glm::vec3(0.02f, 0.025f, 0.022f) * Smooth(kWallTop + 0.02f, kWallTop, p.y);
        // Panels of the wall.
        if (std::fmod(p.x * 14.0f, 1.0f) < 0.02f) wall *= 0.6f;
        c = wall;
    }
    // Razor wire along the top: a row of small loops.
    {
        const float wave = kWallTop - 0.012f + 0.006f * std::sin(p.x * 220.0f);
        if (std::abs(p.y - wave) < 0.0022f) c = glm::vec3(0.03f, 0.04f, 0.042f);
    }

    // The tower: four legs, a cabin with a lit slit, a roof.
    {
        const float cx = kAspect * 0.27f;
        float d = 1e9f;
        for (float side : {-1.0f, 1.0f}) {
            d = std::min(d, Segment(p, {cx + side * 0.045f, 0.37f}, {cx + side * 0.075f, kWallFoot + 0.04f}) - 0.004f);
            d = std::min(d, Segment(p, {cx + side * 0.02f, 0.37f}, {cx + side * 0.03f, kWallFoot + 0.04f}) - 0.0025f);
        }
        d = std::min(d, Segment(p, {cx - 0.05f, 0.47f}, {cx + 0.055f, 0.56f}) - 0.0018f);
        d = std::min(d, Segment(p, {cx + 0.05f, 0.47f}, {cx - 0.055f, 0.56f}) - 0.0018f);
        d = std::min(d, Box(p, {cx, 0.335f}, {0.06f, 0.04f}));
        // The roof, a flat triangle.
        const float roof = std::max(p.y - 0.295f, (std::abs(p.x - cx) * 0.35f) - (0.295f - p.y) - 0.0f) ;
        d = std::min(d, std::max(roof, 0.262f - p.y));
        if (d < px) c = glm::mix(glm::vec3(0.008f, 0.012f, 0.014f), c, Smooth(-px, px, d));
        if (Box(p, {cx + 0.005f, 0.335f}, {0.045f, 0.008f}) < 0.0f) c = glm::vec3(0.20f, 0.22f, 0.12f);
    }

    // The ground in front of the wall, with the crowd in the searchlight's reach.
    if (p.y >= kWallFoot) {
        c = glm::mix(glm::vec3(0.018f, 0.024f, 0.026f), glm::vec3(0.008f, 0.011f, 0.012f), Smooth(kWallFoot, 1.0f, p.y));
        // Figures: heads and shoulders in rows, those in the beam a little lighter.
        for (int rowIndex = 0; rowIndex < 3; ++rowIndex) {
            const float baseY = kWallFoot + 0.05f + static_cast<float>(rowIndex) * 0.06f;
            const float scale = 1.0f + static_cast<float>(rowIndex) * 0.35f;
            const float spacing = 0.034f * scale;
            const int slot = static_cast<int>(std::floor(p.x / spacing));
            for (int k = slot - 1; k <= slot + 1; ++k) {
                if (Hash(k, rowIndex + 40) < 0.35f) continue;  // gaps in the crowd
                const float fx = (static_cast<float>(k) + 0.5f + (Hash(k, rowIndex + 50) - 0.5f) * 0.5f) * spacing;
                const float fy = baseY + (Hash(k, rowIndex + 60) - 0.5f) * 0.02f;
                const float head = glm::length((p - glm::vec2(fx, fy - 0.03f * scale)) / glm::vec2(1.0f, 1.15f)) - 0.008f * scale;
                const float body = Box(p, {fx, fy + 0.01f * scale}, {0.011f * scale, 0.03f * scale}) - 0.004f * scale;
                const float d = std::min(head, body);
                if (d < px) c = glm::mix(glm::vec3(0.004f, 0.006f, 0.007f), c, Smooth(-px, px, d));
            }
        }
        // Where the beam falls on the ground, a pool of light.
        const float pool = std::exp(-std::pow((p.x - kAspect * 0.62f) / 0.35f, 2.0f) - std::pow((p.y - 0.82f) / 0.07f, 2.0f));
        c += glm::vec3(0.05f, 0.065f, 0.055f) * pool;
    }

    // Ground fog over everything low.
    c += glm::vec3(0.035f, 0.05f, 0.05f) * std::exp(-std::pow((p.y - 0.74f) / 0.07f, 2.0f));
    // Vignette.
    const glm::vec2 centre{kAspect * 0.5f, 0.5f};
    c *= 1.0f - 0.55f * std::pow(glm::length((p - centre) / glm::vec2(kAspect * 0.62f, 0.75f)), 2.5f);
    return glm::clamp(c, 0.0f, 1.0f);
}

}  // namespace

std::shared_ptr<engine::Texture> MenuBackdropTexture() {
    auto texture = std::make_shared<engine::Texture>(kWidth, kHeight, engine::Texture::Format::RGBA8);
    auto& px = texture->MutablePixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const glm::vec2 p{(static_cast<float>(x) + 0.5f) / kHeight, (static_cast<float>(y) + 0.5f) / kHeight};
            const glm::vec3 c = Paint(p);
            std::uint8_t* out = &px[static_cast<std::size_t>((y * kWidth + x) * 4)];
            // The UI draws its colours as given: store the display's values (gamma 2.2).
            for (int i = 0; i < 3; ++i) out[i] = static_cast<std::uint8_t>(std::lround(std::pow(c[i], 1.0f / 2.2f) * 255.0f));
            out[3] = 255;
        }
    texture->MarkChanged();
    return texture;
}

}  // namespace content

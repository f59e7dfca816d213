#include "content/hud/HudTextures.h"

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content {
namespace {

/// A square texture of one colour whose alpha is `coverage` (0..1) at each pixel's centre, given
/// in pixels from the top-left corner (texture rows run top to bottom). Made once at start-up.
template <typename Coverage>
std::shared_ptr<engine::Texture> ShapeTexture(int size, std::uint8_t level, Coverage coverage) {
    auto texture = std::make_shared<engine::Texture>(size, size, engine::Texture::Format::RGBA8);
    auto& px = texture->MutablePixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float alpha = std::clamp(coverage(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)), 0.0f, 1.0f);
            std::uint8_t* p = &px[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = level;
            p[3] = static_cast<std::uint8_t>(alpha * 255.0f);
        }
    texture->MarkChanged();
    return texture;
}

/// Coverage of a shape given by its signed distance in pixels (negative inside): one pixel of
/// soft edge.
float Inside(float distance) { return 0.5f - distance; }

}  // namespace

/// The scope's view: black outside a circle with a soft edge.
std::shared_ptr<engine::Texture> ScopeMaskTexture() {
    constexpr int kSize = 256;
    return ShapeTexture(kSize, 0, [](glm::vec2 p) {
        const float r = glm::length(p / static_cast<float>(kSize) * 2.0f - 1.0f);
        return (r - 0.86f) / 0.1f;
    });
}

/// The aim sign, white on clear so its image's colour tints it: four ticks around an open centre
/// and a dot, so the target under it stays visible.
std::shared_ptr<engine::Texture> ReticleTexture() {
    constexpr int kSize = 72;
    return ShapeTexture(kSize, 255, [](glm::vec2 pixel) {
        const glm::vec2 p = pixel - glm::vec2(kSize * 0.5f);
        const glm::vec2 a = glm::abs(p);
        // A tick runs from 10 to 34 px out along an axis, 3 px wide; the dot is 3 px across.
        const float along = std::max(a.x, a.y), across = std::min(a.x, a.y);
        const float tick = std::max({10.0f - along, along - 34.0f, across - 1.5f});
        const float dot = glm::length(p) - 2.0f;
        return Inside(std::min(tick, dot));
    });
}

/// A result emblem, white on clear, tinted by its image: a ring around a tick (won) or a cross.
std::shared_ptr<engine::Texture> EmblemTexture(bool won) {
    constexpr int kSize = 128;
    // Distance from p to the segment a-b, in pixels.
    auto segment = [](glm::vec2 p, glm::vec2 a, glm::vec2 b) {
        const glm::vec2 ab = b - a;
        const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        return glm::length(p - (a + ab * t));
    };
    return ShapeTexture(kSize, 255, [won, segment](glm::vec2 p) {
        constexpr float kHalf = kSize * 0.5f;
        constexpr float kStroke = 6.0f;
        float d = std::abs(glm::length(p - glm::vec2(kHalf)) - (kHalf - 6.0f)) - 3.0f;  // the ring
        if (won) {
            d = std::min(d, segment(p, {38, 66}, {56, 86}) - kStroke);
            d = std::min(d, segment(p, {56, 86}, {92, 44}) - kStroke);
        } else {
            d = std::min(d, segment(p, {42, 42}, {86, 86}) - kStroke);
            d = std::min(d, segment(p, {86, 42}, {42, 86}) - kStroke);
        }
        return Inside(d);
    });
}

/// The direction arrow, pointing right: white in a black rim, so its image's colour tints only the
/// inside.
std::shared_ptr<engine::Texture> ArrowTexture() {
    constexpr int kSize = 64;
    // Tip, upper barb, notch, lower barb; rows run downwards, so "upper" has the smaller y.
    constexpr glm::vec2 kCorners[] = {{60, 32}, {6, 6}, {18, 32}, {6, 58}};
    constexpr int kCount = 4;
    constexpr float kRim = 3.0f;  // pixels of black round the white
    // Signed distance to the outline, negative inside (by counting crossings, so the notch is right).
    auto distance = [&](glm::vec2 p) {
        float nearest = 1e9f;
        bool inside = false;
        for (int i = 0, j = kCount - 1; i < kCount; j = i++) {
            const glm::vec2 a = kCorners[i], b = kCorners[j];
            const glm::vec2 edge = b - a;
            const float t = std::clamp(glm::dot(p - a, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
            nearest = std::min(nearest, glm::length(p - (a + edge * t)));
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * edge.x / edge.y) inside = !inside;
        }
        return inside ? -nearest : nearest;
    };
    auto texture = std::make_shared<engine::Texture>(kSize, kSize, engine::Texture::Format::RGBA8);
    auto& px = texture->MutablePixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float d = distance(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            const float cover = std::clamp(Inside(d), 0.0f, 1.0f);
            const float white = std::clamp(Inside(d + kRim), 0.0f, 1.0f);
            // Straight alpha: the share of the covered part that is white.
            const float level = cover > 0.0f ? white / cover : 0.0f;
            std::uint8_t* p = &px[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(level * 255.0f);
            p[3] = static_cast<std::uint8_t>(cover * 255.0f);
        }
    texture->MarkChanged();
    return texture;
}

}  // namespace content

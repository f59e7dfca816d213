/*
 * Draws all random numbers from one file-level state of four 32-bit words, so every caller
 * advances the same sequence. InitState spreads a seed over the words, NextU32 steps them, and the
 * ranges and point samplers are built on that step. Adding, removing or reordering draws therefore
 * changes the results that follow.
 */
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// xoshiro128** seeded through splitmix64.
std::uint32_t g_State[4] = {0x9e3779b9u, 0x243f6a88u, 0xb7e15162u, 0x85a308d3u};

// Advances x in place, which is why two calls in a row on one seed give different words.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Random::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix(x);
    const std::uint64_t b = SplitMix(x);
    g_State[0] = static_cast<std::uint32_t>(a);
    g_State[1] = static_cast<std::uint32_t>(a >> 32);
    g_State[2] = static_cast<std::uint32_t>(b);
    g_State[3] = static_cast<std::uint32_t>(b >> 32);
    // An all-zero state maps to itself under the xors and rotations, so the generator would return
    // 0 forever.
    if ((g_State[0] | g_State[1] | g_State[2] | g_State[3]) == 0) g_State[0] = 1;
}

Random::State Random::GetState() { return {{g_State[0], g_State[1], g_State[2], g_State[3]}}; }

void Random::SetState(const State& state) {
    for (int i = 0; i < 4; ++i) g_State[i] = state.words[i];
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(g_State[1] * 5, 7) * 9;
    const std::uint32_t t = g_State[1] << 9;
    g_State[2] ^= g_State[0];
    g_State[3] ^= g_State[1];
    g_State[1] ^= g_State[2];
    g_State[0] ^= g_State[3];
    g_State[2] ^= t;
    g_State[3] = Rotl(g_State[3], 11);
    return result;
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps reaches 1 exactly and every step is a representable float.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting, since a range such as INT_MIN to INT_MAX does not fit in an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Multiply-shift keeps the bias below 2^-32 per value, which nothing in a game can see.
    const std::uint64_t pick = (static_cast<std::uint64_t>(NextU32()) * span) >> 32;
    // For Range(1, 7) the span is 6; a draw of 0x80000000 picks 3 and the result is 4.
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(pick));
}

glm::vec3 Random::OnUnitSphere() {
    const float z = Range(-1.0f, 1.0f);
    const float a = Range(0.0f, 6.2831853f);
    // Slices of equal height on a sphere have equal area, so a uniform z gives uniform points. The
    // max keeps rounding from putting a negative number under the root.
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

glm::vec3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

glm::vec2 Random::InsideUnitCircle() {
    const float a = Range(0.0f, 6.2831853f);
    // Area grows with the square of the radius, so the root keeps points from crowding the centre:
    // a value of 0.25 gives radius 0.5, which encloses a quarter of the disc.
    const float r = std::sqrt(Value());
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

/// The game's one random source: seeded, and the same sequence on every platform (no standard
/// library distributions, whose results differ between implementations).
class Random {
public:
    static void InitState(std::uint64_t seed);
    /// The whole generator state, so content can be laid out with a seed of its own without
    /// disturbing the game's sequence: save, InitState(contentSeed), build, restore.
    struct State {
        std::uint32_t words[4];
    };
    static State GetState();
    static void SetState(const State& state);
    static std::uint32_t NextU32();
    /// Uniform in [0, 1], both ends included.
    static float Value();
    /// Uniform float in [min, max], both ends included.
    static float Range(float min, float max);
    /// Uniform integer in [min, max): the top is excluded; returns min when max <= min.
    static int Range(int min, int max);
    static glm::vec3 InsideUnitSphere();
    static glm::vec3 OnUnitSphere();
    static glm::vec2 InsideUnitCircle();
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>
#include <iterator>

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
    /// A uniform index in [0, count): Range(0, count) for a container's size; 0 when count is 0.
    static std::size_t Index(std::size_t count) { return static_cast<std::size_t>(Range(0, static_cast<int>(count))); }
    /// A uniform element of a non-empty list.
    template <typename List>
    static decltype(auto) Pick(List& list) {
        return list[Index(std::size(list))];
    }
    /// Draws uniform indices in [0, count) until one is not `taken`; the caller makes sure one is
    /// free, or the draw never ends.
    template <typename Taken>
    static std::size_t IndexNot(std::size_t count, Taken taken) {
        std::size_t index;
        do {
            index = Index(count);
        } while (taken(index));
        return index;
    }
    static glm::vec3 InsideUnitSphere();
    static glm::vec3 OnUnitSphere();
    static glm::vec2 InsideUnitCircle();
};

}  // namespace engine

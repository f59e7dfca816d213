#pragma once

#include <cstdint>

namespace engine {

/// Folds `v` into the running hash `h` (a splitmix64 step): for keys built from several fields.
constexpr std::uint64_t HashMix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// Which GL program of a shader a draw uses: the shader's keywords and how the program sums the
/// lights. Programs are cached under it.
struct ProgramKey {
    /// `lights` and `vertexLights` of the generic variant of a shader: it reads from the light
    /// block how many lights to sum, so one program serves every light count. A variant compiled
    /// for a fixed count unrolls its loop and shades faster (the generic one costs the yard's
    /// frame about a tenth more when it draws everything), but each fixed count is a program of
    /// its own, 50 to 150 ms to compile at its first draw on llvmpipe.
    static constexpr int kAnyLights = -1;

    std::uint64_t shader = 0;
    std::uint64_t keywords = 0;
    /// Lights summed per pixel, or per vertex with `perVertex`; kAnyLights: as many as the light
    /// block says.
    int lights = 0;
    /// Lit per vertex: far stand-ins a few pixels across.
    bool perVertex = false;
    /// Dim lights summed per vertex ahead of the `lights` summed per pixel; kAnyLights in the
    /// generic variant.
    int vertexLights = 0;

    bool Generic() const { return lights == kAnyLights; }
    bool operator==(const ProgramKey&) const = default;
};

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& k) const noexcept {
        // Both counts are kAnyLights (-1) or small.
        const auto counts = static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.lights + 1) * 32u +
                                                       static_cast<std::uint32_t>(k.vertexLights + 1));
        return std::hash<std::uint64_t>{}((k.shader * 1000003u ^ k.keywords) * 31u + counts * 2u + (k.perVertex ? 1u : 0u));
    }
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <unordered_set>

namespace engine {

class Texture;

/// The pairings of a GL program with the draw state around it that have been drawn with so far.
///
/// Mesa does not generate a program's machine code when it links it: llvmpipe compiles the vertex
/// stage at the program's first draw, and the fragment stage at its first draw with each new
/// combination of blend mode, depth test and write, target formats and kinds of bound textures
/// (format, filtering, wrapping, power-of-two size), 20 to 150 ms each with the shader cache
/// empty. A pairing recorded here costs nothing to draw again; a new one is a compile.
class DrawVariants {
public:
    struct State {
        /// GL name of the program.
        std::uint32_t program = 0;
        /// BlendMode.
        std::uint8_t blend = 0;
        bool depthTest = false;
        bool depthWrite = false;
        /// What is drawn into: 0 the surface, else a kind of offscreen camera frame or of
        /// temporary target (RenderTargets::TargetKind).
        std::uint32_t target = 0;
        /// The kinds of the textures bound to the program's samplers, in sampler order.
        std::uint64_t textures = 0;
    };

    bool Known(const State& state) const { return m_Known.count(Hash(state)) != 0; }
    /// Notes a draw; true when it was the first with this state (the driver compiled for it).
    bool Record(const State& state);
    /// Draws that were the first of their state since this renderer began.
    std::int64_t FirstDraws() const { return m_FirstDraws; }

    /// Bits of a texture kind: what the rasteriser specialises its code for.
    static constexpr std::uint32_t kSingleChannel = 1u << 0;
    static constexpr std::uint32_t kFiltered = 1u << 1;
    static constexpr std::uint32_t kRepeat = 1u << 2;
    static constexpr std::uint32_t kPowerOfTwoWidth = 1u << 3;
    static constexpr std::uint32_t kPowerOfTwoHeight = 1u << 4;
    static constexpr std::uint32_t kDepth = 1u << 5;
    /// Swizzled to white with the red channel as alpha (coverage textures).
    static constexpr std::uint32_t kCoverage = 1u << 6;
    /// A kind for a texture of these properties; never 0.
    static std::uint32_t TextureKind(int width, int height, std::uint32_t flags);
    /// The kind of `texture` as the renderer uploads it.
    static std::uint32_t TextureKind(const Texture& texture);
    /// The running signature of the textures bound to a program, one sampler at a time.
    static std::uint64_t AddTexture(std::uint64_t signature, std::uint32_t kind) { return signature * 131u + kind; }

private:
    static std::uint64_t Hash(const State& state);

    std::unordered_set<std::uint64_t> m_Known;
    std::int64_t m_FirstDraws = 0;
};

}  // namespace engine

#include "engine/render/DrawVariants.h"

#include "engine/core/HashMix.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return HashMix(h, v); }

}  // namespace

std::uint32_t DrawVariants::TextureKind(int width, int height, std::uint32_t flags) {
    // A bit of its own marks a known texture: 0 stays "not one of ours".
    constexpr std::uint32_t kKnown = 1u << 7;
    std::uint32_t kind = flags & ~(kPowerOfTwoWidth | kPowerOfTwoHeight);
    if (PowerOfTwo(width)) kind |= kPowerOfTwoWidth;
    if (PowerOfTwo(height)) kind |= kPowerOfTwoHeight;
    return kind | kKnown;
}

std::uint32_t DrawVariants::TextureKind(const Texture& texture) {
    // Coverage textures are single-channel and read as white with that channel as alpha.
    const bool coverage = texture.GetFormat() == Texture::Format::Alpha8;
    return TextureKind(texture.Width(), texture.Height(),
                       (coverage ? kSingleChannel | kCoverage : 0u) | (texture.m_Filtered ? kFiltered : 0u) | (texture.m_Repeat ? kRepeat : 0u));
}

std::uint64_t DrawVariants::Hash(const State& s) {
    std::uint64_t h = Mix(0, s.program);
    h = Mix(h, static_cast<std::uint64_t>(s.blend) | static_cast<std::uint64_t>(s.depthTest) << 8 |
                   static_cast<std::uint64_t>(s.depthWrite) << 9 | static_cast<std::uint64_t>(s.target) << 16);
    return Mix(h, s.textures);
}

bool DrawVariants::Record(const State& state) {
    if (!m_Known.insert(Hash(state)).second) return false;
    ++m_FirstDraws;
    return true;
}

}  // namespace engine

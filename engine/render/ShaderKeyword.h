#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

/// Shader keywords ("_EMISSION") as bits of a 64-bit mask; a keyword becomes a #define in the
/// variant compiled for the mask. At most kMaxKeywords distinct names per process.
class ShaderKeyword {
public:
    static constexpr int kMaxKeywords = 64;
    /// The built-in lit shaders add "_EmissionColor" where it is on.
    static constexpr std::string_view kEmission = "_EMISSION";

    /// The bit of `name`, or -1 once every bit is taken (the keyword is then ignored, logged once).
    static int Bit(std::string_view name);
    static const std::string& Name(int bit);
    static int Count();
};

}  // namespace engine

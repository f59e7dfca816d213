#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Process-wide ids for the names of shader properties ("_BaseColor"), so materials and the
/// renderer compare integers, not strings. Ids are small, dense and never reused.
class ShaderProperty {
public:
    /// The names the built-in lit and unlit shaders read, for code that sets them by name.
    static constexpr std::string_view kBaseColorName = "_BaseColor";
    static constexpr std::string_view kEmissionColorName = "_EmissionColor";
    static constexpr std::string_view kMainTexName = "_MainTex";

    static int Id(std::string_view name);
    static const std::string& Name(int id);

    static int BaseColor();
    static int EmissionColor();
    static int MainTex();
};

}  // namespace engine

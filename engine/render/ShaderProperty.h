#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Process-wide ids for the names of shader properties ("_BaseColor"), so materials and the
/// renderer compare integers, not strings. Ids are small, dense and never reused.
class ShaderProperty {
public:
    static int Id(std::string_view name);
    static const std::string& Name(int id);

    static int BaseColor();
    static int EmissionColor();
    static int MainTex();
};

}  // namespace engine

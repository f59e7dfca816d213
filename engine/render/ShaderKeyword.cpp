/*
 * Hands out shader keyword bits in order of first request: a name's index in one process-wide list
 * is its bit, so entries are never removed or reordered.
 */
#include "engine/render/ShaderKeyword.h"

#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace engine {
namespace {

std::vector<std::string>& Names() {
    static auto* names = new std::vector<std::string>();
    return *names;
}

}  // namespace

int ShaderKeyword::Bit(std::string_view name) {
    auto& names = Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    // Tested only after the search, so the 64 names already listed keep resolving when the list is
    // full; a 65th distinct name gets -1.
    if (names.size() >= kMaxKeywords) {
        static bool logged = false;
        if (!logged) Log::Error("Shader keywords: more than {} names; '{}' and later ones are ignored", kMaxKeywords, name);
        logged = true;
        return -1;
    }
    names.emplace_back(name);
    return static_cast<int>(names.size() - 1);
}

const std::string& ShaderKeyword::Name(int bit) {
    static const std::string kUnknown;
    const auto& names = Names();
    return bit >= 0 && static_cast<std::size_t>(bit) < names.size() ? names[static_cast<std::size_t>(bit)] : kUnknown;
}

int ShaderKeyword::Count() { return static_cast<int>(Names().size()); }

}  // namespace engine

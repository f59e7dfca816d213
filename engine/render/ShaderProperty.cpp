/*
 * Interns shader property names: the first request for a name appends it and returns its index,
 * and later requests find the same id. The list and the map must grow together, since an id is a
 * position in the list.
 */
#include "engine/render/ShaderProperty.h"

#include <deque>
#include <functional>
#include <unordered_map>

namespace engine {
namespace {

struct Names {
    // The transparent hash, with std::equal_to<>, lets find take a string_view without building a
    // std::string for each lookup.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::deque<std::string> byId;  // a deque keeps references stable as it grows
    std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
};

Names& Table() {
    static Names* names = new Names();
    return *names;
}

}  // namespace

int ShaderProperty::Id(std::string_view name) {
    Names& t = Table();
    if (const auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    const int id = static_cast<int>(t.byId.size());
    t.byId.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& ShaderProperty::Name(int id) {
    static const std::string kUnknown;
    const Names& t = Table();
    return id >= 0 && static_cast<std::size_t>(id) < t.byId.size() ? t.byId[static_cast<std::size_t>(id)] : kUnknown;
}

// The static does the name lookup once; later calls return the stored id.
int ShaderProperty::BaseColor() {
    static const int id = Id(kBaseColorName);
    return id;
}

int ShaderProperty::EmissionColor() {
    static const int id = Id(kEmissionColorName);
    return id;
}

int ShaderProperty::MainTex() {
    static const int id = Id(kMainTexName);
    return id;
}

}  // namespace engine

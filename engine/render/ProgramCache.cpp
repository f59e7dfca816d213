/*
 * Builds GL programs on demand by composing vertex and fragment source, linking the pair and
 * keeping the result for later requests. Variants are looked up by key, the engine's own programs
 * by their position in a list. A failed build is kept as a null entry, so later requests get null
 * without compiling or logging again until the cache is cleared.
 */
#include "engine/render/ProgramCache.h"

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProgram.h"

namespace engine {

ProgramCache::ProgramCache() = default;

// Defined here, where ShaderProgram is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete.
ProgramCache::~ProgramCache() = default;

// Light uses stay, since they derive from source text and not from GL objects; the build count and
// the error list carry on too.
void ProgramCache::Clear() {
    m_Programs.clear();
    m_BuiltIns.clear();
}

ProgramCache::LightUse ProgramCache::LightUseOf(const Shader& shader) {
    if (auto it = m_LightUse.find(shader.Id()); it != m_LightUse.end()) return it->second;
    const std::string& body = shader.FragmentSource();
    LightUse kind = LightUse::None;
    // A plain text search: "nc_Light" is also the start of "nc_Lighting" and of the array names. A
    // body with only nc_Lighting passes here, matches none of the names below and becomes
    // LightingFunction; one that also reads nc_LightColor becomes LightArrays.
    if (shader.GetGeometry() == Shader::Geometry::Object && body.find("nc_Light") != std::string::npos) {
        const bool arrays = body.find("nc_LightPosition") != std::string::npos || body.find("nc_LightDirection") != std::string::npos ||
                            body.find("nc_LightColor") != std::string::npos || body.find("nc_LightSpot") != std::string::npos ||
                            body.find("nc_LightSum") != std::string::npos || body.find("nc_LightCount") != std::string::npos;
        kind = arrays ? LightUse::LightArrays : LightUse::LightingFunction;
    }
    m_LightUse.emplace(shader.Id(), kind);
    return kind;
}

// Null means either never built or failed to build.
ShaderProgram* ProgramCache::Find(const ProgramKey& key) const {
    const auto it = m_Programs.find(key);
    return it == m_Programs.end() ? nullptr : it->second.get();
}

// The key alone decides a hit; `shader` is read only on a miss, so it must be the one the key was
// made for.
ShaderProgram* ProgramCache::Get(const Shader& shader, const ProgramKey& key) {
    if (auto it = m_Programs.find(key); it != m_Programs.end()) return it->second.get();
    const auto frame = shader.GetGeometry() == Shader::Geometry::Object ? ShaderLibrary::Frame::Object : ShaderLibrary::Frame::FullScreen;
    using Dialect = ShaderLibrary::Dialect;
    using Stage = ShaderLibrary::Stage;
    std::string error;
    auto program = ShaderProgram::Build(
        ShaderLibrary::Compose(Dialect::Desktop330, Stage::Vertex, frame, key.keywords, {}, key.lights, key.perVertex, key.vertexLights),
        ShaderLibrary::Compose(Dialect::Desktop330, Stage::Fragment, frame, key.keywords, shader.FragmentSource(), key.lights,
                               key.perVertex, key.vertexLights),
        error);
    ++m_Built;
    if (!program) {
        Log::Error("Renderer: shader '{}' does not build: {}", shader.Name(), error);
        m_Errors.push_back(shader.Name() + ": " + error);
    }
    ShaderProgram* raw = program.get();
    // Stored even when null, which is what stops a retry every draw. The returned pointer survives
    // rehashing, as the map owns the program through a unique_ptr.
    m_Programs.emplace(key, std::move(program));
    return raw;
}

ShaderProgram* ProgramCache::GetBuiltIn(BuiltIn which) {
    // The first request for any built-in builds all of them.
    if (m_BuiltIns.empty()) {
        using Dialect = ShaderLibrary::Dialect;
        using Stage = ShaderLibrary::Stage;
        using Frame = ShaderLibrary::Frame;
        // In the order of BuiltIn.
        const struct {
            const char* name;
            Frame frame;
            const char* body;
        } kBuiltIns[] = {{"Sky", Frame::Sky, ShaderLibrary::SkyFragment()},
                         {"Stars", Frame::Stars, ShaderLibrary::StarsFragment()},
                         {"Overlay", Frame::Overlay, ShaderLibrary::OverlayFragment()}};
        for (const auto& b : kBuiltIns) {
            std::string error;
            auto program = ShaderProgram::Build(ShaderLibrary::Compose(Dialect::Desktop330, Stage::Vertex, b.frame, 0, {}),
                                                ShaderLibrary::Compose(Dialect::Desktop330, Stage::Fragment, b.frame, 0, b.body), error);
            ++m_Built;
            if (!program) {
                Log::Error("Renderer: built-in shader '{}' does not build: {}", b.name, error);
                m_Errors.push_back(std::string(b.name) + ": " + error);
            }
            // A failed program still takes its slot, or those after it would shift: without Sky's
            // null, Stars (1) would fetch Overlay.
            m_BuiltIns.push_back(std::move(program));
        }
    }
    return m_BuiltIns[static_cast<std::size_t>(which)].get();
}

}  // namespace engine

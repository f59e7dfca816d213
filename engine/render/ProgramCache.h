#pragma once

#include "engine/render/ProgramKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Shader;
class ShaderProgram;

/// The renderer's GL programs: one per shader variant (ProgramKey) and the engine's own sky, stars
/// and overlay programs, each built on first request and kept until Clear(). Needs the renderer's
/// context current; main thread only.
class ProgramCache {
public:
    /// How a shader reads the lights: not at all (no light-count variants), through nc_Lighting
    /// only (may be lit per vertex, has a generic variant), or the light arrays themselves.
    enum class LightUse : std::uint8_t { None, LightingFunction, LightArrays };
    enum class BuiltIn { Sky, Stars, Overlay };

    ProgramCache();
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    /// Deletes every program; the context they were built in must be current.
    void Clear();

    LightUse LightUseOf(const Shader& shader);
    /// The program of `key`, built now if it never was. Null when it does not build (logged once,
    /// listed in Errors()).
    ShaderProgram* Get(const Shader& shader, const ProgramKey& key);
    /// The program of `key` if it was built; never builds.
    ShaderProgram* Find(const ProgramKey& key) const;
    ShaderProgram* GetBuiltIn(BuiltIn which);

    /// Programs linked so far, built-ins included (failed ones too).
    std::int64_t ProgramsBuilt() const { return m_Built; }
    /// Every variant that failed to build, named, with the GL log.
    const std::vector<std::string>& Errors() const { return m_Errors; }

private:
    std::unordered_map<ProgramKey, std::unique_ptr<ShaderProgram>, ProgramKeyHash> m_Programs;
    std::vector<std::unique_ptr<ShaderProgram>> m_BuiltIns;
    std::unordered_map<std::uint64_t, LightUse> m_LightUse;
    std::vector<std::string> m_Errors;
    std::int64_t m_Built = 0;
};

}  // namespace engine

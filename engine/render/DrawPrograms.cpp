/*
 * Picks the shader program for a draw and feeds it the material's textures and values. A key is
 * made from shader, keywords and light counts; Program turns it into a program and fills in the
 * state it would be drawn in, which Record enters among the states already drawn. After the
 * warm-up that record steers the choice, so a program already drawn in the same state is preferred
 * to a new one. TextureSignature and Apply resolve samplers through the same function, so the
 * recorded state matches what is bound.
 */
#include "engine/render/DrawPrograms.h"

#include "engine/core/Log.h"
#include "engine/render/FrameLights.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Gl.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>
#include <bit>

namespace engine {

DrawPrograms::DrawPrograms(const FrameLights& lights, GpuResources& resources, const ShaderGlobals& globals, const RenderTargets& targets,
                           FrameStats& stats)
    : m_Lights(lights), m_Resources(resources), m_Globals(globals), m_Targets(targets), m_Stats(stats) {}

std::uint32_t DrawPrograms::TargetKind() const { return m_Targets.TargetKind(); }

std::uint32_t DrawPrograms::TextureKind(std::uint32_t glTexture) const { return m_Resources.KindOf(glTexture); }

ProgramKey DrawPrograms::KeyFor(const Material& material, std::uint32_t lights, bool perVertex, const Shader* pass) {
    const Shader& shader = pass ? *pass : *material.GetShader();
    const ProgramCache::LightUse use = m_Cache.LightUseOf(shader);
    // Shaders that read no light need no variant per light count.
    const bool lit = use != ProgramCache::LightUse::None;
    // Only shaders using the lighting function have a per-vertex form; for the others the flag is
    // dropped, so both settings share one key.
    const bool vertexLit = perVertex && use == ProgramCache::LightUse::LightingFunction;
    int variant = lit ? ShaderLibrary::LightCountVariant(std::popcount(lights)) : 0;
    int dim = 0;
    if (use == ProgramCache::LightUse::LightingFunction && !vertexLit) {
        // The dim lights open the block (see FrameLights::Upload): summed per vertex, the rest per pixel.
        dim = std::popcount(m_Lights.DimOf(lights));
        // The dim count is kept exact while the bright one goes through LightCountVariant, so
        // their sum can pass kMaxLights. With five lights, two of them dim, the key holds dim 2
        // and the variant for 3 if that fits; otherwise dim 0 and the variant for all 5.
        const int bright = ShaderLibrary::LightCountVariant(std::popcount(lights) - dim);
        if (dim + bright <= ShaderLibrary::kMaxLights) variant = bright;
        else dim = 0;
    }
    return {shader.Id(), material.KeywordMask(), variant, vertexLit, dim};
}

ShaderProgram* DrawPrograms::Program(const Material& material, std::uint32_t lights, bool perVertex, bool generic, int overrideTextureId,
                                     std::uint32_t overrideTexture, DrawVariants::State& state, const Shader* pass) {
    const Shader& shader = pass ? *pass : *material.GetShader();
    const bool hasGeneric = m_Cache.LightUseOf(shader) == ProgramCache::LightUse::LightingFunction;
    // Per-vertex programs have no dim split, so their dim count stays 0 here as in KeyFor; a
    // different value would name another program.
    const ProgramKey genericKey{shader.Id(), material.KeywordMask(), ProgramKey::kAnyLights, perVertex,
                                perVertex ? 0 : ProgramKey::kAnyLights};
    const ProgramKey key = generic && hasGeneric ? genericKey : KeyFor(material, lights, perVertex, &shader);
    state.blend = static_cast<std::uint8_t>(material.GetBlendMode());
    state.depthTest = material.DepthTest();
    state.depthWrite = material.DepthWrite();
    state.target = m_Targets.TargetKind();
    if (m_Prewarmed && !m_WarmingUp && hasGeneric && !key.Generic()) {
        // After the warm-up only what has been drawn in this state: the generic variant stands in
        // for the light counts whose own was not (both have the same samplers).
        ShaderProgram* own = m_Cache.Find(key);
        ShaderProgram* any = m_Cache.Find(genericKey);
        if (own || any) state.textures = TextureSignature(own ? *own : *any, material, overrideTextureId, overrideTexture);
        // The program's own light count is tried first, the generic one second. The state includes
        // the program's name, so it is set anew before each lookup. When neither is known in this
        // state, the code below gets the exact key after all.
        for (ShaderProgram* candidate : {own, any}) {
            if (!candidate) continue;
            state.program = candidate->Name();
            if (!m_Variants.Known(state)) continue;
            if (candidate == any) ++m_Stats.genericStandIns;
            return candidate;
        }
    }
    ShaderProgram* program = m_Cache.Get(shader, key);
    // On null the state's program and textures have not been filled in for this key; the state is
    // complete only with a returned program.
    if (!program) return nullptr;
    state.program = program->Name();
    state.textures = TextureSignature(*program, material, overrideTextureId, overrideTexture);
    return program;
}

void DrawPrograms::Record(const DrawVariants::State& state, const char* what) {
    if (!m_Variants.Record(state)) return;
    ++m_Stats.firstDraws;
    // The insert succeeds once per program name, so a program meeting several new states is logged
    // only the first time, though each state is counted.
    if (m_Prewarmed && !m_WarmingUp && m_LateDrawsLogged.insert(state.program).second)
        Log::Info("Renderer: '{}' first drawn in a new state after the warm-up; the driver compiles for it now", what);
}

// The first source that has a texture wins: the override, the material's property, a texture bound
// globally, a global image, then white. A property without a texture falls through to the globals.
// The binary search relies on the material's properties being sorted by id.
std::uint32_t DrawPrograms::SamplerTexture(const ShaderProgram::Uniform& u, const Material& material, int overrideTextureId,
                                           std::uint32_t overrideTexture) {
    if (u.propertyId == overrideTextureId && overrideTexture) return overrideTexture;
    const auto& properties = material.Properties();
    const auto it = std::lower_bound(properties.begin(), properties.end(), u.propertyId,
                                     [](const Material::Property& p, int id) { return p.id < id; });
    if (it != properties.end() && it->id == u.propertyId && it->texture) return m_Resources.TextureName(*it->texture);
    if (const std::uint32_t bound = m_Globals.BoundTexture(u.propertyId)) return bound;
    if (const Texture* image = m_Globals.Image(u.propertyId)) return m_Resources.TextureName(*image);
    return m_Resources.WhiteTexture();
}

// Folds in the kind of each sampler's texture, not its name, so swapping one texture for another
// of the same kind leaves the state known.
std::uint64_t DrawPrograms::TextureSignature(const ShaderProgram& program, const Material& material, int overrideTextureId,
                                             std::uint32_t overrideTexture) {
    std::uint64_t signature = 0;
    for (const ShaderProgram::Uniform& u : program.Uniforms()) {
        if (u.unit < 0) continue;
        signature = DrawVariants::AddTexture(signature, m_Resources.KindOf(SamplerTexture(u, material, overrideTextureId, overrideTexture)));
    }
    return signature;
}

// glUniform calls act on the program in use, so `program` must be current before this runs; it is
// not bound here.
void DrawPrograms::Apply(const ShaderProgram& program, const Material& material, int overrideTextureId, std::uint32_t overrideTexture) {
    const auto& properties = material.Properties();
    for (const ShaderProgram::Uniform& u : program.Uniforms()) {
        if (u.unit >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            glBindTexture(GL_TEXTURE_2D, SamplerTexture(u, material, overrideTextureId, overrideTexture));
            continue;
        }
        const Material::Property* property = nullptr;
        auto it = std::lower_bound(properties.begin(), properties.end(), u.propertyId,
                                   [](const Material::Property& p, int id) { return p.id < id; });
        if (it != properties.end() && it->id == u.propertyId) property = &*it;
        // Uniform values persist in a program between draws, so one found nowhere is set to zero
        // rather than keeping the previous material's value. The two colours come from the
        // material's own accessors, ahead of a property or global of the same id.
        glm::vec4 value(0.0f);
        if (u.propertyId == ShaderProperty::BaseColor()) value = material.BaseColor();
        else if (u.propertyId == ShaderProperty::EmissionColor()) value = material.EmissionColor();
        else if (property) value = property->value;
        else if (const glm::vec4* global = m_Globals.Vector(u.propertyId)) value = *global;
        // Every value is held as a vec4 and cut to the uniform's type, an int taking x truncated.
        // Other types, such as matrices, are left as they are.
        switch (u.type) {
            case GL_FLOAT: glUniform1f(u.location, value.x); break;
            case GL_FLOAT_VEC2: glUniform2f(u.location, value.x, value.y); break;
            case GL_FLOAT_VEC3: glUniform3f(u.location, value.x, value.y, value.z); break;
            case GL_FLOAT_VEC4: glUniform4f(u.location, value.x, value.y, value.z, value.w); break;
            case GL_INT: glUniform1i(u.location, static_cast<GLint>(value.x)); break;
            default: break;
        }
    }
    // Back to unit 0, so a later bind that selects no unit does not replace the texture of the
    // last sampler's unit.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine

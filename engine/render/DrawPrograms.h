#pragma once

#include "engine/render/DrawVariants.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/ProgramKey.h"
#include "engine/render/ShaderProgram.h"

#include <cstdint>
#include <unordered_set>

namespace engine {

class FrameLights;
class GpuResources;
class Material;
class RenderTargets;
class ShaderGlobals;
struct FrameStats;

/// The GL program each draw uses and what it binds: picks a material's variant for the lights it
/// is shaded with, binds the material's uniforms and textures (its own, else the globals the
/// passes set), and notes the draw state of every draw (DrawVariants). Once the renderer has
/// warmed up, a variant never drawn in a state gives way to its shader's generic one if that was,
/// so lights coming and going compile nothing. Owns the program cache.
class DrawPrograms {
public:
    DrawPrograms(const FrameLights& lights, GpuResources& resources, const ShaderGlobals& globals, const RenderTargets& targets,
                 FrameStats& stats);

    ProgramCache& Cache() { return m_Cache; }
    const ProgramCache& Cache() const { return m_Cache; }
    const DrawVariants& Variants() const { return m_Variants; }

    /// While the warm-up draws: its draws are what later draws are measured against.
    void SetWarmingUp(bool warmingUp) { m_WarmingUp = warmingUp; }
    void SetPrewarmed() { m_Prewarmed = true; }
    bool Prewarmed() const { return m_Prewarmed; }

    /// The variant of `material` for `lights` (bits over the frame's lights), lit per vertex or
    /// not: the light count it compiles in and how many dim lights it sums per vertex. `pass`: one
    /// of the material shader's passes instead of pass 0.
    ProgramKey KeyFor(const Material& material, std::uint32_t lights, bool perVertex, const Shader* pass = nullptr);
    /// The program to draw `material` with and, in `state`, the state it is drawn in. `generic`
    /// asks for the generic light variant. A sampler named `overrideTextureId` reads
    /// `overrideTexture` instead (a blit's source); `pass` as for KeyFor. Null when the variant does
    /// not build.
    ShaderProgram* Program(const Material& material, std::uint32_t lights, bool perVertex, bool generic, int overrideTextureId,
                           std::uint32_t overrideTexture, DrawVariants::State& state, const Shader* pass = nullptr);
    /// Sets `program`'s uniforms and binds its textures for `material`; the program must be in use.
    void Apply(const ShaderProgram& program, const Material& material, int overrideTextureId, std::uint32_t overrideTexture);
    /// Notes a draw in `state` (named `what` in the log); counts it when it was the first.
    void Record(const DrawVariants::State& state, const char* what);
    /// What is drawn into now (DrawVariants::State::target).
    std::uint32_t TargetKind() const;
    /// The kind of a GL texture for DrawVariants (0: not one of ours).
    std::uint32_t TextureKind(std::uint32_t glTexture) const;

private:
    std::uint32_t SamplerTexture(const ShaderProgram::Uniform& uniform, const Material& material, int overrideTextureId,
                                 std::uint32_t overrideTexture);
    std::uint64_t TextureSignature(const ShaderProgram& program, const Material& material, int overrideTextureId,
                                   std::uint32_t overrideTexture);

    const FrameLights& m_Lights;
    GpuResources& m_Resources;
    const ShaderGlobals& m_Globals;
    const RenderTargets& m_Targets;
    FrameStats& m_Stats;
    ProgramCache m_Cache;
    DrawVariants m_Variants;
    bool m_WarmingUp = false;
    bool m_Prewarmed = false;
    /// Programs already reported as drawn in a new state after the warm-up.
    std::unordered_set<std::uint32_t> m_LateDrawsLogged;
};

}  // namespace engine

#pragma once

#include "engine/render/DrawBatch.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

class DrawPrograms;
class FrameLights;
class GlStateCache;
class GpuResources;
class InstanceBuffers;
class Material;
class MergedGeometry;
struct FrameStats;

/// Issues the GL draws of batches (instanced or merged) and of full-screen triangles: program,
/// light set, render state, material, vertex array, draw; counted in the frame's statistics.
class BatchDrawer {
public:
    BatchDrawer(GlStateCache& state, DrawPrograms& programs, FrameLights& lights, GpuResources& resources, const InstanceBuffers& instances,
                const MergedGeometry& merged, FrameStats& stats);
    ~BatchDrawer();
    BatchDrawer(const BatchDrawer&) = delete;
    BatchDrawer& operator=(const BatchDrawer&) = delete;

    /// Draws `batches`, whose records are in `instanceBuffer`, with `override` instead of their
    /// materials when given (a pass's draws, not counted as the camera's batches). After the
    /// counts of draws in `flushAfter`, what is drawn so far goes to the rasteriser.
    void Draw(std::span<const DrawBatch> batches, std::uint32_t instanceBuffer, const Material* override,
              std::span<const std::size_t> flushAfter = {});
    /// One triangle over the current target with `material` (a FullScreen shader); a sampler named
    /// `overrideTextureId` reads `overrideTexture`; drawn with the shader's `pass`.
    void DrawFullScreen(const Material& material, int overrideTextureId, std::uint32_t overrideTexture, int pass = 0);

private:
    GlStateCache& m_State;
    DrawPrograms& m_Programs;
    FrameLights& m_Lights;
    GpuResources& m_Resources;
    const InstanceBuffers& m_Instances;
    const MergedGeometry& m_Merged;
    FrameStats& m_Stats;
    std::uint32_t m_EmptyVertexArray = 0;
};

}  // namespace engine

#pragma once

#include "engine/render/WarmupSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

/// The renderer's heuristics for the device it draws with. A software rasteriser (Mesa's
/// llvmpipe: vertex work and every draw's set-up on the calling thread, pixels on a few worker
/// threads) and a real GPU want different trade-offs; ForDevice picks the defaults from the GL
/// renderer string and Renderer::SetTuning replaces them. The figures quoted are llvmpipe's at two
/// rasteriser threads (see bench/engine/render and bench/scenes).
struct RendererTuning {
    /// Mesh vertices up to which the instances of a batch are transformed on this thread into one
    /// buffer and drawn in one draw with the other small meshes of the same material and lights
    /// (0: never). Llvmpipe runs its whole vertex pipeline once per instance: 1,500 box parts cost
    /// it 3 ms of this thread instanced and 1 ms merged, and the yard's tiles, props and far
    /// stand-ins (4 to 70 vertices) came to three hundred draws of 15-20 us each.
    std::uint32_t mergedMeshVertices = 128;
    /// Share of the image (bounds radius over distance, squared) from which an item counts as a
    /// surface: surfaces merge only with surfaces, so the ground's tiles stay light draws handed
    /// to the rasteriser first (see flushLightBatchesEarly) instead of riding with the crowd.
    float mergedSurfaceCoverage = 0.001f;
    /// Instances a merged draw takes at most, so one buffer never holds a whole scene's vertices
    /// for a few pixels' worth of change.
    std::uint32_t mergedDrawInstances = 4096;
    /// Triangles of a batch (all instances) above which its vertex work is worth overlapping with
    /// the shading of the lighter batches drawn before it.
    std::size_t heavyBatchTriangles = 256;
    /// Hand the light batches (ground, walls) to the rasteriser threads as soon as they are
    /// submitted, while this thread still sets up the heavy ones: llvmpipe rasterises only what
    /// was flushed. A GPU does not wait for a flush.
    bool flushLightBatchesEarly = true;
    /// Of many light batches, this many are flushed on their own first (the biggest surfaces,
    /// most of the ground's pixels): waiting for all of them left the rasteriser threads idle for
    /// the first third of the frame. Used when there are more than twice as many; more flushes cost
    /// more than they overlap.
    std::size_t earlyFlushBatches = 24;
    /// Lights no brighter than this (colour times intensity, brightest channel: the faint moon,
    /// the explosion light at rest) are summed per vertex even for objects shaded per pixel. Across
    /// one triangle their change is a level or two of a pixel; summed per pixel over the whole
    /// ground they cost a fifth of the frame at two rasteriser threads. Negative: none.
    float vertexLightLevel = 0.35f;
    /// Dim lights summed per vertex at most; more are shaded per pixel with the bright ones.
    int maxVertexLights = 4;
    /// Far stand-ins (a mesh's low-detail chain) are lit per vertex where their shader allows: a
    /// few pixels across, they look the same and cost their vertices instead of their pixels.
    bool lightStandInsPerVertex = true;
    /// Lights that shade one camera's frame at most (directional first, then the brightest at
    /// the camera); at most ShaderLibrary::kMaxLights, what the light block holds.
    int maxFrameLights = 16;
    /// Frames a temporary render texture no effect asks for any more is kept for reuse.
    std::uint64_t temporaryIdleFrames = 120;
    /// How much of the variant space the load-time warm-up compiles (see WarmupSettings).
    WarmupSettings warmup;

    /// Defaults for a software rasteriser (llvmpipe and its kind): the values above.
    static RendererTuning SoftwareRasteriser();
    /// Defaults for a real GPU: no merging on this thread, no early flushes, every light and
    /// every stand-in shaded per pixel.
    static RendererTuning Gpu();
    /// True when `glRenderer` (GL_RENDERER) names a rasteriser that runs on the CPU.
    static bool IsSoftwareRasteriser(std::string_view glRenderer);
    /// The defaults for the device `glRenderer` names.
    static RendererTuning ForDevice(std::string_view glRenderer);
};

}  // namespace engine

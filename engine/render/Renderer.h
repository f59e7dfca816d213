#pragma once

#include "engine/render/BatchDrawer.h"
#include "engine/render/CameraDrawList.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/CommandExecutor.h"
#include "engine/render/DrawBatcher.h"
#include "engine/render/DrawItem.h"
#include "engine/render/DrawPrograms.h"
#include "engine/render/DrawVariants.h"
#include "engine/render/FrameLights.h"
#include "engine/render/FrameReadback.h"
#include "engine/render/FrameStats.h"
#include "engine/render/FrameUniforms.h"
#include "engine/render/GlStateCache.h"
#include "engine/render/GpuGarbage.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ImageProbe.h"
#include "engine/render/InstanceBuffers.h"
#include "engine/render/LightReach.h"
#include "engine/render/MergedGeometry.h"
#include "engine/render/OverlayRenderer.h"
#include "engine/render/ProgramCache.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderResolution.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/RendererTuning.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SkyRenderer.h"
#include "engine/render/WarmupSettings.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Camera;
class GlSurface;
class OverlayList;
class ProgramWarmup;
class RendererData;

/// The OpenGL side of a frame: culls and draws every camera's objects with automatic instancing
/// (and merging of small meshes), runs the pipeline's passes at their events, stretches the 3D
/// frame onto the surface when it has fewer pixels (RenderResolution) or several samples, then
/// draws the overlays at the surface's own resolution. The frame's order lives here; the work is its parts': lights (FrameLights), what a
/// camera sees (CameraDrawList), draws (DrawBatcher, BatchDrawer, DrawPrograms), targets and
/// passes (RenderTargets, CommandExecutor), sky, overlays, GPU copies of meshes and textures
/// (GpuResources) and read-back. Owns every GL object it creates and deletes them all when
/// destroyed, while its surface's context is still current. Main thread only.
class Renderer {
public:
    /// Tuned for the device the surface's context draws with (RendererTuning::ForDevice).
    explicit Renderer(GlSurface& surface);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws the cameras (in depth order) into the camera frame, stretches it onto the surface if
    /// it is not the surface, then draws `overlays` (in order) into the surface's framebuffer;
    /// does not present. `settings` may be null (defaults).
    void RenderFrame(const RendererData& pipeline, const RenderSettings* settings, std::span<const OverlayList* const> overlays);
    /// Draws, into a corner of the target that is cleared afterwards, every program variant in
    /// every draw state the next frames can need, and waits until the GPU is done: what the
    /// cameras see now (the frame as RenderFrame would draw it, passes and overlays included), and
    /// each of `warmup`'s materials in the generic light variant of its shader (per pixel, and per
    /// vertex where it is drawn on far stand-ins), which serves any set of lights that appears
    /// later. From then on a draw whose own variant was never drawn in its state uses the generic
    /// one when that was, so lights and effects coming and going compile nothing (Mesa builds a
    /// program's code at its first draw in each state: 50 to 150 ms on llvmpipe without a cache).
    void Prewarm(const ProgramWarmup& warmup, const RendererData& pipeline, const RenderSettings* settings,
                 std::span<const OverlayList* const> overlays);
    bool Prewarmed() const { return m_Programs.Prewarmed(); }
    /// How long the last Prewarm took, until the GPU was done.
    double WarmupMilliseconds() const { return m_WarmupMilliseconds; }
    /// GL programs linked since this renderer began (built-ins included).
    std::int64_t ProgramsBuilt() const { return m_Programs.Cache().ProgramsBuilt(); }
    /// Draws that were the first of their program and state since this renderer began: each one
    /// made the driver compile (see DrawVariants).
    std::int64_t FirstDraws() const { return m_Programs.Variants().FirstDraws(); }

    /// The heuristics in force; set before the frames they should shape (a new warm-up follows a
    /// change of what it compiles).
    const RendererTuning& Tuning() const { return m_Tuning; }
    void SetTuning(const RendererTuning& tuning) { m_Tuning = tuning; }
    /// How many pixels the cameras draw with; from the next frame on.
    const RenderResolution& Resolution() const { return m_Resolution; }
    void SetResolution(const RenderResolution& resolution);
    /// Samples per pixel of the camera frame (1: none); from the next frame on, within 1 and
    /// MaxSamples().
    int Samples() const { return m_Samples; }
    void SetSamples(int samples);
    /// What the context supports (GL_MAX_SAMPLES).
    int MaxSamples() const { return m_MaxSamples; }
    /// Pixels of the 3D frame the next frame draws, for the surface as it is now.
    glm::ivec2 SceneSize() const { return m_Resolution.SizeFor(TargetSize()); }
    /// True once warmed up when the next frame's cameras would draw into another kind of target
    /// than the warm-up drew into (the resolution, the samples or the window changed since): its
    /// draws would compile, so the render system warms up again first.
    bool WarmupOutdated() const;
    /// The GL renderer string of the surface's context.
    const std::string& Device() const { return m_Device; }

    const FrameStats& Stats() const { return m_Stats; }
    /// The GPU copies of meshes and textures.
    const GpuResources& Resources() const { return m_Resources; }
    /// Reads what has been drawn so far: RGBA8, rows top first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const { return m_Readback.ReadSurface(rgba, size); }
    /// Pixels of the surface: the final picture, the overlays' and read-backs' size.
    glm::ivec2 TargetSize() const { return m_Targets.SurfaceSize(); }
    /// Draws the scene once more as `camera` sees it and reads the picture back into `rgba` (RGBA8,
    /// rows top first), `pictureSize` its pixels: `size`, or less, keeping its shape, where the
    /// camera frame is smaller. For a still taken between frames: the pipeline's active features
    /// draw their passes as in a frame, but no begin-camera callbacks run and nothing else of the
    /// frame changes (its statistics stay the last frame's). The camera need not be enabled: a
    /// hidden camera posed for the picture. It draws into the corner of the camera frame, which
    /// the next frame draws over, so the programs the frames use (and have warmed up) draw it and
    /// the driver compiles nothing new. False when nothing could be drawn or read.
    bool RenderStill(Camera& camera, glm::ivec2 size, const RendererData& pipeline, const RenderSettings* settings,
                     std::vector<std::uint8_t>& rgba, glm::ivec2& pictureSize);
    /// How long the last RenderStill took to draw and read its pixels, once the GPU had finished
    /// the frame before (which the read-back has to wait for; logged apart).
    double StillMilliseconds() const { return m_StillMilliseconds; }

    /// Copies the finished frame aside on the GPU (no wait), for ReadRetainedFrame after the
    /// window has presented and its back buffer is gone.
    void RetainFrame() { m_Readback.RetainFrame(); }
    bool ReadRetainedFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const { return m_Readback.ReadRetained(rgba, size); }
    /// Every shader variant compiled so far that failed (named, with the GL log), for tests.
    const std::vector<std::string>& ShaderErrors() const { return m_Programs.Cache().Errors(); }

private:
    /// False when the camera drew nothing (not active).
    bool RenderCamera(Camera& camera, const RendererData& pipeline, const RenderSettings& settings);
    void ClearCameraTarget(const Camera& camera, const glm::ivec4& viewport);

    GlSurface& m_Surface;
    std::string m_Device;
    RendererTuning m_Tuning;
    FrameStats m_Stats;
    std::uint64_t m_Frame = 0;
    /// Set while Prewarm draws.
    const ProgramWarmup* m_Warmup = nullptr;
    double m_WarmupMilliseconds = 0.0;
    /// Pixels of the still being drawn (RenderStill), in the corner of the camera frame; 0 in a frame.
    glm::ivec2 m_StillSize{0};
    double m_StillMilliseconds = 0.0;
    RenderResolution m_Resolution;
    int m_Samples = 1;
    int m_MaxSamples = 1;
    /// DrawVariants::State::target of the camera frame the last warm-up drew into.
    std::uint32_t m_WarmedCameraKind = 0;

    // In the order they are made; each deletes its GL objects when it goes.
    GlStateCache m_State;
    InstanceBuffers m_InstanceBuffers;
    GpuResources m_Resources;
    ShaderGlobals m_Globals;
    RenderTargets m_Targets;
    FrameLights m_Lights;
    FrameUniforms m_Uniforms;
    DrawPrograms m_Programs;
    MergedGeometry m_Merged;
    CameraDrawList m_DrawList;
    DrawBatcher m_Batcher;
    BatchDrawer m_Drawer;
    CommandExecutor m_Executor;
    SkyRenderer m_Sky;
    OverlayRenderer m_Overlay;
    FrameReadback m_Readback;
    ImageProbe m_Probe;
    RenderPassQueue m_Passes;
    /// What begin-camera-rendering callbacks enqueued on the camera being drawn.
    std::vector<RenderPass*> m_CameraPasses;
    std::vector<Camera*> m_Cameras;
};

}  // namespace engine

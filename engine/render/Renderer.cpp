/*
 * Runs real frames, warm-ups and stills through one camera path, told apart by two members:
 * `m_Warmup`, set only while Prewarm draws, and `m_StillSize`, non-zero only while RenderStill
 * draws. RenderFrame picks the camera target, then RenderCamera takes each camera in depth order
 * through gathering lights, building batches, uploading, clearing and drawing, with the passes run
 * between the draws. Prewarm is RenderFrame with the flag set, so it goes through the same code as
 * the frames that follow. RenderStill calls RenderCamera directly and reuses the camera target the
 * last BeginFrame chose.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/Gl.h"
#include "engine/render/GlSurface.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ProgramWarmup.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererData.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

/// Pixels along each side of the corner the warm-up draws into: the driver compiles the same code
/// for a corner as for the whole frame, and rasterises a few pixels instead of a frame.
constexpr int kWarmupCorner = 8;

// Milliseconds on a clock that never goes back. Only the difference between two calls means
// anything.
double NowMilliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::string DeviceName() {
    // glGetString returns null on failure, and building a std::string from null is undefined, so
    // an unnamed device becomes an empty string.
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

// Needs the surface's context current, since the first initialisers already call GL. Members are
// made in the order the class declares them, not the order of this list: `m_Device` must stay
// declared before `m_Tuning`, and `m_InstanceBuffers` before `m_Resources`, because each is read
// to make the next.
Renderer::Renderer(GlSurface& surface)
    : m_Surface(surface),
      m_Device(DeviceName()),
      m_Tuning(RendererTuning::ForDevice(m_Device)),
      m_Resources(m_InstanceBuffers.BaseInstance() ? m_InstanceBuffers.Camera() : 0u),
      m_Targets(surface, m_Resources, m_Globals),
      m_Programs(m_Lights, m_Resources, m_Globals, m_Targets, m_Stats),
      m_Merged(m_Resources),
      m_Batcher(m_Merged),
      m_Drawer(m_State, m_Programs, m_Lights, m_Resources, m_InstanceBuffers, m_Merged, m_Stats),
      m_Executor(m_Targets, m_Globals, m_State, m_Batcher, m_Drawer, m_InstanceBuffers, m_Uniforms, m_Stats),
      m_Sky(m_State, m_Programs, m_Stats),
      m_Overlay(m_State, m_Programs, m_Resources, m_Stats),
      m_Readback(m_Targets) {
    Log::Info("Renderer: {} ({})", m_Device.empty() ? "unknown device" : m_Device,
              RendererTuning::IsSoftwareRasteriser(m_Device) ? "tuned for a software rasteriser" : "tuned for a GPU");
    // Meshes wind clockwise seen from outside; the view is left-handed.
    glFrontFace(GL_CW);
    // Desktop GL needs this for gl_PointSize; GLES always honours it.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Starts at 1 so that a query that writes nothing still leaves a usable limit.
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    m_MaxSamples = std::max(1, static_cast<int>(maxSamples));
    // An enum the context does not know, such as the point size switch on GLES, leaves an error
    // behind. Emptying the queue here keeps it from being blamed on a later call.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// Members go in reverse order of declaration, so the parts that hold references, such as
// `m_Executor`, are gone before the targets and state they refer to.
Renderer::~Renderer() = default;

void Renderer::SetResolution(const RenderResolution& resolution) {
    m_Resolution = resolution;
    m_Resolution.scale = RenderResolution::ClampScale(resolution.scale);
    m_Resolution.maxRows = std::max(resolution.maxRows, 0);
}

// With `m_MaxSamples` of 4, a request for 8 gives 4, and 0 gives 1.
void Renderer::SetSamples(int samples) { m_Samples = std::clamp(samples, 1, m_MaxSamples); }

bool Renderer::WarmupOutdated() const {
    if (!Prewarmed()) return false;
    // Must match the choice BeginFrame makes: the surface is drawn into directly only at its own
    // size and with one sample.
    const bool offscreen = m_Samples > 1 || SceneSize() != TargetSize();
    return RenderTargets::CameraTargetKind(offscreen, m_Samples) != m_WarmedCameraKind;
}

void Renderer::RenderFrame(const RendererData& pipeline, const RenderSettings* settings, std::span<const OverlayList* const> overlays) {
    const double start = NowMilliseconds();
    ++m_Frame;
    m_Stats = {};
    m_State.Reset();
    glUseProgram(0);
    m_Resources.CollectGarbage();
    static const RenderSettings kDefaults;
    const RenderSettings& environment = settings ? *settings : kDefaults;

    const glm::ivec2 size = TargetSize();
    // Comes before any camera, because RenderCamera sizes its viewport from the camera frame set
    // here.
    m_Targets.BeginFrame(m_Resolution.SizeFor(size), m_Samples);
    m_Targets.BindSurface();
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);

    m_Cameras.assign(Camera::All().begin(), Camera::All().end());
    // A stable sort keeps cameras of equal depth in the order Camera::All lists them, so the one
    // drawn on top does not change from frame to frame.
    std::stable_sort(m_Cameras.begin(), m_Cameras.end(), [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    if (m_Cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        // glClear leaves depth untouched while depth writes are masked off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool drewCamera = false;
    for (Camera* camera : m_Cameras) {
        // `|=` does not short-circuit, so later cameras are still drawn once one has returned
        // true.
        drewCamera |= RenderCamera(*camera, pipeline, environment);
        ++m_Stats.cameras;
    }
    if (!m_Warmup) m_Probe.Collect(m_Frame, m_Tuning.temporaryIdleFrames);
    // The 3D frame fills the window before the UI goes on at the window's own resolution.
    if (drewCamera) m_Targets.PresentCameraFrame();

    // Bound again because the cameras and their passes may have left another framebuffer current.
    m_Targets.BindSurface();
    if (m_Warmup) glViewport(0, 0, kWarmupCorner, kWarmupCorner);
    else glViewport(0, 0, size.x, size.y);
    for (const OverlayList* list : overlays)
        if (list) m_Overlay.Draw(*list, size);
    if (m_Warmup) m_Overlay.Draw(m_Warmup->UiTextures(), size);
    glBindVertexArray(0);
    // Submits the work without waiting for it, so the time below is what the CPU spent, not when
    // the GPU was done.
    glFlush();
    m_Stats.cpuMilliseconds = NowMilliseconds() - start;
}

bool Renderer::RenderCamera(Camera& camera, const RendererData& pipeline, const RenderSettings& settings) {
    // The warm-up and a still are no frames of the game's: the callbacks run for real frames only.
    if (!m_Warmup && m_StillSize.x <= 0) RenderEvents::InvokeBeginCameraRendering(camera);
    // Passes injected by the callbacks are this frame's only, drawn or not.
    m_CameraPasses.clear();
    // Taken before the active check, so passes enqueued on a camera that is then skipped do not
    // pile up for a later frame.
    camera.TakeEnqueuedPasses(m_CameraPasses);
    const bool still = m_StillSize.x > 0;
    if (!camera.IsActiveAndEnabled() && !still) return false;
    if (!m_Warmup && !still) m_Probe.Deliver(camera, m_Frame);

    const glm::vec4 rect = glm::clamp(camera.Rect(), 0.0f, 1.0f);
    // Turns the camera's 0 to 1 rectangle into pixels of `target`: (0.5, 0, 0.5, 1) of 1280x720
    // gives x 640, y 0, 640 wide, 720 high. Width and height are at least 1, so an empty rectangle
    // never yields a zero size.
    auto rectOf = [&rect](glm::ivec2 target) {
        return glm::ivec4(static_cast<int>(rect.x * static_cast<float>(target.x)), static_cast<int>(rect.y * static_cast<float>(target.y)),
                          std::max(1, static_cast<int>(rect.z * static_cast<float>(target.x))),
                          std::max(1, static_cast<int>(rect.w * static_cast<float>(target.y))));
    };
    glm::ivec4 viewport = rectOf(m_Targets.CameraFrameSize());
    // Pointer rays and screen points stay in window pixels whatever the 3D frame has.
    glm::ivec4 shown = rectOf(TargetSize());
    // A still is its own picture: the camera's whole image, in the frame's corner.
    if (still) viewport = shown = glm::ivec4(0, 0, m_StillSize.x, m_StillSize.y);
    camera.SetPixelSize({shown.z, shown.w});
    // The warm-up culls, picks stand-ins and sizes targets for the camera's real viewport, and
    // draws into a corner of it.
    m_Targets.SetCameraViewport(m_Warmup ? glm::ivec4(0, 0, kWarmupCorner, kWarmupCorner) : viewport);

    CameraFrame frame;
    frame.camera = &camera;
    frame.size = {viewport.z, viewport.w};
    frame.view = camera.ViewMatrix();
    frame.projection = camera.ProjectionMatrix();
    frame.gpu = true;
    const glm::vec3 cameraPosition = camera.GetTransform().Position();

    m_Lights.Gather(cameraPosition, m_Tuning);
    m_Uniforms.Upload(frame, camera, settings);
    // Keeps the largest count of any camera this frame, not the sum: cameras with 3 and 5 lights
    // give 5.
    m_Stats.lights = std::max(m_Stats.lights, static_cast<int>(m_Lights.Count()));
    const std::uint32_t allLights = m_Lights.All();

    m_DrawList.Build(frame, cameraPosition, camera.CullingMask(), m_Lights, m_Tuning);
    m_Batcher.BuildCamera(m_DrawList, frame, cameraPosition, allLights, m_Tuning);
    // Added after the camera's own batches and before the upload, so the warm-up's instances go up
    // in the same buffer.
    if (m_Warmup) m_Batcher.AddWarmup(camera, *m_Warmup, m_Programs, m_Tuning, allLights);
    m_InstanceBuffers.Upload(m_InstanceBuffers.Camera(), m_Batcher.Instances());
    if (!m_Merged.Empty()) m_Merged.Upload();
    m_Lights.Upload(m_Batcher.Opaque());

    m_Passes.Clear();
    if (m_Warmup) pipeline.AddWarmupPasses(m_Passes, frame);
    else pipeline.AddRenderPasses(m_Passes, frame);
    // Enqueued after the pipeline's own passes, into a queue that was emptied for this camera.
    for (RenderPass* pass : m_CameraPasses) m_Passes.Enqueue(*pass);

    m_Targets.BindCamera();
    ClearCameraTarget(camera, viewport);

    m_Drawer.Draw(m_Batcher.Opaque(), m_InstanceBuffers.Camera(), nullptr, m_Batcher.OpaqueFlushes());
    m_Executor.RunPasses(m_Passes, RenderPassEvent::AfterOpaque, frame, m_DrawList, allLights, m_Frame);
    if (camera.ClearFlags() == CameraClear::Skybox) m_Sky.Draw(settings, m_Targets.CameraViewport().w);
    m_Executor.RunPasses(m_Passes, RenderPassEvent::BeforeTransparent, frame, m_DrawList, allLights, m_Frame);
    m_Drawer.Draw(m_Batcher.Transparent(), m_InstanceBuffers.Camera(), nullptr);
    m_Executor.RunPasses(m_Passes, RenderPassEvent::AfterTransparent, frame, m_DrawList, allLights, m_Frame);
    // `still` is tested first, so a still leaves a pending request for a real frame to take. The
    // capture comes before EndCamera, while this camera's image is the one in the target.
    if (!still && camera.TakeImageProbeRequest() && !m_Warmup) m_Probe.Capture(camera, m_Targets, m_Frame);
    m_Targets.EndCamera(m_Frame, m_Tuning.temporaryIdleFrames);
    return true;
}

bool Renderer::RenderStill(Camera& camera, glm::ivec2 size, const RendererData& pipeline, const RenderSettings* settings,
                           std::vector<std::uint8_t>& rgba, glm::ivec2& pictureSize) {
    pictureSize = glm::ivec2(0);
    if (size.x <= 0 || size.y <= 0 || m_Warmup) return false;
    const double start = NowMilliseconds();
    const glm::ivec2 frameSize = m_Targets.CameraFrameSize();
    // The largest scale up to 1 at which the picture fits the camera frame: 1600x800 in a frame of
    // 800x600 gives min(1, 0.5, 0.75) = 0.5, so 800x400. It never enlarges, and a very thin
    // picture keeps at least one pixel a side.
    const float fit = std::min({1.0f, static_cast<float>(frameSize.x) / static_cast<float>(size.x),
                                static_cast<float>(frameSize.y) / static_cast<float>(size.y)});
    const glm::ivec2 picture = glm::max(glm::ivec2(glm::vec2(size) * fit), glm::ivec2(1));
    // RenderCamera counts into `m_Stats`, so the last frame's figures are put aside here and
    // restored below.
    const FrameStats frameStats = m_Stats;
    const std::int64_t firstDraws = FirstDraws();
    // The read-back waits for the GPU anyway: first for the frame before, apart, so the still's
    // own cost is what is measured.
    glFinish();
    const double drawStart = NowMilliseconds();
    m_State.Reset();
    glUseProgram(0);
    glDisable(GL_SCISSOR_TEST);
    static const RenderSettings kDefaults;
    // Switches RenderCamera to drawing a still. It must be back at zero before the next frame,
    // which would otherwise draw its cameras at this size and skip their callbacks.
    m_StillSize = picture;
    const bool drawn = RenderCamera(camera, pipeline, settings ? *settings : kDefaults);
    m_StillSize = glm::ivec2(0);
    const bool read = drawn && m_Readback.ReadCameraCorner(picture, rgba, pictureSize);
    m_Targets.BindSurface();
    m_Stats = frameStats;
    m_StillMilliseconds = NowMilliseconds() - drawStart;
    Log::Info("Renderer: a still of {}x{} in {:.1f} ms ({} first draws), after {:.1f} ms waiting for the frame before", picture.x,
              picture.y, m_StillMilliseconds, FirstDraws() - firstDraws, drawStart - start);
    return read;
}

void Renderer::ClearCameraTarget(const Camera& camera, const glm::ivec4& viewport) {
    // glClear ignores the viewport but obeys the scissor, so this is what keeps one camera's clear
    // off the rectangles of the others.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
    GLbitfield clear = 0;
    switch (camera.ClearFlags()) {
        case CameraClear::Skybox:
            // The sky dome covers every pixel the scene leaves, so colour needs no clear.
            clear = GL_DEPTH_BUFFER_BIT;
            break;
        case CameraClear::SolidColor: {
            const glm::vec4 c = camera.BackgroundColor();
            glClearColor(c.r, c.g, c.b, c.a);
            clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            break;
        }
        case CameraClear::DepthOnly: clear = GL_DEPTH_BUFFER_BIT; break;
        case CameraClear::Nothing: break;
    }
    if (clear) {
        // Depth writes must be on for the depth clear to take effect. Setting them through the
        // cache keeps its record in step with GL.
        m_State.SetDepth(true, true);
        glClear(clear);
    }
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::Prewarm(const ProgramWarmup& warmup, const RendererData& pipeline, const RenderSettings* settings,
                       std::span<const OverlayList* const> overlays) {
    const double start = NowMilliseconds();
    const std::int64_t built = ProgramsBuilt();
    const std::int64_t drawn = FirstDraws();
    // The warm-up flags are set only around this one RenderFrame call; left on, later frames would
    // draw into the corner.
    m_Warmup = &warmup;
    m_Programs.SetWarmingUp(true);
    RenderFrame(pipeline, settings, overlays);
    m_Programs.SetWarmingUp(false);
    m_Warmup = nullptr;
    // Read after the frame, since BeginFrame decides the kind there. WarmupOutdated compares later
    // settings with it.
    m_WarmedCameraKind = m_Targets.CameraKind();
    // Cameras that keep the last image (clearing depth only, or nothing) would show the corner.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWarmupCorner, kWarmupCorner);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_State.SetDepth(true, true);
    for (const std::uint32_t framebuffer : {m_Targets.CameraFramebuffer(), m_Targets.SurfaceFramebuffer()}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    m_Targets.BindSurface();
    glDisable(GL_SCISSOR_TEST);
    // Waits for the GPU, so that the time logged covers the whole warm-up and not only its
    // submission.
    glFinish();
    m_Programs.SetPrewarmed();
    m_WarmupMilliseconds = NowMilliseconds() - start;
    Log::Info("Renderer: warm-up of {} kinds of material: {} programs built, {} first drawn, {:.0f} ms", warmup.Entries().size(),
              ProgramsBuilt() - built, FirstDraws() - drawn, m_WarmupMilliseconds);
}

}  // namespace engine

/*
 * Owns the surface and the renderer and drives one frame per Render call. With a renderer, a frame
 * builds the overlay lists, warms up if asked, draws, saves a requested screenshot, keeps a copy
 * if wanted and presents. Without one, RenderHeadless runs the callbacks and records the passes
 * instead. The setters for scale, height limit, vsync and quality store their value first and then
 * hand it to the renderer or surface if there is one. Warm-up requests only raise a flag, which
 * the next Render acts on.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ProgramWarmup.h"
#include "engine/render/RenderEvents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererTuning.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so an older system going away does not unregister a newer one.
RenderSystem* g_Current = nullptr;

// Looks settings up without creating them: first in the active scene, then in the kept scene. The
// result is null when neither has any, and callers pass that on to the renderer as it is.
const RenderSettings* ActiveSettings(Engine& engine) {
    if (Scene* active = engine.Scenes().ActiveScene())
        if (const RenderSettings* s = active->GetService<RenderSettings>()) return s;
    return engine.Scenes().KeptScene().GetService<RenderSettings>();
}

}  // namespace

// m_Vsync reads m_Options, not the parameter, which has been moved from by then; this relies on
// m_Options being declared before m_Vsync.
RenderSystem::RenderSystem(Engine& engine, SurfaceOptions options)
    : m_Engine(engine), m_Options(std::move(options)), m_Vsync(m_Options.vsync) {
    if (m_Options.backend == VideoBackend::None) {
        Log::Info("Video: headless (no window, no GL)");
    } else {
        m_Surface = GlSurface::Create(m_Options);
        if (m_Surface) m_Renderer = std::make_unique<Renderer>(*m_Surface);
        else Log::Warning("Video: continuing headless");
    }
    // Picked after the renderer is made, because SoftwareRasteriser asks its device and answers
    // true when there is none.
    m_Quality = RenderQuality::ForLevel(m_QualityLevel, SoftwareRasteriser());
    g_Current = this;
    m_Engine.AddSystem(this);
}

RenderSystem::~RenderSystem() {
    m_Engine.RemoveSystem(this);
    // GL objects go while the context is still current.
    m_Renderer.reset();
    m_Surface.reset();
    if (g_Current == this) g_Current = nullptr;
}

RenderSystem* RenderSystem::Current() { return g_Current; }

VideoBackend RenderSystem::Backend() const { return m_Surface ? m_Surface->Backend() : VideoBackend::None; }

const FrameStats& RenderSystem::Stats() const { return m_Renderer ? m_Renderer->Stats() : m_HeadlessStats; }

glm::ivec2 RenderSystem::ScreenSize() const { return m_Surface ? m_Surface->DrawableSize() : m_Options.size; }

bool RenderSystem::IsFullscreen() const { return m_Surface && m_Surface->IsFullscreen(); }

void RenderSystem::SetFullscreen(bool fullscreen) {
    if (!m_Surface || !m_Surface->SetFullscreen(fullscreen)) return;
    Log::Info("Video: {}", fullscreen ? "fullscreen" : "windowed");
}

bool RenderSystem::SoftwareRasteriser() const { return !m_Renderer || RendererTuning::IsSoftwareRasteriser(m_Renderer->Device()); }

// Merges the height limit set by the caller with the preset's, where 0 means no limit: 720 and 540
// give 540, and 0 and 540 also give 540, not 0.
RenderResolution RenderSystem::Resolution() const {
    RenderResolution resolution;
    resolution.scale = m_RenderScale;
    const int limits[2] = {m_RenderHeightLimit, m_Quality.maxRenderRows};
    for (int rows : limits)
        if (rows > 0) resolution.maxRows = resolution.maxRows > 0 ? std::min(resolution.maxRows, rows) : rows;
    return resolution;
}

void RenderSystem::ApplyResolution() {
    if (!m_Renderer) return;
    m_Renderer->SetResolution(Resolution());
    m_Renderer->SetSamples(m_Quality.samples);
}

void RenderSystem::SetRenderScale(float scale) {
    m_RenderScale = RenderResolution::ClampScale(scale);
    ApplyResolution();
}

void RenderSystem::SetRenderHeightLimit(int rows) {
    m_RenderHeightLimit = std::max(rows, 0);
    ApplyResolution();
}

glm::ivec2 RenderSystem::RenderSize() const { return m_Renderer ? m_Renderer->SceneSize() : Resolution().SizeFor(m_Options.size); }

void RenderSystem::SetVsync(bool vsync) {
    m_Vsync = vsync;
    if (!m_Surface || m_Surface->IsOffscreen()) return;
    if (m_Surface->SetVsync(vsync)) Log::Info("Video: vsync {}", vsync ? "on" : "off");
    else Log::Warning("Video: the driver refused to turn vsync {} ({})", vsync ? "on" : "off", SDL_GetError());
}

void RenderSystem::SetQualityLevel(int level) {
    level = RenderQuality::ClampLevel(level);
    if (level == m_QualityLevel) return;
    m_QualityLevel = level;
    m_Quality = RenderQuality::ForLevel(level, SoftwareRasteriser());
    if (m_Renderer) {
        // Starts from the device's own tuning each time, so the changes of one preset are not
        // piled onto those of the last.
        m_Renderer->SetTuning(m_Quality.Tune(RendererTuning::ForDevice(m_Renderer->Device())));
        // What the frame compiles changed (per-vertex lights, samples): warm up again, as a scene
        // load would; before the first warm-up there is nothing to redo.
        if (m_Renderer->Prewarmed()) RequestWarmup();
    }
    ApplyResolution();
    static constexpr const char* kNames[] = {"low", "medium", "high"};
    Log::Info("Video: {} quality", kNames[level]);
}

bool RenderSystem::RenderStill(Camera& camera, glm::ivec2 size, Texture& picture) {
    if (!m_Renderer) return false;
    std::vector<std::uint8_t> pixels;
    glm::ivec2 drawn{0};
    if (!m_Renderer->RenderStill(camera, size, *m_Pipeline, ActiveSettings(m_Engine), pixels, drawn)) {
        Log::Warning("Video: the still of camera '{}' could not be drawn", camera.GetObject().Name());
        return false;
    }
    // The picture is touched only once drawing has succeeded, and takes the size really drawn,
    // which can be smaller than the one asked for.
    picture.Resize(drawn.x, drawn.y, Texture::Format::RGBA8);
    picture.MutablePixels() = std::move(pixels);
    picture.MarkChanged();
    return true;
}

void RenderSystem::RequestScreenshot(std::filesystem::path file) { m_PendingScreenshot = std::move(file); }

bool RenderSystem::WriteLastFrame(const std::filesystem::path& file) {
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size{0};
    if (!m_Renderer || !m_Renderer->ReadRetainedFrame(pixels, size)) {
        Log::Error("Screenshot '{}': no frame was rendered", file.string());
        return false;
    }
    std::string error;
    if (!Screenshot::WritePng(file, pixels, size, error)) {
        Log::Error("Screenshot '{}': {}", file.string(), error);
        return false;
    }
    Log::Info("Screenshot: {} ({}x{})", file.string(), size.x, size.y);
    return true;
}

bool RenderSystem::HandleEvent(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    const bool ours = key == SDLK_F3 || key == SDLK_F11 || key == SDLK_F12 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt);
    if (!ours) return false;
    // Releases and repeats of these keys are swallowed without acting, so holding F11 toggles once
    // and the input layer does not see a release without its press.
    if (event.type == SDL_KEYUP || event.key.repeat) return true;
    switch (key) {
        case SDLK_F3: m_ShowStats = !m_ShowStats; break;
        case SDLK_F12: RequestScreenshot(Screenshot::NextFileName()); break;
        default: ToggleFullscreen(); break;
    }
    return true;
}

void RenderSystem::RenderHeadless() {
    // No image, but the same callbacks and pass recording as with a GPU.
    m_HeadlessStats = {};
    for (Camera* camera : Camera::All()) {
        RenderEvents::InvokeBeginCameraRendering(*camera);
        m_HeadlessCameraPasses.clear();
        camera->TakeEnqueuedPasses(m_HeadlessCameraPasses);
        // Checked only after the callback has run and the camera's passes are taken: those of a
        // camera that is off are dropped, neither recorded nor counted.
        if (!camera->IsActiveAndEnabled()) continue;
        CameraFrame frame;
        frame.camera = camera;
        frame.size = camera->PixelSize();
        frame.view = camera->ViewMatrix();
        frame.projection = camera->ProjectionMatrix();
        frame.gpu = false;
        m_HeadlessPasses.Clear();
        m_Pipeline->AddRenderPasses(m_HeadlessPasses, frame);
        for (RenderPass* pass : m_HeadlessCameraPasses) m_HeadlessPasses.Enqueue(*pass);
        for (RenderPass* pass : m_HeadlessPasses.Passes()) {
            // Nothing runs the recorded commands here; clearing before each pass leaves the buffer
            // with that pass's commands alone.
            m_HeadlessCommands.Clear();
            pass->Execute(m_HeadlessCommands, frame);
            ++m_HeadlessStats.passes;
        }
        ++m_HeadlessStats.cameras;
    }
    // Called for its side effects alone: the returned list is dropped, but the UI code runs as it
    // would with a window.
    if (m_OverlaySource) m_OverlaySource(m_Options.size);
}

void RenderSystem::SceneLoaded(Scene& /*scene*/) {
    // Not yet: the scene's objects start (and build what they build) in the frame before it draws.
    RequestWarmup();
}

void RenderSystem::Prewarm(std::span<const OverlayList* const> overlays) {
    // Lowered before the work starts, so a request raised during it stays pending for the next
    // frame.
    m_WarmupPending = false;
    std::vector<Scene*> scenes;
    m_Engine.Scenes().LoadedScenes(scenes);
    ProgramWarmup warmup;
    warmup.Collect(scenes);
    m_Renderer->Prewarm(warmup, *m_Pipeline, ActiveSettings(m_Engine), overlays);
}

void RenderSystem::Render() {
    const auto now = std::chrono::steady_clock::now();
    // The first call has no earlier frame to measure from, so the time stays 0; later values run
    // from the start of one Render to the start of the next.
    if (m_LastFrame.time_since_epoch().count() != 0)
        m_FrameMilliseconds = std::chrono::duration<double, std::milli>(now - m_LastFrame).count();
    m_LastFrame = now;
    if (!m_Renderer) {
        RenderHeadless();
        if (m_PendingScreenshot) {
            Log::Error("Screenshot '{}': headless, nothing is drawn", m_PendingScreenshot->string());
            m_PendingScreenshot.reset();
        }
        return;
    }
    const glm::ivec2 screen = m_Surface->DrawableSize();
    const OverlayList* overlays[2] = {nullptr, nullptr};
    // Only the address is kept, so the list the source returns must live until RenderFrame is done
    // with it.
    if (m_OverlaySource) overlays[0] = &m_OverlaySource(screen);
    // The statistics describe the previous frame: this one is not finished yet.
    if (m_ShowStats) overlays[1] = &m_StatsOverlay.Build(m_Renderer->Stats(), m_FrameMilliseconds, screen);
    // A new resolution or window size may put the cameras into another kind of target.
    if (m_WarmupPending || m_Renderer->WarmupOutdated()) Prewarm(overlays);
    m_Renderer->RenderFrame(*m_Pipeline, ActiveSettings(m_Engine), overlays);
    if (m_PendingScreenshot) {
        std::vector<std::uint8_t> pixels;
        glm::ivec2 size{0};
        std::string error;
        // Read before Present, since a swap can leave the back buffer's contents undefined. The
        // error text stays empty when the reading fails, which is how the message below tells the
        // two failures apart.
        if (m_Renderer->ReadPixels(pixels, size) && Screenshot::WritePng(*m_PendingScreenshot, pixels, size, error))
            Log::Info("Screenshot: {} ({}x{})", m_PendingScreenshot->string(), size.x, size.y);
        else
            Log::Error("Screenshot '{}': {}", m_PendingScreenshot->string(), error.empty() ? "cannot read the frame" : error);
        // Dropped on failure as well, so a path that cannot be written is not tried again every
        // frame.
        m_PendingScreenshot.reset();
    }
    if (m_KeepLastFrame) m_Renderer->RetainFrame();
    m_Surface->Present();
}

}  // namespace engine

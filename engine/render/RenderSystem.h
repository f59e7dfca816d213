#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GlSurface.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderResolution.h"
#include "engine/render/RendererData.h"
#include "engine/render/StatsOverlay.h"

#include <glm/glm.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

union SDL_Event;

namespace engine {

class Engine;
class OverlayList;
class Camera;
class Renderer;
class Texture;

/// The video device of the engine: opens the window or offscreen context (or nothing, for
/// headless runs), renders every frame at step 8 with the UI's overlay on top, presents it, and
/// answers the window keys (F3 statistics, F11 and Alt+Enter fullscreen, F12 screenshot). What
/// the settings screen changes lives here too: the 3D frame's resolution, vsync and the quality
/// preset, each stored when headless so the game reads back what it set.
///
/// Headless (VideoBackend::None, or when no context can be made) the same calls work: begin-camera
/// callbacks run and the pipeline's passes record their commands, but nothing is drawn and
/// screenshots fail. Registers itself with the engine; one at a time.
///
/// The first frame after a scene has loaded first warms the renderer up (Renderer::Prewarm) with
/// every material of the loaded scenes, so that nothing the scene shows later (an effect, a light,
/// a panel) makes the driver compile in the middle of play. Headless this costs nothing.
class RenderSystem final : public EngineSystem {
public:
    using OverlaySource = std::function<const OverlayList&(glm::ivec2 screenSize)>;

    RenderSystem(Engine& engine, SurfaceOptions options);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The live render system; null when none exists.
    static RenderSystem* Current();

    bool HasGpu() const { return m_Renderer != nullptr; }
    VideoBackend Backend() const;
    /// Null when headless.
    Renderer* GetRenderer() const { return m_Renderer.get(); }
    GlSurface* Surface() const { return m_Surface.get(); }
    RendererData& Pipeline() { return *m_Pipeline; }
    /// Renders with `pipeline` from now on: the game hands in its renderer asset, whose features its
    /// scenes switch. Null restores an empty pipeline of the system's own.
    void SetPipeline(std::shared_ptr<RendererData> pipeline) {
        m_Pipeline = pipeline ? std::move(pipeline) : std::make_shared<RendererData>();
    }
    const FrameStats& Stats() const;
    /// Pixels of the frame the UI lays out in (the requested size when headless).
    glm::ivec2 ScreenSize() const;

    /// Called each frame with the screen size; its list is drawn over the 3D frame. Empty: none.
    void SetOverlaySource(OverlaySource source) { m_OverlaySource = std::move(source); }

    bool StatsOverlayVisible() const { return m_ShowStats; }
    void SetStatsOverlayVisible(bool visible) { m_ShowStats = visible; }
    bool IsFullscreen() const;
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!IsFullscreen()); }

    /// Share of the window's rows and columns the 3D frame (sky, scene, passes, screen effects)
    /// is drawn with, within RenderResolution::kMinScale..kMaxScale. Below 1 the frame is drawn
    /// offscreen and stretched onto the window with filtering; the UI and the statistics are drawn
    /// after it with the window's own pixels. At 1 the cameras draw into the window as ever.
    float RenderScale() const { return m_RenderScale; }
    void SetRenderScale(float scale);
    /// Rows the 3D frame has at most after the scale, the columns following the window's aspect
    /// (0: no limit; negative counts as 0). The quality preset's own limit holds as well: the
    /// smaller wins.
    int RenderHeightLimit() const { return m_RenderHeightLimit; }
    void SetRenderHeightLimit(int rows);
    /// Pixels of the 3D frame the next frame draws (of the requested size when headless).
    glm::ivec2 RenderSize() const;

    /// Whether a window's frames wait for the display's refresh; starts as SurfaceOptions::vsync.
    /// Offscreen and headless it is only stored: nothing waits there.
    bool Vsync() const { return m_Vsync; }
    void SetVsync(bool vsync);

    /// The quality preset, RenderQuality::kLow (0) .. kHigh (2), clamped; kMedium (the start) is
    /// the device's own tuning. A change re-tunes the renderer and warms it up again before the
    /// next frame.
    int QualityLevel() const { return m_QualityLevel; }
    void SetQualityLevel(int level);
    /// What the preset changes for this device (headless: for a software rasteriser).
    const RenderQuality& Quality() const { return m_Quality; }

    /// Draws the loaded scenes once, now, as `camera` sees them (with the pipeline's active
    /// features, no UI) into `picture`: RGBA8 of `size` pixels, or fewer of the same shape where
    /// the 3D frame has fewer (see Renderer::RenderStill). For a still between frames, from a
    /// camera that need not be enabled; its PixelSize() is the picture's afterwards. Headless
    /// nothing is drawn: false, and `picture` is left as it was.
    bool RenderStill(Camera& camera, glm::ivec2 size, Texture& picture);

    /// The next rendered frame, UI included, goes to `file` as PNG.
    void RequestScreenshot(std::filesystem::path file);
    /// Keeps a copy of every finished frame so WriteLastFrame works after the loop ends.
    void SetKeepLastFrame(bool keep) { m_KeepLastFrame = keep; }
    /// Writes the last frame kept by SetKeepLastFrame; false (logged) without one.
    bool WriteLastFrame(const std::filesystem::path& file);
    /// The window keys; true when the event was one of them (the input layer then ignores it).
    bool HandleEvent(const SDL_Event& event);
    /// Warms the renderer up again before the next frame, with what the loaded scenes hold then:
    /// for a scene that builds, after it loaded, objects of materials it had none of.
    void RequestWarmup() { m_WarmupPending = m_Renderer != nullptr; }

    SystemPhase Phase() const override { return SystemPhase::Render; }
    void Render() override;
    void SceneLoaded(Scene& scene) override;

private:
    void RenderHeadless();
    void Prewarm(std::span<const OverlayList* const> overlays);
    bool SoftwareRasteriser() const;
    /// The render scale, the limits and the preset's samples, handed to the renderer.
    RenderResolution Resolution() const;
    void ApplyResolution();

    Engine& m_Engine;
    SurfaceOptions m_Options;
    std::unique_ptr<GlSurface> m_Surface;
    std::unique_ptr<Renderer> m_Renderer;
    std::shared_ptr<RendererData> m_Pipeline = std::make_shared<RendererData>();
    OverlaySource m_OverlaySource;
    StatsOverlay m_StatsOverlay;
    bool m_ShowStats = false;
    float m_RenderScale = 1.0f;
    int m_RenderHeightLimit = 0;
    bool m_Vsync = true;
    int m_QualityLevel = RenderQuality::kMedium;
    RenderQuality m_Quality;
    bool m_KeepLastFrame = false;
    bool m_WarmupPending = false;
    std::optional<std::filesystem::path> m_PendingScreenshot;
    FrameStats m_HeadlessStats;
    RenderPassQueue m_HeadlessPasses;
    std::vector<RenderPass*> m_HeadlessCameraPasses;
    CommandBuffer m_HeadlessCommands{"Headless"};
    std::chrono::steady_clock::time_point m_LastFrame{};
    double m_FrameMilliseconds = 0.0;
};

}  // namespace engine

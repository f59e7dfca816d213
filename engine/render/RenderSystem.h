#pragma once

#include "engine/core/EngineSystem.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/FrameStats.h"
#include "engine/render/GlSurface.h"
#include "engine/render/RenderPassQueue.h"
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
class Renderer;

/// The video device of the engine: opens the window or offscreen context (or nothing, for
/// headless runs), renders every frame at step 8 with the UI's overlay on top, presents it, and
/// answers the window keys (F3 statistics, F11 and Alt+Enter fullscreen, F12 screenshot).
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

    Engine& m_Engine;
    SurfaceOptions m_Options;
    std::unique_ptr<GlSurface> m_Surface;
    std::unique_ptr<Renderer> m_Renderer;
    std::shared_ptr<RendererData> m_Pipeline = std::make_shared<RendererData>();
    OverlaySource m_OverlaySource;
    StatsOverlay m_StatsOverlay;
    bool m_ShowStats = false;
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

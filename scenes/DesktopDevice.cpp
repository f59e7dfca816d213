/*
 * Answers questions about the machine from SDL and the renderer, and turns the requests it gets
 * back into render system settings. Quality and height limit are passed on at once, while the
 * frame rate is only stored until the frame loop calls PaceFrame. The render system is held by
 * reference, so it must outlive every such call.
 */
#include "scenes/DesktopDevice.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererTuning.h"
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL.h>

DesktopDevice::DesktopDevice(engine::RenderSystem& render) : m_Render(render) {}

DesktopDevice::~DesktopDevice() {
    // A device that has since been replaced leaves the newer one installed.
    if (Current() == this) Install(nullptr);
}

std::string DesktopDevice::DeviceModel() const { return engine::ReadProductName(); }

std::string DesktopDevice::GraphicsDeviceName() const {
    const engine::Renderer* renderer = m_Render.GetRenderer();
    return renderer ? renderer->Device() : std::string();
}

engine::ScreenResolution DesktopDevice::CurrentResolution() const {
    SDL_DisplayMode mode{};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    // Offscreen or headless: the frame is the screen.
    if (const engine::Renderer* renderer = m_Render.GetRenderer()) {
        const glm::ivec2 size = renderer->TargetSize();
        return {size.x, size.y};
    }
    return {};
}

void DesktopDevice::SetQualityLevel(int level) {
    m_Render.SetQualityLevel(level);
    engine::Log::Info("Quality: level {} for this device", m_Render.QualityLevel());
}

void DesktopDevice::SetResolution(int width, int height, bool) {
    const std::string device = GraphicsDeviceName();
    if (!engine::RendererTuning::IsSoftwareRasteriser(device)) return;
    // Only the height sets the limit; the width just appears in the log.
    m_Render.SetRenderHeightLimit(height);
    engine::Log::Info("Quality: the 3D view is drawn at most {} rows tall ({} x {} asked) on {}", height, width, height, device);
}

void DesktopDevice::PaceFrame(std::uint64_t frameStart) const {
    if (m_TargetFrameRate <= 0 || m_Render.Vsync()) return;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const double budget = 1.0 / m_TargetFrameRate;
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / frequency;
    // The cast drops the fraction, so the sleep asked for never exceeds what is left: at 60 frames
    // per second with 10 ms spent, 6.67 ms becomes 6.
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
}

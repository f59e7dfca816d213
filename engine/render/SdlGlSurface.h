#pragma once

#include "engine/render/GlSurface.h"

namespace engine {

/// An SDL window with its GL context: a real window, or one of SDL's offscreen driver (an EGL
/// pbuffer on Mesa) when there is no display.
class SdlGlSurface final : public GlSurface {
public:
    /// Null on failure, with the reason in `error`. `offscreen` selects SDL's offscreen driver.
    static std::unique_ptr<SdlGlSurface> Create(const SurfaceOptions& options, bool offscreen, std::string& error);
    ~SdlGlSurface() override;

    glm::ivec2 DrawableSize() const override;
    glm::ivec2 WindowSize() const override;
    std::uint32_t Framebuffer() const override { return 0; }
    void Present() override;
    bool IsFullscreen() const override;
    bool SetFullscreen(bool fullscreen) override;
    void Resize(glm::ivec2 size) override;
    bool SetVsync(bool vsync) override;
    VideoBackend Backend() const override { return m_Offscreen ? VideoBackend::SdlOffscreen : VideoBackend::Window; }
    SDL_Window* Window() const override { return m_Window; }

private:
    SdlGlSurface() = default;

    SDL_Window* m_Window = nullptr;
    void* m_Context = nullptr;
    bool m_Offscreen = false;
    bool m_VideoInitialised = false;
};

}  // namespace engine

#pragma once

#include "engine/render/GlSurface.h"

namespace engine {

/// A GL context on Mesa's surfaceless EGL platform: no window system at all. Frames go into a
/// framebuffer object of our own (RGBA8 colour, 24-bit depth).
class EglSurfacelessSurface final : public GlSurface {
public:
    /// Null on failure, with the reason in `error`.
    static std::unique_ptr<EglSurfacelessSurface> Create(const SurfaceOptions& options, std::string& error);
    ~EglSurfacelessSurface() override;

    glm::ivec2 DrawableSize() const override { return m_Size; }
    std::uint32_t Framebuffer() const override { return m_Framebuffer; }
    /// Nothing to show: hands the frame's commands to the rasteriser threads.
    void Present() override;
    void Resize(glm::ivec2 size) override;
    VideoBackend Backend() const override { return VideoBackend::EglSurfaceless; }

private:
    EglSurfacelessSurface() = default;
    void AllocateTargets();

    void* m_Display = nullptr;
    void* m_Context = nullptr;
    glm::ivec2 m_Size{0};
    std::uint32_t m_Framebuffer = 0;
    std::uint32_t m_Colour = 0;
    std::uint32_t m_Depth = 0;
};

}  // namespace engine

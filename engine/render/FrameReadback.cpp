/*
 * Copies rendered pixels from the GPU into byte vectors, and can keep a finished frame in a
 * renderbuffer of its own for reading later. The three public reads differ only in the framebuffer
 * and size they pass to Read, which does the transfer and turns the rows over. RetainFrame has to
 * run before ReadRetained has anything to return.
 */
#include "engine/render/FrameReadback.h"

#include "engine/render/Gl.h"
#include "engine/render/RenderTargets.h"

#include <cstring>

namespace engine {

FrameReadback::FrameReadback(RenderTargets& targets) : m_Targets(targets) {}

FrameReadback::~FrameReadback() {
    if (m_RetainedColor) glDeleteRenderbuffers(1, &m_RetainedColor);
    if (m_RetainedFramebuffer) glDeleteFramebuffers(1, &m_RetainedFramebuffer);
}

void FrameReadback::RetainFrame() {
    const glm::ivec2 size = m_Targets.SurfaceSize();
    // The objects are made on first use, so a program that never retains a frame pays nothing for
    // them.
    if (!m_RetainedFramebuffer) {
        glGenFramebuffers(1, &m_RetainedFramebuffer);
        glGenRenderbuffers(1, &m_RetainedColor);
    }
    // Storage is reallocated only when the surface changes size. The retained size starts at 0, so
    // the first real frame always gets its storage here.
    if (m_RetainedSize != size) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_RetainedColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, m_RetainedFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_RetainedColor);
        m_RetainedSize = size;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Targets.SurfaceFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_RetainedFramebuffer);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The blit left other framebuffers bound for reading and drawing; later draws expect the
    // surface.
    m_Targets.BindSurface();
}

bool FrameReadback::ReadRetained(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    if (!m_RetainedFramebuffer) return false;
    return Read(m_RetainedFramebuffer, m_RetainedSize, rgba, size);
}

bool FrameReadback::ReadSurface(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    return Read(m_Targets.SurfaceFramebuffer(), m_Targets.SurfaceSize(), rgba, size);
}

bool FrameReadback::ReadCameraCorner(glm::ivec2 size, std::vector<std::uint8_t>& rgba, glm::ivec2& read) const {
    return Read(m_Targets.ResolvedCameraFramebuffer(), size, rgba, read);
}

bool FrameReadback::Read(std::uint32_t framebuffer, glm::ivec2 source, std::vector<std::uint8_t>& rgba, glm::ivec2& size) const {
    // The size is reported even when the read fails, so callers must go by the returned bool.
    size = source;
    if (size.x <= 0 || size.y <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(size.y));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Puts back the read binding that the rest of the frame relies on.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Targets.CurrentFramebuffer());
    rgba.resize(bottomUp.size());
    // GL rows run bottom up.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row, bottomUp.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row);
    // The pixels are already copied by now, so on false rgba has its full size but contents that
    // can't be relied on.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine

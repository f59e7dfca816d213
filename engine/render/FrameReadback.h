#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class RenderTargets;

/// Reading frames back: what has been drawn so far, or the copy of a finished frame kept on the
/// GPU (RetainFrame) for after the window presented and its back buffer is gone. RGBA8, rows top
/// first. Owns its GL objects; needs the renderer's context current.
class FrameReadback {
public:
    explicit FrameReadback(RenderTargets& targets);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    bool ReadSurface(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;
    /// The `size` pixels at the bottom left of the camera frame (its samples resolved first, in
    /// the camera's viewport).
    bool ReadCameraCorner(glm::ivec2 size, std::vector<std::uint8_t>& rgba, glm::ivec2& read) const;
    /// Copies the surface aside on the GPU (no wait).
    void RetainFrame();
    bool ReadRetained(std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

private:
    bool Read(std::uint32_t framebuffer, glm::ivec2 source, std::vector<std::uint8_t>& rgba, glm::ivec2& size) const;

    RenderTargets& m_Targets;
    std::uint32_t m_RetainedFramebuffer = 0;
    std::uint32_t m_RetainedColor = 0;
    glm::ivec2 m_RetainedSize{0};
};

}  // namespace engine

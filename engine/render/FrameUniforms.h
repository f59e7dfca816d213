#pragma once

#include <cstdint>

namespace engine {

class Camera;
struct CameraFrame;
struct RenderSettings;

/// The frame block every program reads (NcFrame in ShaderLibrary): the camera's matrices and
/// axes, the viewport, time, ambient light, fog and sky colours. One per camera frame. Owns its
/// GL buffer; needs the renderer's context current.
class FrameUniforms {
public:
    FrameUniforms();
    ~FrameUniforms();
    FrameUniforms(const FrameUniforms&) = delete;
    FrameUniforms& operator=(const FrameUniforms&) = delete;

    /// Fills the block for `camera`'s frame and binds it.
    void Upload(const CameraFrame& frame, const Camera& camera, const RenderSettings& settings);
    void Bind() const;

private:
    std::uint32_t m_Buffer = 0;
};

}  // namespace engine

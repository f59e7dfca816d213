#pragma once

#include "engine/render/RenderTargetId.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class GlSurface;
class GpuResources;
class ShaderGlobals;

/// Where draws go: the camera's rectangle of the surface's framebuffer, or a temporary render
/// texture bound by name for this camera frame (pooled: a released one is reused by the next
/// request of its size and format, and deleted after RendererTuning::temporaryIdleFrames frames
/// nobody asked for it); and the copy of the camera's colour that passes read. Owns its GL objects;
/// needs the renderer's context current.
class RenderTargets {
public:
    RenderTargets(GlSurface& surface, GpuResources& resources, ShaderGlobals& globals);
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    /// Pixels of the surface's framebuffer.
    glm::ivec2 SurfaceSize() const;
    std::uint32_t SurfaceFramebuffer() const;
    /// The camera's rectangle of the surface (what the camera target is).
    void SetCameraViewport(const glm::ivec4& viewport) { m_CameraViewport = viewport; }
    const glm::ivec4& CameraViewport() const { return m_CameraViewport; }

    /// The whole surface, for the overlays and between cameras; viewport set by the caller.
    void BindSurface();
    /// The camera's rectangle of the surface.
    void BindCamera();
    /// A temporary by name, or the camera target; logged when no such temporary is held.
    void Bind(RenderTargetId target);
    /// Clears what `bits` say of the current target; on the surface, only the camera's rectangle.
    void Clear(std::uint32_t bits);
    std::uint32_t CurrentFramebuffer() const { return m_CurrentFramebuffer; }
    /// What is drawn into, as DrawVariants::State::target: 0 the surface, else a kind of temporary.
    std::uint32_t TargetKind() const { return m_TargetKind; }

    /// A temporary of `desc` (sizes already resolved) held as `nameId` and bound globally by that
    /// name until released; one held under the same name before is released first.
    void Acquire(int nameId, const RenderTextureDesc& desc, std::uint64_t frame);
    void Release(int nameId);
    /// Binds a held temporary's texture under another global name; false if none is held.
    bool BindGlobal(int globalNameId, int temporaryNameId);
    /// Copies `source` into `destination` without shading (the camera target on either side);
    /// false when it could not (no such temporary, or the same framebuffer).
    bool Copy(RenderTargetId source, RenderTargetId destination);
    /// The pixels of `target` draws cover: the camera's rectangle of the surface, or all of a held
    /// temporary ((0, 0, 0, 0) for one not held).
    glm::ivec4 RectOf(RenderTargetId target);
    /// The texture of a held temporary, or (camera target) a copy of the camera's colour made now,
    /// also bound globally as "_CameraColorTexture"; 0 when no such temporary is held.
    std::uint32_t SourceTexture(RenderTargetId source);
    /// The end of a camera frame: every temporary goes back to the pool; those unused for more
    /// than `idleFrames` frames are deleted.
    void EndCamera(std::uint64_t frame, std::uint64_t idleFrames);

private:
    struct Temporary {
        int nameId = -1;
        RenderTextureDesc desc;
        glm::ivec2 size{0};
        std::uint32_t texture = 0;
        std::uint32_t depth = 0;  // renderbuffer of a colour target with depthBuffer
        std::uint32_t framebuffer = 0;
        bool inUse = false;
        std::uint64_t lastUsedFrame = 0;
    };

    Temporary* Find(int nameId);
    void Delete(Temporary& t);
    std::uint32_t CopyCameraColor();

    GlSurface& m_Surface;
    GpuResources& m_Resources;
    ShaderGlobals& m_Globals;
    std::vector<Temporary> m_Temporaries;
    glm::ivec4 m_CameraViewport{0};
    std::uint32_t m_CurrentFramebuffer = 0;
    std::uint32_t m_TargetKind = 0;
    std::uint32_t m_CameraCopyTexture = 0;
    std::uint32_t m_CameraCopyFramebuffer = 0;
    glm::ivec2 m_CameraCopySize{0};
};

}  // namespace engine

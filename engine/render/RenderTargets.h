#pragma once

#include "engine/render/RenderTargetId.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class GlSurface;
class GpuResources;
class ShaderGlobals;

/// Where draws go: the camera's rectangle of the camera frame (the surface's framebuffer, or an
/// offscreen colour + depth target of the render resolution that is stretched onto the surface
/// after the cameras), or a temporary render texture bound by name for this camera frame (pooled:
/// a released one is reused by the next request of its size and format, and deleted after
/// RendererTuning::temporaryIdleFrames frames nobody asked for it); and the copy of the camera's
/// colour that passes read. Owns its GL objects; needs the renderer's context current.
class RenderTargets {
public:
    RenderTargets(GlSurface& surface, GpuResources& resources, ShaderGlobals& globals);
    ~RenderTargets();
    RenderTargets(const RenderTargets&) = delete;
    RenderTargets& operator=(const RenderTargets&) = delete;

    /// Pixels of the surface's framebuffer.
    glm::ivec2 SurfaceSize() const;
    std::uint32_t SurfaceFramebuffer() const;

    /// Where this frame's cameras draw: the surface itself when `size` is the surface's and
    /// `samples` is 1 (nothing else is made), else an offscreen RGBA8 + 24-bit depth target of
    /// `size` with `samples` samples per pixel (made, or made again when either changed; cleared
    /// when new). Going back to the surface deletes it. `samples` must be supported (GL_MAX_SAMPLES).
    void BeginFrame(glm::ivec2 size, int samples);
    /// Pixels of the camera frame (the surface's size when the cameras draw into the surface).
    glm::ivec2 CameraFrameSize() const;
    bool CameraFrameOffscreen() const { return m_Frame.framebuffer != 0; }
    /// CameraTargetKind of this frame's camera frame.
    std::uint32_t CameraKind() const { return m_CameraKind; }
    std::uint32_t CameraFramebuffer() const;
    /// The offscreen camera frame stretched onto the whole surface with filtering (its samples
    /// resolved first); nothing when the cameras drew into the surface. Leaves the surface bound.
    void PresentCameraFrame();
    /// What DrawVariants::State::target is while drawing into a camera frame of this kind.
    static std::uint32_t CameraTargetKind(bool offscreen, int samples);

    /// The camera's rectangle of the camera frame (what the camera target is).
    void SetCameraViewport(const glm::ivec4& viewport) { m_CameraViewport = viewport; }
    const glm::ivec4& CameraViewport() const { return m_CameraViewport; }

    /// The whole surface, for the overlays; viewport set by the caller.
    void BindSurface();
    /// The camera's rectangle of the camera frame.
    void BindCamera();
    /// A temporary by name, or the camera target; logged when no such temporary is held.
    void Bind(RenderTargetId target);
    /// Clears what `bits` say of the current target; on the camera frame, only the camera's
    /// rectangle.
    void Clear(std::uint32_t bits);
    std::uint32_t CurrentFramebuffer() const { return m_CurrentFramebuffer; }
    /// What is drawn into, as DrawVariants::State::target: 0 the surface, else a kind of camera
    /// frame (CameraTargetKind) or of temporary.
    std::uint32_t TargetKind() const { return m_TargetKind; }
    /// A framebuffer holding the camera's colour with one sample per pixel in CameraViewport():
    /// the camera frame's own, or (multisampled) its resolve target, resolved now.
    std::uint32_t ResolvedCameraFramebuffer();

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

    /// The offscreen camera frame; all 0 while the cameras draw into the surface.
    struct OffscreenFrame {
        glm::ivec2 size{0};
        int samples = 1;
        /// What the cameras draw into: colour (a filtered texture, or a multisampled renderbuffer)
        /// and a depth renderbuffer.
        std::uint32_t framebuffer = 0;
        std::uint32_t colorTexture = 0;
        std::uint32_t colorBuffer = 0;
        std::uint32_t depth = 0;
        /// Multisampled only: one sample per pixel, what the samples are resolved into.
        std::uint32_t resolveFramebuffer = 0;
        std::uint32_t resolveTexture = 0;
    };

    Temporary* Find(int nameId);
    void Delete(Temporary& t);
    void DeleteFrame();
    void MakeFrame(glm::ivec2 size, int samples);
    std::uint32_t CopyCameraColor();
    /// Copies colour between framebuffers, filtered when the sizes differ; leaves them bound for
    /// reading and drawing.
    static void BlitColor(std::uint32_t from, const glm::ivec4& fromRect, std::uint32_t to, const glm::ivec4& toRect);

    GlSurface& m_Surface;
    GpuResources& m_Resources;
    ShaderGlobals& m_Globals;
    std::vector<Temporary> m_Temporaries;
    OffscreenFrame m_Frame;
    std::uint32_t m_CameraKind = 0;
    glm::ivec4 m_CameraViewport{0};
    std::uint32_t m_CurrentFramebuffer = 0;
    std::uint32_t m_TargetKind = 0;
    std::uint32_t m_CameraCopyTexture = 0;
    std::uint32_t m_CameraCopyFramebuffer = 0;
    glm::ivec2 m_CameraCopySize{0};
};

}  // namespace engine

/*
 * Decides which framebuffer the cameras and passes draw into, and copies images between them.
 * BeginFrame settles whether the 3D frame goes straight to the window or into an offscreen frame,
 * the Bind methods switch targets while a camera draws, EndCamera frees the temporaries, and
 * PresentCameraFrame puts an offscreen frame onto the window. Temporaries live in a pool, are
 * looked up by name and reach the shaders through the globals. m_CurrentFramebuffer records the
 * target last bound for drawing, so methods that bind something else for a copy or an allocation
 * can put it back.
 */
#include "engine/render/RenderTargets.h"

#include "engine/core/Log.h"
#include "engine/render/DrawVariants.h"
#include "engine/render/Gl.h"
#include "engine/render/GlSurface.h"
#include "engine/render/GpuResources.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>

namespace engine {
namespace {

// For colour formats only: Depth would come out as GL_RGBA8, so Acquire branches on depth before
// it asks.
GLenum ColorInternalFormat(RenderTextureFormat f) { return f == RenderTextureFormat::R8 ? GL_R8 : GL_RGBA8; }

/// DrawVariants::State::target of a temporary.
std::uint32_t TemporaryKind(RenderTextureFormat format, bool depthBuffer) {
    // Numbers start at 1 because 0 stands for the window: RGBA8 gives 1 or, with depth, 2, R8
    // gives 3 or 4, and Depth 5 or 6. All stay below kMultisampledFrameKind.
    return 1 + static_cast<std::uint32_t>(format) * 2 + (depthBuffer ? 1u : 0u);
}

/// Multisampled camera frames: the rasteriser's code differs per sample count.
constexpr std::uint32_t kMultisampledFrameKind = 0x100;

/// Turns the scissor off for a copy that must not be cut, and back on when it goes.
class ScissorOff {
public:
    ScissorOff() : m_Was(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
        if (m_Was) glDisable(GL_SCISSOR_TEST);
    }
    ~ScissorOff() {
        if (m_Was) glEnable(GL_SCISSOR_TEST);
    }
    ScissorOff(const ScissorOff&) = delete;
    ScissorOff& operator=(const ScissorOff&) = delete;

private:
    bool m_Was;
};

}  // namespace

RenderTargets::RenderTargets(GlSurface& surface, GpuResources& resources, ShaderGlobals& globals)
    : m_Surface(surface), m_Resources(resources), m_Globals(globals) {}

RenderTargets::~RenderTargets() {
    for (Temporary& t : m_Temporaries) Delete(t);
    DeleteFrame();
    if (m_CameraCopyTexture) {
        m_Resources.ForgetKind(m_CameraCopyTexture);
        glDeleteTextures(1, &m_CameraCopyTexture);
    }
    if (m_CameraCopyFramebuffer) glDeleteFramebuffers(1, &m_CameraCopyFramebuffer);
}

glm::ivec2 RenderTargets::SurfaceSize() const { return m_Surface.DrawableSize(); }

std::uint32_t RenderTargets::SurfaceFramebuffer() const { return m_Surface.Framebuffer(); }

std::uint32_t RenderTargets::CameraTargetKind(bool offscreen, int samples) {
    if (!offscreen) return 0;
    // One sample: the same formats as a colour temporary with depth, and the same code.
    if (samples <= 1) return TemporaryKind(RenderTextureFormat::RGBA8, true);
    return kMultisampledFrameKind + static_cast<std::uint32_t>(samples);
}

glm::ivec2 RenderTargets::CameraFrameSize() const { return m_Frame.framebuffer ? m_Frame.size : SurfaceSize(); }

std::uint32_t RenderTargets::CameraFramebuffer() const { return m_Frame.framebuffer ? m_Frame.framebuffer : m_Surface.Framebuffer(); }

// Rebuilds the offscreen frame only when its size or sample count changes. A frame of the window's
// size with one sample needs no offscreen target; 1280x720 with 4 samples in a 1280x720 window
// still does, as the samples live in the renderbuffers MakeFrame creates.
void RenderTargets::BeginFrame(glm::ivec2 size, int samples) {
    samples = std::max(samples, 1);
    size = glm::max(size, glm::ivec2(1));
    if (size == SurfaceSize() && samples == 1) {
        if (m_Frame.framebuffer) {
            DeleteFrame();
            Log::Info("Renderer: the 3D frame is drawn into the window again ({}x{})", size.x, size.y);
        }
    } else if (!m_Frame.framebuffer || m_Frame.size != size || m_Frame.samples != samples) {
        MakeFrame(size, samples);
        const glm::ivec2 surface = SurfaceSize();
        Log::Info("Renderer: the 3D frame is {}x{} with {} sample{} per pixel, stretched onto {}x{}", size.x, size.y, samples,
                  samples > 1 ? "s" : "", surface.x, surface.y);
    }
    m_CameraKind = CameraTargetKind(m_Frame.framebuffer != 0, m_Frame.samples);
}

// Builds the camera's framebuffer: with one sample, a colour texture that can be stretched
// directly; with more, multisampled renderbuffers plus a single-sampled resolve texture in a
// second framebuffer. It ends with the surface bound, so a camera target must be bound again
// before drawing into it.
void RenderTargets::MakeFrame(glm::ivec2 size, int samples) {
    DeleteFrame();
    m_Frame.size = size;
    m_Frame.samples = samples;
    auto colorTexture = [&size]() {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return texture;
    };
    glGenFramebuffers(1, &m_Frame.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Frame.framebuffer);
    glGenRenderbuffers(1, &m_Frame.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Frame.depth);
    if (samples > 1) {
        glGenRenderbuffers(1, &m_Frame.colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Frame.colorBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Frame.colorBuffer);
        // Making the colour buffer took over the renderbuffer binding, so the depth buffer is
        // bound again before its storage is allocated.
        glBindRenderbuffer(GL_RENDERBUFFER, m_Frame.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    } else {
        m_Frame.colorTexture = colorTexture();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Frame.colorTexture, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Frame.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer: the {}x{} camera frame ({} samples) is incomplete", size.x, size.y, samples);
    // Cameras that keep the last image (clearing depth only, or nothing) start from black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear honours the depth mask, so a mask left off by an earlier draw would leave the new
    // depth buffer undefined.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (samples > 1) {
        m_Frame.resolveTexture = colorTexture();
        glGenFramebuffers(1, &m_Frame.resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Frame.resolveFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Frame.resolveTexture, 0);
    }
    BindSurface();
}

void RenderTargets::DeleteFrame() {
    if (m_Frame.framebuffer) glDeleteFramebuffers(1, &m_Frame.framebuffer);
    if (m_Frame.resolveFramebuffer) glDeleteFramebuffers(1, &m_Frame.resolveFramebuffer);
    for (GLuint texture : {m_Frame.colorTexture, m_Frame.resolveTexture})
        if (texture) glDeleteTextures(1, &texture);
    for (GLuint buffer : {m_Frame.colorBuffer, m_Frame.depth})
        if (buffer) glDeleteRenderbuffers(1, &buffer);
    // Emptying the struct is what sends the other methods back to the window, since they test
    // m_Frame.framebuffer; it also keeps the same names from being deleted twice.
    m_Frame = OffscreenFrame{};
    m_CameraKind = 0;
}

// Resolves first and stretches second, because a multisampled source can only be blitted at equal
// size. A 640x360 frame with 4 samples is resolved at 640x360, then scaled onto, say, 1280x720.
// The window stays bound for what is drawn on top.
void RenderTargets::PresentCameraFrame() {
    if (!m_Frame.framebuffer) return;
    ScissorOff whole;
    const glm::ivec4 frame(0, 0, m_Frame.size.x, m_Frame.size.y);
    std::uint32_t source = m_Frame.framebuffer;
    if (m_Frame.samples > 1) {
        BlitColor(m_Frame.framebuffer, frame, m_Frame.resolveFramebuffer, frame);
        source = m_Frame.resolveFramebuffer;
    }
    const glm::ivec2 surface = SurfaceSize();
    BlitColor(source, frame, m_Surface.Framebuffer(), glm::ivec4(0, 0, surface.x, surface.y));
    BindSurface();
}

// Returns a framebuffer with one sample per pixel that holds the camera's image. Only the camera's
// viewport is resolved, at the same coordinates, so m_CameraViewport stays valid as the rectangle
// to read from the result.
std::uint32_t RenderTargets::ResolvedCameraFramebuffer() {
    if (m_Frame.samples <= 1) return CameraFramebuffer();
    {
        ScissorOff whole;
        BlitColor(m_Frame.framebuffer, m_CameraViewport, m_Frame.resolveFramebuffer, m_CameraViewport);
    }
    // BlitColor leaves other framebuffers bound, so the draw target of the pass under way is put
    // back.
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    return m_Frame.resolveFramebuffer;
}

// Rectangles are x, y, width and height, while GL wants corners: (10, 20, 100, 50) becomes 10, 20
// to 110, 70. Equal sizes are copied pixel for pixel, others are filtered. The caller has to
// restore the framebuffer binding.
void RenderTargets::BlitColor(std::uint32_t from, const glm::ivec4& fromRect, std::uint32_t to, const glm::ivec4& toRect) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    const bool sameSize = fromRect.z == toRect.z && fromRect.w == toRect.w;
    glBlitFramebuffer(fromRect.x, fromRect.y, fromRect.x + fromRect.z, fromRect.y + fromRect.w, toRect.x, toRect.y, toRect.x + toRect.z,
                      toRect.y + toRect.w, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
}

void RenderTargets::BindSurface() {
    glBindFramebuffer(GL_FRAMEBUFFER, m_Surface.Framebuffer());
    m_CurrentFramebuffer = m_Surface.Framebuffer();
    m_TargetKind = 0;
}

void RenderTargets::BindCamera() {
    m_CurrentFramebuffer = CameraFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    m_TargetKind = m_CameraKind;
    glViewport(m_CameraViewport.x, m_CameraViewport.y, m_CameraViewport.z, m_CameraViewport.w);
}

// An unknown name is logged and leaves the earlier target bound. A temporary is drawn over its
// whole area, not within the camera's viewport.
void RenderTargets::Bind(RenderTargetId target) {
    if (target.kind == RenderTargetId::Kind::CameraTarget) {
        BindCamera();
        return;
    }
    Temporary* t = Find(target.nameId);
    if (!t) {
        Log::Error("Renderer: no temporary render texture '{}' to draw into", ShaderProperty::Name(target.nameId));
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
    m_CurrentFramebuffer = t->framebuffer;
    m_TargetKind = TemporaryKind(t->desc.format, t->desc.depthBuffer);
    glViewport(0, 0, t->size.x, t->size.y);
}

void RenderTargets::Clear(std::uint32_t bits) {
    // glClear ignores the viewport, so a camera covering part of the frame is confined by the
    // scissor; otherwise it would wipe what other cameras drew beside it.
    if (m_CurrentFramebuffer == CameraFramebuffer()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m_CameraViewport.x, m_CameraViewport.y, m_CameraViewport.z, m_CameraViewport.w);
    }
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
}

// Released entries keep their old name in the pool, so inUse has to be checked as well. The
// pointer leads into m_Temporaries and must not be held while entries are added or erased.
RenderTargets::Temporary* RenderTargets::Find(int nameId) {
    for (Temporary& t : m_Temporaries)
        if (t.inUse && t.nameId == nameId) return &t;
    return nullptr;
}

// Gives the name a texture from the pool if a free entry matches in size, format, depth buffer and
// filtering, else a new one. The size is used as given, so the caller must already have worked out
// sizes of 0 and downsample. Nothing is cleared: a reused texture still holds its last image.
void RenderTargets::Acquire(int nameId, const RenderTextureDesc& desc, std::uint64_t frame) {
    // A name stands for one texture at a time; freeing the one it holds lets the search below pick
    // that same entry again if the shape is unchanged.
    if (Temporary* held = Find(nameId)) held->inUse = false;
    const glm::ivec2 size(desc.width, desc.height);
    for (Temporary& t : m_Temporaries) {
        if (t.inUse || t.size != size || t.desc.format != desc.format || t.desc.depthBuffer != desc.depthBuffer ||
            t.desc.filtered != desc.filtered)
            continue;
        t.inUse = true;
        t.nameId = nameId;
        t.lastUsedFrame = frame;
        m_Globals.SetTexture(nameId, t.texture);
        return;
    }
    Temporary t;
    t.nameId = nameId;
    t.desc = desc;
    t.size = size;
    t.inUse = true;
    t.lastUsedFrame = frame;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    const bool depth = desc.format == RenderTextureFormat::Depth;
    if (depth) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    } else {
        const GLenum format = desc.format == RenderTextureFormat::R8 ? GL_RED : GL_RGBA;
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(ColorInternalFormat(desc.format)), size.x, size.y, 0, format,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    // Depth textures are not filterable in GLES 3.0.
    const GLint filter = desc.filtered && !depth ? GL_LINEAR : GL_NEAREST;
    m_Resources.SetKind(t.texture, DrawVariants::TextureKind(size.x, size.y,
                                                             (depth ? DrawVariants::kDepth : 0u) |
                                                                 (desc.format == RenderTextureFormat::R8 ? DrawVariants::kSingleChannel : 0u) |
                                                                 (filter == GL_LINEAR ? DrawVariants::kFiltered : 0u)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    if (depth) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.texture, 0);
        // Without a colour attachment the framebuffer must neither draw nor read colour; the
        // setting belongs to the framebuffer object, so making it once is enough.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (desc.depthBuffer) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Error("Renderer: temporary render texture '{}' ({}x{}) is incomplete", ShaderProperty::Name(nameId), size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    m_Temporaries.push_back(t);
    m_Globals.SetTexture(nameId, t.texture);
}

// Only frees the entry for reuse; the texture stays until EndCamera finds it idle for too long.
// Clearing the global keeps shaders from reading a texture that may soon carry another name's
// image.
void RenderTargets::Release(int nameId) {
    if (Temporary* t = Find(nameId)) {
        t->inUse = false;
        m_Globals.ClearTexture(nameId);
    }
}

// Copies whole temporaries, or just the viewport where the camera is concerned, scaling if the
// sizes differ. False means nothing was copied: a name was unknown, or both ends are the same
// framebuffer.
bool RenderTargets::Copy(RenderTargetId source, RenderTargetId destination) {
    GLuint sourceFramebuffer = CameraFramebuffer();
    glm::ivec4 sourceRect = m_CameraViewport;
    if (source.kind == RenderTargetId::Kind::Temporary) {
        const Temporary* t = Find(source.nameId);
        if (!t) {
            Log::Error("Renderer: blit from the unknown temporary '{}'", ShaderProperty::Name(source.nameId));
            return false;
        }
        sourceFramebuffer = t->framebuffer;
        sourceRect = glm::ivec4(0, 0, t->size.x, t->size.y);
    }
    GLuint destFramebuffer = CameraFramebuffer();
    glm::ivec4 destRect = m_CameraViewport;
    if (destination.kind == RenderTargetId::Kind::Temporary) {
        const Temporary* d = Find(destination.nameId);
        if (!d) return false;
        destFramebuffer = d->framebuffer;
        destRect = glm::ivec4(0, 0, d->size.x, d->size.y);
    }
    if (destFramebuffer == sourceFramebuffer) return false;
    if (m_Frame.samples > 1) {
        // A multisampled frame copies only at its own size and format: through its resolve target.
        if (source.kind == RenderTargetId::Kind::CameraTarget) {
            sourceFramebuffer = ResolvedCameraFramebuffer();
        } else if (destination.kind == RenderTargetId::Kind::CameraTarget) {
            // Any scaling happens here, into the single-sampled resolve framebuffer, so the last
            // blit into the multisampled frame has equal rectangles.
            BlitColor(sourceFramebuffer, sourceRect, m_Frame.resolveFramebuffer, destRect);
            sourceFramebuffer = m_Frame.resolveFramebuffer;
            sourceRect = destRect;
        }
    }
    BlitColor(sourceFramebuffer, sourceRect, destFramebuffer, destRect);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    return true;
}

glm::ivec4 RenderTargets::RectOf(RenderTargetId target) {
    if (target.kind == RenderTargetId::Kind::CameraTarget) return m_CameraViewport;
    const Temporary* t = Find(target.nameId);
    return t ? glm::ivec4(0, 0, t->size.x, t->size.y) : glm::ivec4(0);
}

// The camera's target cannot be sampled while it is drawn into, so a copy stands in for it; a
// temporary gives its own texture, and an unknown name gives 0.
std::uint32_t RenderTargets::SourceTexture(RenderTargetId source) {
    if (source.kind == RenderTargetId::Kind::CameraTarget) return CopyCameraColor();
    const Temporary* t = Find(source.nameId);
    return t ? t->texture : 0u;
}

// Takes a fresh copy on each call, but reallocates the texture only when the viewport's size
// changes. The viewport's corner lands at 0, 0, so the texture holds just this camera's part of
// the frame.
std::uint32_t RenderTargets::CopyCameraColor() {
    const glm::ivec2 size(m_CameraViewport.z, m_CameraViewport.w);
    if (!m_CameraCopyTexture || m_CameraCopySize != size) {
        if (!m_CameraCopyTexture) glGenTextures(1, &m_CameraCopyTexture);
        if (!m_CameraCopyFramebuffer) glGenFramebuffers(1, &m_CameraCopyFramebuffer);
        glBindTexture(GL_TEXTURE_2D, m_CameraCopyTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, m_CameraCopyFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_CameraCopyTexture, 0);
        m_CameraCopySize = size;
        m_Resources.SetKind(m_CameraCopyTexture, DrawVariants::TextureKind(size.x, size.y, DrawVariants::kFiltered));
    }
    // From a multisampled frame this is its resolve: the same size on both sides.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, CameraFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_CameraCopyFramebuffer);
    const glm::ivec4 v = m_CameraViewport;
    glBlitFramebuffer(v.x, v.y, v.x + v.z, v.y + v.w, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, m_CurrentFramebuffer);
    static const int kCameraColor = ShaderProperty::Id("_CameraColorTexture");
    m_Globals.SetTexture(kCameraColor, m_CameraCopyTexture);
    return m_CameraCopyTexture;
}

// GL may hand out a deleted texture name again, so its recorded kind goes with it. The entry is
// emptied, not removed, which lets callers delete while looping over the pool.
void RenderTargets::Delete(Temporary& t) {
    if (t.texture) {
        glDeleteTextures(1, &t.texture);
        m_Resources.ForgetKind(t.texture);
    }
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    t = Temporary{};
}

// Names end with the camera: whatever was not released is freed here and its global cleared. An
// entry is deleted once more than idleFrames have passed since its last Acquire: with 60, one
// acquired in frame 100 is kept through 160 and goes at 161. The frame number must not run
// backwards, as the difference is unsigned.
void RenderTargets::EndCamera(std::uint64_t frame, std::uint64_t idleFrames) {
    for (Temporary& t : m_Temporaries) {
        if (t.inUse) m_Globals.ClearTexture(t.nameId);
        t.inUse = false;
    }
    // Targets an effect stopped asking for go after a while; steady frames reuse the pool.
    for (Temporary& t : m_Temporaries)
        if (frame - t.lastUsedFrame > idleFrames) Delete(t);
    std::erase_if(m_Temporaries, [](const Temporary& t) { return t.texture == 0; });
}

}  // namespace engine

/*
 * Brings up a desktop GL 3.3 core context with no window and draws into its own framebuffer.
 * Create goes in a fixed order: display, config, context, making it current, GLEW, then the render
 * targets, since each step uses what the one before produced. Handles are stored in the surface as
 * soon as they exist, so an early return lets the destructor undo just what was reached. Resize
 * comes back to AllocateTargets, which gives the same GL names new storage.
 */
#include "engine/render/EglSurfacelessSurface.h"

#include "engine/render/Gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// Mesa lists 10-bit configs before 8-bit ones; screenshots and readbacks expect exactly RGBA8.
EGLConfig ChooseRgba8Config(EGLDisplay display) {
    // No surface is ever made: the default (window surfaces only) would rule every config out.
    const EGLint wanted[] = {EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                             EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    // The first call passes no array and only asks how many configs match; the second fills an
    // array of that size.
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) return nullptr;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    for (EGLConfig config : configs) {
        EGLint r = 0, g = 0, b = 0, a = 0;
        eglGetConfigAttrib(display, config, EGL_RED_SIZE, &r);
        eglGetConfigAttrib(display, config, EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(display, config, EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(display, config, EGL_ALPHA_SIZE, &a);
        // The sizes passed to eglChooseConfig are minimums, so deeper configs match too; only this
        // exact comparison rules them out.
        if (r == 8 && g == 8 && b == 8 && a == 8) return config;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<EglSurfacelessSurface> EglSurfacelessSurface::Create(const SurfaceOptions& options, std::string& error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error = "eglGetPlatformDisplayEXT missing";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        error = "no surfaceless EGL display";
        return nullptr;
    }
    // From here the surface owns the initialised display, so every failure below ends in
    // eglTerminate through its destructor.
    std::unique_ptr<EglSurfacelessSurface> surface(new EglSurfacelessSurface());
    surface->m_Display = display;
    EGLConfig config = ChooseRgba8Config(display);
    if (!config || !eglBindAPI(EGL_OPENGL_API)) {
        error = "no RGBA8 desktop-GL EGL config";
        return nullptr;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = "eglCreateContext failed";
        return nullptr;
    }
    // Stored before it is made current: if that fails, the destructor still destroys the context,
    // and the GL names, all still 0, keep it from calling GL functions GLEW has not loaded.
    surface->m_Context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = "eglMakeCurrent without a surface failed";
        return nullptr;
    }
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // GLEW looks for a GLX display it does not need; every entry point is loaded all the same.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("glewInit: ") + reinterpret_cast<const char*>(glewGetErrorString(status));
        return nullptr;
    }
    // Drains errors left by the set-up, so that a later glGetError reports only what came after
    // it.
    while (glGetError() != GL_NO_ERROR) {
    }
    // At least one pixel each way, as an attachment of zero width or height makes a framebuffer
    // incomplete: 0 x 720 becomes 1 x 720.
    surface->m_Size = glm::max(options.size, glm::ivec2(1));
    surface->AllocateTargets();
    return surface;
}

// GL objects go first, while their context still exists; the context is released before it is
// destroyed, and the display is terminated last.
EglSurfacelessSurface::~EglSurfacelessSurface() {
    if (m_Context) {
        if (m_Framebuffer) glDeleteFramebuffers(1, &m_Framebuffer);
        if (m_Colour) glDeleteRenderbuffers(1, &m_Colour);
        if (m_Depth) glDeleteRenderbuffers(1, &m_Depth);
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }
    if (m_Display) eglTerminate(m_Display);
}

// Names are generated only once, so Framebuffer() returns the same value after a resize. The
// framebuffer is left bound on return.
void EglSurfacelessSurface::AllocateTargets() {
    if (!m_Framebuffer) glGenFramebuffers(1, &m_Framebuffer);
    if (!m_Colour) glGenRenderbuffers(1, &m_Colour);
    if (!m_Depth) glGenRenderbuffers(1, &m_Depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, m_Size.x, m_Size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, m_Size.x, m_Size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
}

void EglSurfacelessSurface::Present() { glFlush(); }

void EglSurfacelessSurface::Resize(glm::ivec2 size) {
    size = glm::max(size, glm::ivec2(1));
    // Compared after clamping, so asking for 0 x 0 on a 1 x 1 surface reallocates nothing.
    if (size == m_Size) return;
    m_Size = size;
    AllocateTargets();
}

}  // namespace engine

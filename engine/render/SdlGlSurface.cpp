/*
 * Creates an SDL window with a GL 3.3 core context, either on a display or through SDL's offscreen
 * driver, and forwards size, present, fullscreen and vsync calls to SDL. Creation runs in a fixed
 * order: driver hint, video subsystem, GL attributes, window, context, entry points, swap
 * interval. A failure at any of the steps up to the entry points returns null with a reason, and
 * the half-built surface releases what it had acquired.
 */
#include "engine/render/SdlGlSurface.h"

#include "engine/core/AppIdentity.h"
#include "engine/render/Gl.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace engine {
namespace {

bool LoadGl(std::string& error) {
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // On EGL contexts GLEW reports that it found no GLX display although every entry point loaded.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
        error = std::string("glewInit: ") + reinterpret_cast<const char*>(glewGetErrorString(status));
        return false;
    }
    // Empties the GL error queue, since glewInit can leave an error behind on a core context that
    // a later glGetError would blame on an unrelated call.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A tolerated status above does not prove that loading worked, so two functions the renderer
    // cannot do without are probed.
    if (!glCreateShader || !glBindVertexArray) {
        error = "GL entry points missing after glewInit";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlGlSurface> SdlGlSurface::Create(const SurfaceOptions& options, bool offscreen, std::string& error) {
    // Owned from the start, so each early return below runs the destructor. The constructor is
    // private, which rules out make_unique.
    std::unique_ptr<SdlGlSurface> surface(new SdlGlSurface());
    surface->m_Offscreen = offscreen;
    // The driver is chosen when the video subsystem starts; without a display SDL would try
    // Wayland, print an error and fall back on its own, so name the driver.
    if (offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after a successful start, so that the destructor's SDL_QuitSubSystem balances
    // exactly one init.
    surface->m_VideoInitialised = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The hint has no effect if video was already running under another driver, so the actual one
    // is compared in both directions: a window request that landed on "offscreen" fails just as an
    // offscreen request on "x11" does. A null driver counts as not offscreen.
    if (offscreen != (driver && std::strcmp(driver, "offscreen") == 0)) {
        error = std::string("SDL started the '") + (driver ? driver : "?") + "' video driver";
        return nullptr;
    }

    // Attributes must be set before the window is created, because SDL picks its pixel format from
    // them; the reset drops values left by an earlier surface.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen && !offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const std::string& title = options.title.empty() ? AppIdentity::Get().title : options.title;
    surface->m_Window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         options.size.x, options.size.y, flags);
    if (!surface->m_Window) {
        error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return nullptr;
    }
    surface->m_Context = SDL_GL_CreateContext(surface->m_Window);
    if (!surface->m_Context) {
        error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        return nullptr;
    }
    if (!LoadGl(error)) return nullptr;
    // Offscreen frames never wait; a window without vsync must not either (drivers differ).
    if (offscreen) SDL_GL_SetSwapInterval(0);
    else surface->SetVsync(options.vsync);
    return surface;
}

SdlGlSurface::~SdlGlSurface() {
    // Reverse order of creation: the context goes before its window, and both before the video
    // subsystem. Each test skips what a failed Create never reached.
    if (m_Context) SDL_GL_DeleteContext(m_Context);
    if (m_Window) SDL_DestroyWindow(m_Window);
    if (m_VideoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 SdlGlSurface::DrawableSize() const {
    int w = 0;
    int h = 0;
    // Pixels, not window units: on a high-DPI display at scale 2, an 800 x 600 window can have a
    // 1600 x 1200 drawable.
    SDL_GL_GetDrawableSize(m_Window, &w, &h);
    return {w, h};
}

glm::ivec2 SdlGlSurface::WindowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(m_Window, &w, &h);
    return {w, h};
}

void SdlGlSurface::Present() { SDL_GL_SwapWindow(m_Window); }

bool SdlGlSurface::IsFullscreen() const {
    // Either kind of fullscreen counts; the desktop flag contains the plain fullscreen bit, so the
    // test is for any bit set, not for equality.
    return (SDL_GetWindowFlags(m_Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool SdlGlSurface::SetFullscreen(bool fullscreen) {
    if (m_Offscreen) return false;
    return SDL_SetWindowFullscreen(m_Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void SdlGlSurface::Resize(glm::ivec2 size) { SDL_SetWindowSize(m_Window, size.x, size.y); }

bool SdlGlSurface::SetVsync(bool vsync) {
    if (m_Offscreen) return false;
    // The swap interval belongs to the current GL context, so this surface's context must be
    // current on the calling thread. The result tells whether the driver accepted the setting.
    if (!vsync) return SDL_GL_SetSwapInterval(0) == 0;
    // Adaptive first (-1: a late frame tears instead of waiting a whole refresh), where the
    // driver has it; else plain.
    return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

}  // namespace engine

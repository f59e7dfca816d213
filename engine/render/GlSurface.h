#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

/// Where frames go. Auto: a window when there is a display, else offscreen (SDL's offscreen
/// driver on EGL, falling back to EGL surfaceless). None keeps no window and no GL at all.
enum class VideoBackend { Auto, Window, SdlOffscreen, EglSurfaceless, None };

struct SurfaceOptions {
    VideoBackend backend = VideoBackend::Auto;
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    /// Windows only; offscreen frames never wait.
    bool vsync = true;
    /// Of a window; empty: the program's title (AppIdentity).
    std::string title;
};

/// A current OpenGL 3.3 core context and the framebuffer frames are drawn into. Creating one
/// makes its context current for the rest of its life; one at a time.
class GlSurface {
public:
    virtual ~GlSurface() = default;

    /// Tries the backends `options` allow, in order, and logs one line naming the one taken.
    /// Null when none works (the reason is logged).
    static std::unique_ptr<GlSurface> Create(const SurfaceOptions& options);

    /// Mesa unloads its driver when the last context goes, taking the caches its globals hold
    /// (leak checkers then report them) and compiling everything again for the next context (every
    /// render test makes one). Called before the first context; the driver then stays loaded.
    static void KeepDriversResident();

    /// Pixels of the framebuffer; what the frame and the UI are laid out in.
    virtual glm::ivec2 DrawableSize() const = 0;
    /// Window coordinates of SDL's mouse and touch events (equal to DrawableSize without HiDPI).
    virtual glm::ivec2 WindowSize() const { return DrawableSize(); }
    /// The GL framebuffer the frame is drawn into (0 for a window's own).
    virtual std::uint32_t Framebuffer() const = 0;
    virtual void Present() = 0;

    virtual bool IsFullscreen() const { return false; }
    /// Returns false when the backend has no fullscreen (offscreen).
    virtual bool SetFullscreen(bool /*fullscreen*/) { return false; }
    /// Offscreen targets take the size at once; a window asks its window manager.
    virtual void Resize(glm::ivec2 size) = 0;
    /// Makes Present wait for the display's refresh (adaptive where the driver has it: a late
    /// frame is shown at once instead of a whole refresh later) or not. False when the backend
    /// has no display to wait for (offscreen) or the driver refused.
    virtual bool SetVsync(bool /*vsync*/) { return false; }

    virtual VideoBackend Backend() const = 0;
    bool IsOffscreen() const { return Backend() != VideoBackend::Window; }
    /// Null for EGL surfaceless.
    virtual SDL_Window* Window() const { return nullptr; }
};

/// True when SDL could open a window here (an X11 or Wayland display and no offscreen driver forced).
bool HasDisplay();
const char* VideoBackendName(VideoBackend backend);

}  // namespace engine

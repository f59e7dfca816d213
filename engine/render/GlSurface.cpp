/*
 * Chooses where frames are drawn by trying the backends in order: a window, SDL's offscreen
 * driver, then EGL surfaceless. Each failure is gathered into one text, so the final error tells
 * why every attempt failed. The driver libraries are pinned in memory before the first context is
 * made.
 */
#include "engine/render/GlSurface.h"

#include "engine/core/Log.h"
#include "engine/render/EglSurfacelessSurface.h"
#include "engine/render/SdlGlSurface.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

namespace engine {
void GlSurface::KeepDriversResident() {
    static bool done = false;
    if (done) return;
    done = true;
    // RTLD_NODELETE keeps a library mapped even after its last close, so the handles dlopen
    // returns need not be kept.
    const int flags = RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE;
    for (const char* library : {"libEGL_mesa.so.0", "libGLX_mesa.so.0"}) dlopen(library, flags);
    std::string folders;
    // A custom folder goes in front of the usual ones and is therefore tried first.
    if (const char* custom = std::getenv("LIBGL_DRIVERS_PATH")) folders = std::string(custom) + ":";
    folders += "/usr/lib/x86_64-linux-gnu/dri:/usr/lib/aarch64-linux-gnu/dri:/usr/lib64/dri:/usr/lib/dri";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // Without a further colon, find returns npos and min turns it into the end of the text.
        // The last folder is then still tried, and start moves past the end to finish the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string driver = folders.substr(start, end - start) + "/swrast_dri.so";
        // An empty entry, as between two colons, is skipped. The first driver that loads ends the
        // search.
        if (end > start && dlopen(driver.c_str(), flags)) break;
        start = end + 1;
    }
}

bool HasDisplay() {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced && (std::strcmp(forced, "offscreen") == 0 || std::strcmp(forced, "dummy") == 0)) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && *x11) || (wayland && *wayland);
}

const char* VideoBackendName(VideoBackend backend) {
    switch (backend) {
        case VideoBackend::Auto: return "auto";
        case VideoBackend::Window: return "window";
        case VideoBackend::SdlOffscreen: return "SDL offscreen driver on EGL";
        case VideoBackend::EglSurfaceless: return "EGL surfaceless";
        case VideoBackend::None: return "none";
    }
    return "?";
}

std::unique_ptr<GlSurface> GlSurface::Create(const SurfaceOptions& options) {
    std::string error;
    std::string failures;
    // Moves the latest error into the list and clears it, so the next backend starts with an empty
    // one. Two failures read as "window: ...; SDL offscreen: ...".
    auto note = [&](const char* what) {
        if (!failures.empty()) failures += "; ";
        failures += std::string(what) + ": " + error;
        error.clear();
    };
    const VideoBackend wanted = options.backend;
    // Leaves before any driver is loaded, and without logging, since having no surface is what was
    // asked for.
    if (wanted == VideoBackend::None) return nullptr;
    KeepDriversResident();
    if (wanted == VideoBackend::Window || (wanted == VideoBackend::Auto && HasDisplay())) {
        if (auto s = SdlGlSurface::Create(options, false, error)) {
            const glm::ivec2 size = s->DrawableSize();
            Log::Info("Video: window {}x{} ({} driver)", size.x, size.y, SDL_GetCurrentVideoDriver());
            return s;
        }
        note("window");
        // An explicit request for a window never turns into an offscreen surface; only Auto goes
        // on from here.
        if (wanted == VideoBackend::Window) {
            Log::Error("Video: no window ({})", failures);
            return nullptr;
        }
    }
    const char* reason = wanted == VideoBackend::Auto ? "no display; " : "";
    if (wanted == VideoBackend::Auto || wanted == VideoBackend::SdlOffscreen) {
        if (auto s = SdlGlSurface::Create(options, true, error)) {
            const glm::ivec2 size = s->DrawableSize();
            Log::Info("Video: {}rendering offscreen {}x{} through the {}", reason, size.x, size.y,
                      VideoBackendName(VideoBackend::SdlOffscreen));
            return s;
        }
        note("SDL offscreen");
    }
    // The last resort for Auto and SdlOffscreen as well as the direct choice, so a caller who
    // asked for SDL offscreen may get this backend.
    if (auto s = EglSurfacelessSurface::Create(options, error)) {
        Log::Info("Video: {}rendering offscreen {}x{} through {}", reason, options.size.x, options.size.y,
                  VideoBackendName(VideoBackend::EglSurfaceless));
        return s;
    }
    note("EGL surfaceless");
    Log::Error("Video: no GL context ({})", failures);
    return nullptr;
}

}  // namespace engine

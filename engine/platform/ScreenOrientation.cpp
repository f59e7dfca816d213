/*
 * Passes orientation requests to one process-wide handler, or logs the first request when none is
 * installed. Both globals are unlocked.
 */
#include "engine/platform/ScreenOrientation.h"

#include "engine/core/Log.h"

#include <utility>

namespace engine {
namespace {
ScreenOrientation::Handler g_Handler;
bool g_DesktopNoted = false;

const char* NameOf(Orientation orientation) {
    switch (orientation) {
    case Orientation::Portrait: return "portrait";
    case Orientation::PortraitUpsideDown: return "portrait upside down";
    case Orientation::LandscapeLeft: return "landscape left";
    case Orientation::LandscapeRight: return "landscape right";
    }
    // Reached only by a value cast from outside the enum.
    return "unknown";
}
}  // namespace

void ScreenOrientation::Set(Orientation orientation) {
    if (g_Handler) {
        g_Handler(orientation);
        return;
    }
    // Once per process: a host may ask on every resume.
    if (g_DesktopNoted) return;
    // Never reset, so installing and later removing a handler does not bring the message back.
    g_DesktopNoted = true;
    Log::Info("ScreenOrientation: this screen cannot turn; {} ignored", NameOf(orientation));
}

ScreenOrientation::Handler ScreenOrientation::SetHandler(Handler handler) {
    // A moved-from std::function has an unspecified state, so the next line must assign it, even
    // when the new handler is empty.
    Handler previous = std::move(g_Handler);
    g_Handler = std::move(handler);
    return previous;
}

}  // namespace engine

#pragma once

#include <functional>

namespace engine {

/// Which way up the game is drawn on a phone's screen.
enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

/// Turning the screen. A desktop window cannot turn, so by default a request is only noted (one
/// log line for the process) and nothing changes; a phone build installs the handler that turns
/// its screen. Main thread only.
class ScreenOrientation {
public:
    using Handler = std::function<void(Orientation)>;

    /// Hands `orientation` to the installed handler, or to the desktop's default.
    static void Set(Orientation orientation);
    /// Replaces the handler; an empty one puts the desktop's default back. Returns the previous one.
    static Handler SetHandler(Handler handler);
};

}  // namespace engine

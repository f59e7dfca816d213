#pragma once

#include <glm/glm.hpp>

namespace engine {

/// How many pixels the 3D frame (sky, scene, the pipeline's passes and screen effects) is drawn
/// with for a window of a given size. At full size the cameras draw straight into the window;
/// smaller, they draw into an offscreen target of this size that is stretched onto the window
/// (filtered) before the UI, which always has the window's own pixels.
///
/// The stretch is a pass over the whole window: on llvmpipe at two rasteriser threads it costs
/// 5-6 ms of a 1280x720 frame whatever the frame's size, so a scale saves time only well below 1
/// (the crowd's frame: 18-20 ms at 1, 12-15 ms at 0.5), most where screen effects pass over the
/// frame (their copies of the camera's colour get cheaper offscreen as well: the same format on
/// both sides).
struct RenderResolution {
    static constexpr float kMinScale = 0.25f;
    static constexpr float kMaxScale = 1.0f;

    /// Share of the window's rows (and columns) the frame has; kept within kMinScale..kMaxScale.
    float scale = 1.0f;
    /// Rows the frame has at most once scaled, the columns following the window's aspect; 0: no
    /// limit. A high-resolution window then costs a small device what a small window would.
    int maxRows = 0;

    /// `scale` within kMinScale..kMaxScale (a NaN gives full size).
    static float ClampScale(float scale);
    /// The frame's pixels for a window of `window` pixels: `window` itself when neither the scale
    /// nor the limit cuts it, and never less than 1 x 1.
    glm::ivec2 SizeFor(glm::ivec2 window) const;
};

}  // namespace engine

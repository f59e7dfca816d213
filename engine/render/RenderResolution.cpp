/*
 * Turns a window size into the 3D frame's size: the rows are settled first, by scale and then by
 * limit, and the columns follow from them.
 */
#include "engine/render/RenderResolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

float RenderResolution::ClampScale(float scale) {
    if (!(scale == scale)) return kMaxScale;  // NaN
    return std::clamp(scale, kMinScale, kMaxScale);
}

glm::ivec2 RenderResolution::SizeFor(glm::ivec2 window) const {
    window = glm::max(window, glm::ivec2(1));
    const float s = ClampScale(scale);
    int rows = s >= kMaxScale ? window.y : static_cast<int>(std::lround(static_cast<double>(window.y) * s));
    // A 1920x1080 window at scale 0.5 has 540 rows here; a limit of 360 lowers them to 360, and
    // the columns become 640.
    if (maxRows > 0) rows = std::min(rows, maxRows);
    rows = std::max(rows, 1);
    if (rows == window.y) return window;
    // The columns keep the window's aspect, so the stretch scales both axes alike.
    const double share = static_cast<double>(rows) / static_cast<double>(window.y);
    const int columns = std::max(1, static_cast<int>(std::lround(static_cast<double>(window.x) * share)));
    return {std::min(columns, window.x), rows};
}

}  // namespace engine

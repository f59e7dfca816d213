#pragma once

#include <glm/glm.hpp>

namespace engine {

/// An axis-aligned rectangle. Which way y points depends on where it comes from: canvas rects
/// are y-up (min is the bottom-left corner), screen rects are y-down pixels (min is top-left).
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    /// Half-open, so a point on the edge shared by two neighbours belongs to exactly one.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }

    friend bool operator==(const UiRect&, const UiRect&) = default;
};

}  // namespace engine

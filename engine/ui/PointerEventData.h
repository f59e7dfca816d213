#pragma once

#include <glm/glm.hpp>

namespace engine {

/// What a PointerHandler is told about a pointer it holds. Positions are window pixels
/// (origin top-left, y down).
struct PointerEventData {
    /// PointerEvent::kMousePointerId for the mouse, else the finger.
    int pointerId = 0;
    glm::vec2 position{0.0f};
    /// Movement since the previous event of this pointer.
    glm::vec2 delta{0.0f};
    /// Where this pointer went down.
    glm::vec2 pressPosition{0.0f};
    /// Window pixels per canvas unit of the canvas the handler is drawn in.
    float canvasScale = 1.0f;
    /// Up only: the pointer was released over this same handler (a press, for a button).
    bool releasedOverHandler = false;
};

}  // namespace engine

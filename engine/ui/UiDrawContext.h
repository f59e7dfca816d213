#pragma once

#include "engine/ui/UiRect.h"

#include <glm/glm.hpp>

namespace engine {

class GlyphAtlas;
class OverlayList;

/// What a graphic needs to add its quads for one frame. Lives for one draw call.
struct UiDrawContext {
    OverlayList& overlay;
    GlyphAtlas& atlas;
    /// The graphic's rect in window pixels, y-down (min is the top-left corner), scale included.
    UiRect screenRect;
    /// The rect's width and height in its own canvas units, before any scale.
    glm::vec2 localSize{0.0f};
    /// Product of the local scales of the object and its ancestors up to the canvas.
    glm::vec2 scale{1.0f};
    /// Window pixels per canvas unit.
    float canvasScale = 1.0f;
    /// Combined CanvasGroup alpha; > 0 (hidden subtrees are not drawn at all).
    float alpha = 1.0f;
};

}  // namespace engine

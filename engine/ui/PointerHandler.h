#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

/// A component that takes pointers. When a pointer goes down on a raycast-target graphic, the
/// first enabled handler on that graphic's object or its ancestors (up to the canvas) takes the
/// pointer and receives all of its events until it is lifted: each pointer id independently, so
/// several fingers can hold several handlers. If the handler stops being able to take pointers
/// while holding one (deactivated, disabled, its graphic no longer a raycast target, its
/// CanvasGroup hiding it or switched to not take touches) it gets OnPointerCancel instead of
/// OnPointerUp.
class PointerHandler : public Component {
public:
    /// True for surfaces that turn drags into looking (LookPad): a pointer over them is not
    /// "over the UI" for the game's own look control.
    virtual bool IsLookSurface() const { return false; }

protected:
    friend class UiSystem;
    virtual void OnPointerDown(const PointerEventData& /*event*/) {}
    /// A move of a pointer this handler holds, wherever it is now.
    virtual void OnPointerDrag(const PointerEventData& /*event*/) {}
    virtual void OnPointerUp(const PointerEventData& /*event*/) {}
    virtual void OnPointerCancel(const PointerEventData& /*event*/) {}
};

}  // namespace engine

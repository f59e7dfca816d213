#pragma once

#include "engine/core/Component.h"

/// Base of everything the player can mark. The aim ray finds it through a collider whose object
/// carries the tag "CanMark" and this component.
class CanMark : public engine::Component {
public:
    /// The scene tag of a markable object's collider object.
    static constexpr const char* kTag = "CanMark";

    bool IsMarked = false;
    /// True when this object is the anomaly of the current night: a mark is correct exactly then.
    bool IsAbnormal = false;

    /// Marks the object; kinds add their own reaction.
    virtual void Marked() { IsMarked = true; }
};

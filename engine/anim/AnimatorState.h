#pragma once

#include "engine/anim/Motion.h"

#include <string>

namespace engine {

/// A state of a controller: what plays while the animator is in it.
struct AnimatorState {
    std::string name;
    Motion motion;
    /// Multiplies the animator's speed for this state's time.
    float speed = 1.0f;
};

}  // namespace engine

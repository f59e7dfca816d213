#pragma once

#include "engine/anim/AnimatorCondition.h"

#include <optional>
#include <vector>

namespace engine {

/// A way from one state (or from any state) to another. It fires when all its conditions hold
/// and, with an exit time, once the source state's normalised time reached it.
struct AnimatorTransition {
    static constexpr int kAnyState = -1;

    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    /// Cross-fade length in seconds of animator time; 0 switches at once.
    float duration = 0.25f;
    /// In cycles of the source state's motion (1 is the end of its first cycle). Not used by
    /// transitions from any state.
    std::optional<float> exitTime;
    /// A transition from any state normally skips the state it leads to.
    bool canTransitionToSelf = false;
};

}  // namespace engine

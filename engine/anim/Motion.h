#pragma once

#include <functional>

namespace engine {

class AnimatorParameters;
class Pose;

/// A procedural animation: a function of the state's time (seconds, wrapped into one cycle for a
/// looping motion, held at the end for one that does not loop) and the animator's parameters
/// that writes a pose. The pose it gets is the skeleton's rest pose: it sets only the joints it
/// moves. Written into a pose the animator owns, so evaluating allocates nothing.
struct Motion {
    using Evaluate = std::function<void(float time, const AnimatorParameters& parameters, Pose& pose)>;

    Evaluate evaluate;
    /// Seconds of one cycle; normalised time and exit times count in cycles of it.
    float length = 1.0f;
    bool loop = true;
};

}  // namespace engine

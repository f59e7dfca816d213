#pragma once

#include "engine/core/Component.h"

/// Scene decoration that spins its object about its own axes. Game time: the speed-up spins it
/// three times faster.
class Rotator : public engine::Component {
public:
    /// Degrees per second.
    float speed = 0.0f;
    bool ForwardX = false;
    bool ForwardY = false;
    bool ForwardZ = false;
    bool ReverseX = false;
    bool ReverseY = false;
    bool ReverseZ = false;

protected:
    void Update() override;
};

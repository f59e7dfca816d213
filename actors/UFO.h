#pragma once

#include "actors/CanMark.h"

/// A flying saucer hanging over the yard, turning slowly about its own up axis (game time, so the
/// speed-up hurries it). It does nothing else: passing with it there fails the night, marking it
/// finds it.
class UFO : public CanMark {
public:
    /// Degrees a second of game time.
    float speed = 30.0f;

protected:
    void Update() override;
};

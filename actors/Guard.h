#pragma once

#include "actors/Actor.h"
#include "engine/anim/Animator.h"

/// An armed guard of the yard: marked, it is shot 2.5 real seconds later and lies dead until the
/// next night resets it.
class Guard : public Actor {
public:
    static constexpr float kShotDelay = 2.5f;

    const int MARKED = engine::Animator::StringToHash("Marked");
    const int RESET = engine::Animator::StringToHash("Reset");
    const int DEATH = engine::Animator::StringToHash("Death");
    const int FRONT = engine::Animator::StringToHash("Front");

    engine::Ref<engine::Animator> animator;

    void Marked() override;
    /// Clears a previous mark.
    void ResetStatus();
};

#pragma once

#include "actors/Actor.h"
#include "engine/anim/Animator.h"

/// An armed guard of the yard: marked, it is shot 2.5 real seconds later (by the nearest guard
/// still standing) and lies dead until the next night resets it.
class Guard : public Actor {
public:
    static constexpr float kShotDelay = 2.5f;
    /// Metres a rifle shot is heard across: far beyond the yard, so the tower hears a shot at the
    /// gate nearly as loud as one below it.
    static constexpr float kShotHearing = 1000.0f;
    /// Real seconds the muzzle flash is lit.
    static constexpr float kMuzzleFlashSeconds = 0.05f;

    const int MARKED = engine::Animator::StringToHash("Marked");
    const int RESET = engine::Animator::StringToHash("Reset");
    const int DEATH = engine::Animator::StringToHash("Death");
    const int FRONT = engine::Animator::StringToHash("Front");

    engine::Ref<engine::Animator> animator;

    void Marked() override;
    /// Clears a previous mark.
    void ResetStatus();
    /// Fires the rifle: the shot, heard from the muzzle, and a flash there for kMuzzleFlashSeconds.
    void Shoot();
    /// Where the rifle's barrel ends (world space); the guard's chest height without a rifle.
    glm::vec3 MuzzlePosition() const;
};

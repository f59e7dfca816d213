#pragma once

#include "actors/CanMark.h"
#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/Timers.h"

#include <vector>

namespace engine {
class RigidBody;
}

/// A monster somewhere in or around the yard. One that can attack growls from its first frame
/// (a positional loop) and strikes after `attackCountdown` seconds of real time, ending the run;
/// the speed-up does not hurry it. Marked, it is shot two seconds later (real time): the growl
/// stops, the pending attack is called off, and it falls, in its death pose or limp.
class Monster : public CanMark {
public:
    /// Seconds of real time the lookout has between the mark and the shot.
    static constexpr float kShotDelay = 2.0f;
    /// How far the growl carries, metres.
    static constexpr float kGrowlHearing = 150.0f;

    const int DEATH = engine::Animator::StringToHash("Death");
    engine::Ref<engine::Animator> animator;
    /// The parts that fall freely when it is shot without a death pose; kinematic until then.
    std::vector<engine::Ref<engine::RigidBody>> rigidbodies;
    /// Shot, it plays its "Death" fall instead of going limp.
    bool DeathPose = false;
    bool CanAttack = false;
    /// Seconds of real time from its first frame to the attack.
    float attackCountdown = 5.0f;

    void Marked() override;
    void Attack();

    bool Attacked() const { return m_Attacked; }
    bool Shot() const { return m_Shot; }
    bool AttackPending() const { return attackTimer.IsPending(); }

protected:
    void Start() override;
    /// Keeps the growl's caption up while it growls.
    void Update() override;
    void OnDestroy() override;

private:
    void Shoot();

    engine::TimerHandle attackTimer;
    bool m_Growling = false;
    bool m_Attacked = false;
    bool m_Shot = false;
    double m_NextCaption = 0.0;
};

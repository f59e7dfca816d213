#pragma once

#include "content/character/MonsterLook.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Pose.h"
#include "engine/anim/Skeleton.h"

#include <memory>

namespace content {

/// How a monster holds itself while nothing has happened to it.
enum class MonsterStance {
    /// Standing bent at the hips and knees, the head thrust forward on its long neck, the arms
    /// hanging to the shins, claws half closed.
    Hunched,
    /// Flat on a wall face, facing it, limbs splayed to grip it, the head turned round over the
    /// shoulder to the yard behind it. The figure's origin is then kClingLift above the foot of
    /// the wall and kClingWallGap out from it.
    Clinging,
};

/// Metres the clinging figure's own origin (its soles, were it standing) sits above the foot of
/// the wall: its hips about 2.1 m up, its highest hand at the top of a 3.5 m wall.
inline constexpr float kClingLift = 0.75f;
/// Metres from the clinging figure's middle to the wall face ahead of it.
inline constexpr float kClingWallGap = 0.2f;

/// Parameters of a monster's controller, as the game's Monster sets them.
namespace monster_param {
/// Trigger: it is shot and falls where it stands.
inline constexpr const char* kDeath = "Death";
}  // namespace monster_param

/// State names of a monster's controller.
namespace monster_state {
inline constexpr const char* kIdle = "Idle";
inline constexpr const char* kFall = "Fall";
}  // namespace monster_state

/// The kit's joints at a monster's measures (MonsterMeasures); one per look, shared.
std::shared_ptr<const engine::Skeleton> MonsterSkeleton(const MonsterLook& look);

/// A monster's state machine: its stance's idle (it breathes, sways, cocks its head, twitches
/// its claws; every period divides twelve seconds) and, on the "Death" trigger, a fall to the
/// ground where it stands, forwards or backwards, ending in `LimpPose`. Shared by every monster
/// of that look, stance and fall.
std::shared_ptr<const engine::AnimatorController> MonsterController(const MonsterLook& look, MonsterStance stance, bool fallsForwards);

/// A dead monster's pose in its own space: straight, the arms and legs flung out in the plane of
/// the body (so it lies flat on its front or its back), the head rolled to one side.
std::shared_ptr<const engine::Pose> MonsterLimpPose(const MonsterLook& look);

}  // namespace content

#pragma once

#include "actors/DistortionMark.h"

#include "content/character/CharacterSkeleton.h"
#include "engine/anim/AnimatorController.h"

#include <glm/glm.hpp>

#include <memory>

namespace content {

/// Parameters of the kit's controllers, named as the game's actors set them.
namespace param {
/// Float: 0 standing, 1 walking, 2 running.
inline constexpr const char* kSpeed = "Speed";
/// Float 0, 1 or 2: which of the three idle poses an evacuee stands in.
inline constexpr const char* kPose = "Pose";
inline constexpr const char* kMarked = "Marked";  // trigger: hands up
inline constexpr const char* kReset = "Reset";    // trigger: back to the idle of "Pose"
inline constexpr const char* kSit = "Sit";        // trigger
inline constexpr const char* kDance = "Dance";    // trigger
inline constexpr const char* kKowtow = "Kowtow";  // trigger
/// Bool: the shot lands and the figure falls, forwards while "Front" holds, else backwards.
inline constexpr const char* kDeath = "Death";
inline constexpr const char* kFront = "Front";
/// Bool: the twisted, swaying anomaly; set by the distortion object while it is shown.
inline constexpr const char* kTwisted = DistortionMark::kTwistedParameter;
}  // namespace param

/// State names of the kit's controllers.
namespace state {
inline constexpr const char* kIdle = "Idle";                    // Pose 0: standing relaxed
inline constexpr const char* kIdleArmsCrossed = "ArmsCrossed";  // Pose 1
inline constexpr const char* kIdleHandsBehind = "HandsBehind";  // Pose 2: hands behind the back, looking around
inline constexpr const char* kWalk = "Walk";
inline constexpr const char* kRun = "Run";
inline constexpr const char* kHandsUp = "HandsUp";
inline constexpr const char* kFallForward = "FallForward";
inline constexpr const char* kFallBackward = "FallBackward";
inline constexpr const char* kSit = "Sit";
inline constexpr const char* kDance = "Dance";
inline constexpr const char* kKowtow = "Kowtow";
inline constexpr const char* kTwisted = "Twisted";
}  // namespace state

/// How an evacuee stands while nothing else is asked of it.
enum class IdleStyle {
    Calm,
    /// Every idle pose shakes the head, fast and without stopping (the head shaker).
    HeadShaking,
};

/// Seconds every cross-fade of the kit's controllers takes (the falls are quicker).
inline constexpr float kCrossFade = 0.25f;

/// The evacuees' state machine for figures of `measures`: three idles by "Pose", walk and run by
/// "Speed", hands up on "Marked", the falls on "Death" and "Front", sitting, dancing and
/// kowtowing on their triggers, the twisted sway while "Twisted" holds, and "Reset" back to
/// the idle from anywhere. Shared by every figure of those measures and style.
std::shared_ptr<const engine::AnimatorController> EvacueeController(const BodyMeasures& measures,
                                                                    IdleStyle style = IdleStyle::Calm);

/// The guards' state machine: idle holding the rifle across the chest, hands up on "Marked",
/// the falls on "Death" and "Front", "Reset" back to the idle.
std::shared_ptr<const engine::AnimatorController> GuardController(const BodyMeasures& measures);

/// The rifle's pose in the right hand's space (its grip in the hand, the barrel along its +Z) so
/// that the guard's idle holds it across the chest with the left hand on the fore-end.
glm::mat4 GuardRifleInHand(const BodyMeasures& measures);

}  // namespace content

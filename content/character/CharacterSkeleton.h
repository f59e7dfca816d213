#pragma once

#include "engine/anim/Skeleton.h"

#include <memory>

namespace content {

/// Joint indices of the kit's skeleton: every figure has the same joints in this order, so
/// motions and part tables name joints by these and never look names up per frame. ".L" is the
/// figure's own left, on its -X side (it faces +Z).
enum KitJoint : int {
    kHips,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kShoulderL,
    kArmL,
    kForearmL,
    kHandL,
    kShoulderR,
    kArmR,
    kForearmR,
    kHandR,
    kThighL,
    kShinL,
    kFootL,
    kThighR,
    kShinR,
    kFootR,
    kKitJointCount
};

/// By side: [0] left, [1] right.
inline constexpr int kShoulder[2] = {kShoulderL, kShoulderR};
inline constexpr int kArm[2] = {kArmL, kArmR};
inline constexpr int kForearm[2] = {kForearmL, kForearmR};
inline constexpr int kHand[2] = {kHandL, kHandR};
inline constexpr int kThigh[2] = {kThighL, kThighR};
inline constexpr int kShin[2] = {kShinL, kShinR};
inline constexpr int kFoot[2] = {kFootL, kFootR};

/// The joint names, by KitJoint.
const char* KitJointName(int joint);

/// Body measures in metres for a figure `height` tall of `build` width (1 is average); every
/// length scales with the height, widths also with the build.
struct BodyMeasures {
    float scale = 1.0f;  // height / 1.70
    float build = 1.0f;

    float hipsHeight = 0.93f;
    float spineLength = 0.10f;    // hips to spine
    float waistLength = 0.17f;    // spine to chest
    float chestLength = 0.22f;    // chest to neck
    float neckLength = 0.08f;     // neck to head
    float shoulderWidth = 0.06f;  // chest centre to the shoulder joint, sideways
    float shoulderRise = 0.17f;
    float collarLength = 0.125f;  // shoulder joint to the top of the arm, sideways
    float upperArm = 0.28f;
    float forearm = 0.25f;
    float hipWidth = 0.095f;  // hips centre to the thigh joint, sideways
    float hipDrop = 0.04f;
    float thigh = 0.42f;
    float shin = 0.39f;
    /// Head sphere: centre above the head joint, radius.
    float headCentre = 0.09f;
    float headRadius = 0.105f;

    static BodyMeasures For(float height, float build);
};

/// The skeleton of a figure of these measures, standing at rest with its arms down: one per
/// measures, shared by every figure built to them.
std::shared_ptr<const engine::Skeleton> KitSkeleton(const BodyMeasures& measures);
/// A new skeleton of the kit's joints for `measures`, shared with no one: for a figure whose
/// measures are not a person's (KitSkeleton keys its figures by height and build alone).
std::shared_ptr<engine::Skeleton> BuildKitSkeleton(const BodyMeasures& measures);

}  // namespace content

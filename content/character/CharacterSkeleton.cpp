/*
 * Turns a height and build into body measures, and those into a joint hierarchy whose indices are
 * the KitJoint values. BodyMeasures::For scales the default figure, BuildKitSkeleton lays out the
 * joints from the result, and KitSkeleton caches what it builds. The name table, the enum and the
 * order of the AddJoint calls must agree, so a new joint has to go into all three at the same
 * place.
 */
#include "content/character/CharacterSkeleton.h"

#include <cmath>
#include <map>
#include <utility>

namespace content {
namespace {

constexpr const char* kNames[kKitJointCount] = {
    "hips",  "spine",     "chest",  "neck",    "head",   "shoulder.L", "arm.L",   "forearm.L", "hand.L", "shoulder.R",
    "arm.R", "forearm.R", "hand.R", "thigh.L", "shin.L", "foot.L",     "thigh.R", "shin.R",    "foot.R",
};

}  // namespace

// An index outside the table, kKitJointCount included, gives an empty string, not null.
const char* KitJointName(int joint) { return joint >= 0 && joint < kKitJointCount ? kNames[joint] : ""; }

BodyMeasures BodyMeasures::For(float height, float build) {
    BodyMeasures m;
    const float s = height / 1.70f;
    m.scale = s;
    m.build = build;
    for (float* length : {&m.hipsHeight, &m.spineLength, &m.waistLength, &m.chestLength, &m.neckLength, &m.shoulderRise,
                          &m.upperArm, &m.forearm, &m.hipDrop, &m.thigh, &m.shin, &m.headCentre, &m.headRadius})
        *length *= s;
    // Widths take both factors: height 1.87 and build 0.8 give s = 1.1 and hipWidth 0.095 * 1.1 *
    // 0.8 = 0.0836.
    for (float* width : {&m.shoulderWidth, &m.collarLength, &m.hipWidth}) *width *= s * build;
    return m;
}

std::shared_ptr<const engine::Skeleton> KitSkeleton(const BodyMeasures& m) {
    // A handful of measures in a run (evacuees, guards, the odd tall one): keep them all.
    static std::map<std::pair<int, int>, std::shared_ptr<const engine::Skeleton>> cache;
    // Rounding to thousandths gives floats an exact key; height 1.56 has scale 0.9176 and key 918.
    // Measures that round alike share whichever skeleton was built first.
    const std::pair<int, int> key{static_cast<int>(std::lround(m.scale * 1000.0f)),
                                  static_cast<int>(std::lround(m.build * 1000.0f))};
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<const engine::Skeleton> skeleton = BuildKitSkeleton(m);
    cache.emplace(key, skeleton);
    return skeleton;
}

std::shared_ptr<engine::Skeleton> BuildKitSkeleton(const BodyMeasures& m) {
    auto skeleton = std::make_shared<engine::Skeleton>();
    engine::Skeleton& s = *skeleton;
    s.AddJoint(kNames[kHips], -1, {0.0f, m.hipsHeight, 0.0f});
    s.AddJoint(kNames[kSpine], kHips, {0.0f, m.spineLength, 0.0f});
    s.AddJoint(kNames[kChest], kSpine, {0.0f, m.waistLength, 0.0f});
    s.AddJoint(kNames[kNeck], kChest, {0.0f, m.chestLength, 0.0f});
    s.AddJoint(kNames[kHead], kNeck, {0.0f, m.neckLength, 0.0f});
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        s.AddJoint(kNames[kShoulder[side]], kChest, {x * m.shoulderWidth, m.shoulderRise, 0.0f});
        s.AddJoint(kNames[kArm[side]], kShoulder[side], {x * m.collarLength, -0.01f * m.scale, 0.0f});
        s.AddJoint(kNames[kForearm[side]], kArm[side], {0.0f, -m.upperArm, 0.0f});
        s.AddJoint(kNames[kHand[side]], kForearm[side], {0.0f, -m.forearm, 0.0f});
    }
    // The legs need their own loop because the enum lists both arms before either thigh.
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        s.AddJoint(kNames[kThigh[side]], kHips, {x * m.hipWidth, -m.hipDrop, 0.0f});
        s.AddJoint(kNames[kShin[side]], kThigh[side], {0.0f, -m.thigh, 0.0f});
        // By default the foot joint rests at 0.93 - 0.04 - 0.42 - 0.39 = 0.08 m above the origin.
        s.AddJoint(kNames[kFoot[side]], kShin[side], {0.0f, -m.shin, 0.0f});
    }
    return skeleton;
}

}  // namespace content

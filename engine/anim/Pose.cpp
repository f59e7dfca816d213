/*
 * Resets a pose to a skeleton's rest pose and mixes two poses joint by joint. Both poses must
 * belong to skeletons with the same number of joints.
 */
#include "engine/anim/Pose.h"

#include "engine/anim/Skeleton.h"

#include <algorithm>
#include <cassert>

namespace engine {

Pose::Pose(const Skeleton& skeleton) { Reset(skeleton); }

void Pose::Reset(const Skeleton& skeleton) {
    const auto count = static_cast<std::size_t>(skeleton.JointCount());
    m_Rotations.resize(count);
    // Offsets are relative to the rest position, so zero means at rest.
    m_Offsets.assign(count, glm::vec3(0.0f));
    for (std::size_t i = 0; i < count; ++i) m_Rotations[i] = skeleton.Joints()[i].restRotation;
}

void Pose::Blend(const Pose& a, const Pose& b, float weight, Pose& out) {
    assert(a.JointCount() == b.JointCount());
    const std::size_t count = a.m_Rotations.size();
    // When `out` is `a` or `b` the size is already right, and each joint is read before it is
    // overwritten.
    out.m_Rotations.resize(count);
    out.m_Offsets.resize(count);
    const float w = std::clamp(weight, 0.0f, 1.0f);
    for (std::size_t i = 0; i < count; ++i) {
        out.m_Rotations[i] = glm::slerp(a.m_Rotations[i], b.m_Rotations[i], w);
        out.m_Offsets[i] = a.m_Offsets[i] + (b.m_Offsets[i] - a.m_Offsets[i]) * w;
    }
}

}  // namespace engine

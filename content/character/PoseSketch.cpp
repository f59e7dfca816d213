/*
 * Builds a key pose one joint at a time, keeping the joints' positions and rotations in the
 * figure's space in step with it. Rotate and Offset change the pose and then Solve it; TurnTo
 * converts a figure-space rotation for Rotate, and Reach turns two joints through Aim. Each step
 * reads what the one before left, so the order of calls matters. The skeleton is held by reference
 * and must outlive the sketch.
 */
#include "content/character/PoseSketch.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace content {

glm::quat AboutX(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }
glm::quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::quat AboutZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

// The quaternion (1 + cos, axis * sin) normalises to the full turn: from +X to +Y, d is 0 and c is
// (0, 0, 1), a quarter turn about Z. Neither direction may be zero.
glm::quat FromTo(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 a = glm::normalize(from);
    const glm::vec3 b = glm::normalize(to);
    const float d = glm::dot(a, b);
    // Here 1 + d and the cross product both shrink towards zero and leave no usable axis.
    if (d < -0.9999f) {
        // Opposite: half a turn about any axis at right angles to both.
        const glm::vec3 other = std::abs(a.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(glm::cross(a, other)));
    }
    const glm::vec3 c = glm::cross(a, b);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

PoseSketch::PoseSketch(const engine::Skeleton& skeleton) : m_Skeleton(skeleton), m_Pose(skeleton) { Solve(); }

PoseSketch::PoseSketch(const engine::Skeleton& skeleton, const engine::Pose& start)
    : m_Skeleton(skeleton), m_Pose(start) {
    Solve();
}

PoseSketch& PoseSketch::Rotate(int joint, const glm::quat& local) {
    m_Pose.SetRotation(joint, glm::normalize(local));
    Solve();
    return *this;
}

PoseSketch& PoseSketch::Offset(int joint, const glm::vec3& offset) {
    m_Pose.SetOffset(joint, offset);
    Solve();
    return *this;
}

// Ancestors must be turned first: turning one later carries this joint away from `model`.
PoseSketch& PoseSketch::TurnTo(int joint, const glm::quat& model) {
    const int parent = m_Skeleton.GetJoint(joint).parent;
    const glm::quat parentModel = parent < 0 ? glm::quat(1, 0, 0, 0) : ModelRotation(parent);
    return Rotate(joint, glm::inverse(parentModel) * model);
}

glm::vec3 PoseSketch::ModelPoint(int joint, const glm::vec3& local) const {
    return ModelPosition(joint) + ModelRotation(joint) * local;
}

void PoseSketch::Aim(int joint, int child, const glm::vec3& direction) {
    const glm::vec3 bone = m_Skeleton.GetJoint(child).restPosition + m_Pose.Offset(child);
    const glm::quat current = ModelRotation(joint);
    // The smallest turn from where the bone points now keeps the limb's twist.
    TurnTo(joint, FromTo(current * bone, direction) * current);
}

PoseSketch& PoseSketch::Reach(int end, const glm::vec3& target, const glm::vec3& pole) {
    const int middle = m_Skeleton.GetJoint(end).parent;
    const int root = middle < 0 ? -1 : m_Skeleton.GetJoint(middle).parent;
    if (root < 0) return *this;
    const glm::vec3 a = ModelPosition(root);
    const float upper = glm::length(m_Skeleton.GetJoint(middle).restPosition);
    const float lower = glm::length(m_Skeleton.GetJoint(end).restPosition);
    glm::vec3 toTarget = target - a;
    float distance = glm::length(toTarget);
    if (distance < 1e-4f) return *this;
    const glm::vec3 u = toTarget / distance;
    // Keeps the triangle possible: bones of 0.3 and 0.25 m limit the distance to 0.051..0.5499, so
    // a target too far leaves the limb almost straight towards it.
    distance = std::clamp(distance, std::abs(upper - lower) + 1e-3f, upper + lower - 1e-4f);
    glm::vec3 side = pole - u * glm::dot(pole, u);
    // A pole along the limb gives no side to bend to, so an axis well off `u` stands in.
    if (glm::dot(side, side) < 1e-8f) side = std::abs(u.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    side = glm::normalize(side - u * glm::dot(side, u));
    // Law of cosines for the angle at the root: with both bones and the distance 0.3, cosA is 0.5,
    // so 60 degrees.
    const float cosA =
        std::clamp((upper * upper + distance * distance - lower * lower) / (2.0f * upper * distance), -1.0f, 1.0f);
    const glm::vec3 elbow = a + upper * (u * cosA + side * std::sqrt(1.0f - cosA * cosA));
    // The root goes first: its turn moves the middle joint, whose new position the second Aim
    // reads.
    Aim(root, middle, elbow - a);
    Aim(middle, end, a + u * distance - ModelPosition(middle));
    return *this;
}

// A single pass works only if parents have lower indices than their children.
void PoseSketch::Solve() {
    const auto count = static_cast<std::size_t>(m_Skeleton.JointCount());
    m_Positions.resize(count);
    m_Rotations.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const engine::Joint& joint = m_Skeleton.GetJoint(static_cast<int>(i));
        const glm::vec3 local = joint.restPosition + m_Pose.Offset(static_cast<int>(i));
        const glm::quat& rotation = m_Pose.Rotation(static_cast<int>(i));
        if (joint.parent < 0) {
            m_Positions[i] = local;
            m_Rotations[i] = rotation;
        } else {
            const auto parent = static_cast<std::size_t>(joint.parent);
            m_Positions[i] = m_Positions[parent] + m_Rotations[parent] * local;
            m_Rotations[i] = glm::normalize(m_Rotations[parent] * rotation);
        }
    }
}

}  // namespace content

#pragma once

#include "engine/anim/Pose.h"
#include "engine/anim/Skeleton.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace content {

/// Rotations about one axis, in degrees. For the kit's joints, whose bones hang along -Y at rest:
/// +X swings a limb backwards and bows the spine forwards, +Z swings a limb towards +X (the
/// figure's right), +Y turns towards +X.
glm::quat AboutX(float degrees);
glm::quat AboutY(float degrees);
glm::quat AboutZ(float degrees);
/// The shortest rotation taking direction `from` to direction `to` (neither need be unit length).
glm::quat FromTo(const glm::vec3& from, const glm::vec3& to);

/// A key pose being authored: joints turned and moved in their parents' space, asked where they
/// end up in the figure's space, and hands or feet reached to points by bending the two joints
/// above them. Used while controllers are built, never per frame (every change re-solves the
/// whole skeleton).
class PoseSketch {
public:
    /// Starts from the rest pose.
    explicit PoseSketch(const engine::Skeleton& skeleton);
    /// Starts from `start`, a pose of `skeleton`.
    PoseSketch(const engine::Skeleton& skeleton, const engine::Pose& start);

    /// Sets the joint's local rotation.
    PoseSketch& Rotate(int joint, const glm::quat& local);
    /// Metres added to the joint's rest position, in its parent's space.
    PoseSketch& Offset(int joint, const glm::vec3& offset);
    /// Turns the joint so that its rotation in the figure's space is `model`.
    PoseSketch& TurnTo(int joint, const glm::quat& model);
    /// Bends the grandparent and the parent of `end` (shoulder and elbow, hip and knee) so that
    /// `end` lands on `target` in the figure's space, or as near as the two bones reach; the middle
    /// joint bends out towards `pole` (a direction).
    PoseSketch& Reach(int end, const glm::vec3& target, const glm::vec3& pole);

    glm::vec3 ModelPosition(int joint) const { return m_Positions[static_cast<std::size_t>(joint)]; }
    glm::quat ModelRotation(int joint) const { return m_Rotations[static_cast<std::size_t>(joint)]; }
    /// A point given in the joint's own space, in the figure's space.
    glm::vec3 ModelPoint(int joint, const glm::vec3& local) const;

    const engine::Pose& Result() const { return m_Pose; }

private:
    void Solve();
    /// Turns `joint` so that the bone towards its child `child` points along `direction`.
    void Aim(int joint, int child, const glm::vec3& direction);

    const engine::Skeleton& m_Skeleton;
    engine::Pose m_Pose;
    std::vector<glm::vec3> m_Positions;
    std::vector<glm::quat> m_Rotations;
};

}  // namespace content

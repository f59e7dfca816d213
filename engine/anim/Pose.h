#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace engine {

class Skeleton;

/// Local rotation and position offset (from the rest position) of every joint of a skeleton.
/// Sized once for its skeleton; resetting and blending never allocate.
class Pose {
public:
    Pose() = default;
    /// The skeleton's rest pose.
    explicit Pose(const Skeleton& skeleton);

    /// Back to the rest pose of `skeleton`; allocates only if the joint count changed.
    void Reset(const Skeleton& skeleton);
    int JointCount() const { return static_cast<int>(m_Rotations.size()); }

    const glm::quat& Rotation(int joint) const { return m_Rotations[static_cast<std::size_t>(joint)]; }
    void SetRotation(int joint, const glm::quat& rotation) { m_Rotations[static_cast<std::size_t>(joint)] = rotation; }
    /// Metres added to the joint's rest position (a bob of the hips, a shrug).
    const glm::vec3& Offset(int joint) const { return m_Offsets[static_cast<std::size_t>(joint)]; }
    void SetOffset(int joint, const glm::vec3& offset) { m_Offsets[static_cast<std::size_t>(joint)] = offset; }

    /// out = a blended towards b by `weight` (0 is a, 1 is b): rotations along the shortest arc
    /// (slerp), offsets linearly. `out` may be `a` or `b`.
    static void Blend(const Pose& a, const Pose& b, float weight, Pose& out);

private:
    std::vector<glm::quat> m_Rotations;
    std::vector<glm::vec3> m_Offsets;
};

}  // namespace engine

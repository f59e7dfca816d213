#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One named joint: its parent (or -1 for a root) and its rest pose relative to the parent.
struct Joint {
    std::string name;
    int parent = -1;
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The joints of a character, parents before children, so one pass in order computes every
/// joint's pose in the character's space. Shared (read-only) by all characters built from the
/// same kit. Joints carry no scale.
class Skeleton {
public:
    /// Returns the new joint's index. `parent` must be an earlier joint or -1.
    int AddJoint(std::string name, int parent, const glm::vec3& restPosition,
                 const glm::quat& restRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    int JointCount() const { return static_cast<int>(m_Joints.size()); }
    const Joint& GetJoint(int index) const { return m_Joints[static_cast<std::size_t>(index)]; }
    const std::vector<Joint>& Joints() const { return m_Joints; }
    /// Index of the joint with this name, or -1.
    int IndexOf(std::string_view name) const;

    /// Inverse of a joint's rest transform in the character's space: a skinned vertex is moved by
    /// palette[i] * InverseBindMatrix(i).
    const glm::mat4& InverseBindMatrix(int index) const { return m_InverseBind[static_cast<std::size_t>(index)]; }

private:
    std::vector<Joint> m_Joints;
    std::vector<glm::mat4> m_InverseBind;
    std::vector<glm::mat4> m_RestModel;
};

}  // namespace engine

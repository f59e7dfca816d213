/*
 * Builds the joint list together with each joint's rest transform in model space and its inverse.
 * All three lists share one index, and parents precede their children.
 */
#include "engine/anim/Skeleton.h"

#include "engine/core/Log.h"

#include <cassert>

namespace engine {

int Skeleton::AddJoint(std::string name, int parent, const glm::vec3& restPosition, const glm::quat& restRotation) {
    const int index = JointCount();
    if (parent >= index || parent < -1) {
        // Stops a debug build; with NDEBUG the joint is logged and kept as a root.
        assert(!"Skeleton::AddJoint: parents come before their children");
        Log::Error("Skeleton: joint '{}' names parent {} before it exists; made a root", name, parent);
        parent = -1;
    }
    glm::mat4 local = glm::mat4_cast(glm::normalize(restRotation));
    local[3] = glm::vec4(restPosition, 1.0f);
    // The parent's matrix is already final: an unrotated parent at height 1 puts a child with
    // offset 0.5 at 1.5.
    const glm::mat4 model = parent < 0 ? local : m_RestModel[static_cast<std::size_t>(parent)] * local;
    m_Joints.push_back({std::move(name), parent, restPosition, glm::normalize(restRotation)});
    m_RestModel.push_back(model);
    m_InverseBind.push_back(glm::inverse(model));
    return index;
}

int Skeleton::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < m_Joints.size(); ++i)
        if (m_Joints[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace engine

#pragma once

#include "engine/core/Handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>

namespace engine {

class Transform;

/// Tells whether a transform's world pose may have changed since it was last looked at, without
/// computing the world pose: it keeps the local position, rotation and scale of the transform and
/// of each ancestor (and which objects those are) and compares them. Costs a few nanoseconds per
/// level, so every collider can be checked before every ray.
class TransformWatch {
public:
    /// True when the transform, an ancestor or the chain of parents changed since the last call
    /// (always true the first time and after Invalidate); then remembers the current state.
    bool Update(const Transform& transform);
    /// Remembers the current state without reporting: after the engine wrote the pose itself.
    void Capture(const Transform& transform);
    void Invalidate() { m_Count = kInvalid; }

private:
    struct Level {
        HandleId object;
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    /// Deeper chains are never remembered, so they always read as changed (correct, just slower).
    static constexpr int kMaxLevels = 8;
    static constexpr int kInvalid = -1;

    std::array<Level, kMaxLevels> m_Levels{};
    int m_Count = kInvalid;
};

}  // namespace engine

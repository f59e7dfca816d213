#pragma once

#include <glm/glm.hpp>

namespace engine {

/// A point found on the navmesh.
struct NavMeshHit {
    glm::vec3 position{0.0f};
    /// Metres from the queried point.
    float distance = 0.0f;
};

enum class NavPathStatus {
    /// The path ends at the requested point.
    Complete,
    /// The requested point cannot be reached; the path ends at the nearest reachable point.
    Partial,
    /// No path: a point is off the navmesh, or there is no navmesh.
    Invalid,
};

}  // namespace engine

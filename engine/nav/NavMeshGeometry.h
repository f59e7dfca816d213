#pragma once

#include <vector>

namespace engine {

/// A solid block for the navmesh: nothing under or in it is walkable, whatever its surfaces say.
struct NavMeshVolume {
    /// Convex outline seen from above: x, y, z per corner (y is not used).
    std::vector<float> outline;
    float minY = 0.0f;
    float maxY = 0.0f;
};

/// World-space input of a navmesh build, gathered from the scene's NavMeshSource components.
/// Walkable triangles are rasterised before obstacle ones, so an obstacle standing on the ground
/// always ends up on top of it.
struct NavMeshGeometry {
    /// x, y, z per vertex, shared by both triangle lists.
    std::vector<float> vertices;
    std::vector<int> walkableTriangles;
    std::vector<int> obstacleTriangles;
    std::vector<NavMeshVolume> volumes;

    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    void Clear() {
        vertices.clear();
        walkableTriangles.clear();
        obstacleTriangles.clear();
        volumes.clear();
    }
};

}  // namespace engine

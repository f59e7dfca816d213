#pragma once

#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshGeometry.h"

#include <string>

namespace engine {

/// Tile data for a one-tile Detour navmesh, allocated with dtAlloc: hand it to dtNavMesh::init
/// with DT_TILE_FREE_DATA, or free it with dtFree.
struct NavMeshData {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    int vertices = 0;
};

/// Runs Recast over world-space geometry: one tile covering all of it. 120 x 60 m of ground at the
/// default 0.2 m cells is one tile of 600 x 300 cells, well inside Detour's limits.
class NavMeshBuilder {
public:
    /// False with a reason in `error` when the geometry has nothing walkable or a step fails.
    static bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, NavMeshData& out,
                      std::string& error);
};

}  // namespace engine

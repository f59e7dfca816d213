#pragma once

namespace engine {

/// Polygon flag every walkable navmesh polygon carries; queries include only polygons with it.
inline constexpr unsigned short kNavWalkableFlag = 0x01;

}  // namespace engine

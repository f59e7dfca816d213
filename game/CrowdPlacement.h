#pragma once

#include "engine/core/Handle.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class Object;
}  // namespace engine

/// How the crowd is spread over its spawn points, shared by the night cycle controller and the
/// layout preview of the authoring tool. Draws from the game's random source in a fixed order, so
/// a seeded run places everyone the same way.
namespace crowd {

/// The spawn points: those set, where any are; else `owner` and all of its descendants, its own
/// first.
std::vector<engine::Object*> SpawnPoints(const std::vector<engine::Ref<engine::Object>>& set, engine::Object& owner);

/// A spot near `point`'s world position: x, then z, each moved by a uniform draw in
/// [-jitter, jitter] metres.
glm::vec3 Near(const engine::Object& point, float jitter);

/// A facing about the vertical axis: uniform in [0, 360] degrees.
float Yaw();

/// Draws every point of a layout (`points`, in the layout's own space: x in [-rangeX, rangeX], z
/// in [-rangeZ, rangeZ]) that lies west of `westEdge` again, uniformly east of it in the same
/// ranges, until it keeps `spacing` from every other point (after 1000 tries the last draw stays,
/// as the layout tool's own draws do). Points already east of the edge stay where they are, in
/// order. Draws from the game's random source: call it under the layout's own seed.
void MoveEastOf(std::vector<glm::vec3>& points, float westEdge, float spacing, float rangeX, float rangeZ);

}  // namespace crowd

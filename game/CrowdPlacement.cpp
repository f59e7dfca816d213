/*
 * Turns spawn points into scattered positions and facings, and redraws in place those points of a
 * layout that lie too far west.
 */
#include "game/CrowdPlacement.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"

#include <algorithm>

namespace crowd {

std::vector<engine::Object*> SpawnPoints(const std::vector<engine::Ref<engine::Object>>& set, engine::Object& owner) {
    std::vector<engine::Object*> points;
    for (const auto& ref : set)
        if (engine::Object* o = ref.Get()) points.push_back(o);
    if (points.empty()) owner.GetSelfAndDescendants(points);
    return points;
}

glm::vec3 Near(const engine::Object& point, float jitter) {
    // Drawn in separate statements, which fixes x before z.
    const float dx = engine::Random::Range(-jitter, jitter);
    const float dz = engine::Random::Range(-jitter, jitter);
    return point.GetTransform().Position() + glm::vec3(dx, 0.0f, dz);
}

float Yaw() { return engine::Random::Range(0.0f, 360.0f); }

void MoveEastOf(std::vector<glm::vec3>& points, float westEdge, float spacing, float rangeX, float rangeZ) {
    constexpr int kRedraws = 1000;
    // Keeps the range of the draws from running backwards: with westEdge 25 and rangeX 20, west
    // becomes 20 and the range shrinks to that single value.
    const float west = std::min(westEdge, rangeX);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].x >= west) continue;
        const auto crowded = [&](const glm::vec3& q) {
            // Points still west of the edge are ignored, since they will be redrawn themselves;
            // each one moved counts for those after it.
            for (std::size_t j = 0; j < points.size(); ++j)
                if (j != i && points[j].x >= west && glm::distance(points[j], q) < spacing) return true;
            return false;
        };
        glm::vec3 p(engine::Random::Range(west, rangeX), 0.0f, engine::Random::Range(-rangeZ, rangeZ));
        for (int tries = 0; tries < kRedraws && crowded(p); ++tries)
            p = glm::vec3(engine::Random::Range(west, rangeX), 0.0f, engine::Random::Range(-rangeZ, rangeZ));
        points[i] = p;
    }
}

}  // namespace crowd

#include "game/CrowdPlacement.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace crowd {

std::vector<engine::Object*> SpawnPoints(const std::vector<engine::Ref<engine::Object>>& set, engine::Object& owner) {
    std::vector<engine::Object*> points;
    for (const auto& ref : set)
        if (engine::Object* o = ref.Get()) points.push_back(o);
    if (points.empty()) owner.GetSelfAndDescendants(points);
    return points;
}

glm::vec3 Near(const engine::Object& point, float jitter) {
    const float dx = engine::Random::Range(-jitter, jitter);
    const float dz = engine::Random::Range(-jitter, jitter);
    return point.GetTransform().Position() + glm::vec3(dx, 0.0f, dz);
}

float Yaw() { return engine::Random::Range(0.0f, 360.0f); }

}  // namespace crowd

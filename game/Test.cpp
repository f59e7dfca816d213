/*
 * Scatters points by drawing and redrawing, and puts objects on points: named markers under this
 * object, or a preview crowd that uses each spawn point at most once. Both draw from
 * engine::Random, so the order of the draws decides the layout.
 */
#include "game/Test.h"

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/CrowdPlacement.h"

#include <string>

std::vector<glm::vec3> Test::RandomPoints(int count, float minDistance, float rangeX, float rangeZ) {
    constexpr int kRedraws = 1000;
    std::vector<glm::vec3> points;
    // A negative count must become 0 first; cast to size_t it would ask for an enormous reserve.
    points.reserve(static_cast<std::size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        glm::vec3 p(engine::Random::Range(-rangeX, rangeX), 0.0f, engine::Random::Range(-rangeZ, rangeZ));
        // Compares with every point kept so far; a distance of exactly minDistance is accepted.
        auto crowded = [&](const glm::vec3& q) {
            for (const glm::vec3& other : points)
                if (glm::distance(other, q) < minDistance) return true;
            return false;
        };
        // When the budget runs out the last draw stays, crowded or not.
        for (int tries = 0; tries < kRedraws && crowded(p); ++tries)
            p = glm::vec3(engine::Random::Range(-rangeX, rangeX), 0.0f, engine::Random::Range(-rangeZ, rangeZ));
        points.push_back(p);
    }
    return points;
}

void Test::CreateRandomPoint() {
    const std::vector<glm::vec3> points = RandomPoints(pointCount, minDis, ranageX, ranageZ);
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::Object* marker = pointPre ? engine::Instantiate(pointPre, &GetObject()) : GetScene().CreateObject("", &GetObject());
        if (!marker) continue;
        marker->SetName("Point_" + std::to_string(i));
        marker->GetTransform().SetLocalPosition(points[i]);
    }
}

void Test::CreateCharacter() {
    const std::vector<engine::Object*> points = crowd::SpawnPoints(spawnTrans, GetObject());
    if (!charPre) return;
    std::vector<bool> used(points.size(), false);
    // Capped so that a free point is left at each draw below: 150 characters on 40 points place
    // 40.
    const int count = std::min<int>(characterCount, static_cast<int>(points.size()));
    for (int i = 0; i < count; ++i) {
        const std::size_t index = engine::Random::IndexNot(points.size(), [&used](std::size_t k) { return used[k]; });
        used[index] = true;
        const glm::vec3 at = crowd::Near(*points[index], kPreviewJitter);
        engine::Instantiate(charPre, at, engine::Transform::Euler({0.0f, crowd::Yaw(), 0.0f}));
    }
}

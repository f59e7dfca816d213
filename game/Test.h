#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {
class Object;
}

/// Authoring tool for the yard: lays out spawn points at random with a minimum spacing, and
/// previews a crowd on them. Its commands are run by hand while building the scene.
class Test : public engine::Component {
public:
    /// Metres a preview evacuee stands off its point, at most, along x and along z.
    static constexpr float kPreviewJitter = 2.0f;

    /// Marker placed at each point; empty markers when unset.
    engine::Template pointPre;
    int pointCount = 150;
    float minDis = 0.5f;
    float ranageX = 40.0f;
    float ranageZ = 40.0f;
    engine::Template charPre;
    std::vector<engine::Ref<engine::Object>> spawnTrans;
    int characterCount = 150;

    /// Markers "Point_0".. under this object, at least `minDis` apart when 1000 redraws allow.
    void CreateRandomPoint();
    /// A preview crowd on `spawnTrans` (or this object and its descendants), jitter +-2 m.
    void CreateCharacter();

    /// The point layout alone, for scene builders that want the positions without markers:
    /// the same draws as CreateRandomPoint makes.
    static std::vector<glm::vec3> RandomPoints(int count, float minDistance, float rangeX, float rangeZ);
};

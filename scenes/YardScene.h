#pragma once

#include "game/AbnormalType.h"

#include <glm/glm.hpp>

#include <span>
#include <vector>

namespace engine {
class Scene;
}

/// The kinds of anomaly the yard has a set-up for, in the order of its set-ups.
std::span<const AbnormalType> YardSetUpKinds();

/// The hard mode's coat colours in the palette the settings name (the colour-blind-safe one or
/// the standard one), for GameManager::hardCol.
std::vector<glm::vec4> HardModeCoats();

/// How large a yard to build. The game's is the default; benchmarks build larger ones of the same
/// plan and density to see how the frame grows with the crowd.
struct YardShape {
    /// Evacuees waiting in the yard, one spawn point each.
    int evacuees = 150;
    /// The yard west of the gate line (walls, ground, the crowd's area, the tower, the guards' posts
    /// and the lights) is this many times as long and as wide, scaled about the middle of the gate.
    /// The gate, the exit road and what lies beyond stay, and so do the anomalies' places.
    float scale = 1.0f;
};

/// The game scene "13_3": the walled yard at night seen from the lookout's tower.
void BuildYardScene(engine::Scene& scene);
/// The same yard in another shape (see YardShape).
void BuildYardOfShape(engine::Scene& scene, const YardShape& shape);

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

/// The game scene "13_3": the walled yard at night seen from the lookout's tower.
void BuildYardScene(engine::Scene& scene);

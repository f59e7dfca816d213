#pragma once

#include "game/AbnormalType.h"

#include <span>

namespace engine {
class Scene;
}

/// The kinds of anomaly the yard has a set-up for, in the order of its set-ups.
std::span<const AbnormalType> YardSetUpKinds();

/// The game scene "13_3": the walled yard at night seen from the lookout's tower.
void BuildYardScene(engine::Scene& scene);

#pragma once

namespace engine {
class Scene;
}

/// The game scene "13_3": the walled yard at night seen from the lookout's tower.
void BuildYardScene(engine::Scene& scene);

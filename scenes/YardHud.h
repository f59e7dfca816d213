#pragma once

namespace engine {
class Scene;
}
class UIManager;

/// The scope's HUD and the result and battery panels of the yard, on one canvas, wired into
/// `registry`.
void BuildYardHud(engine::Scene& scene, UIManager& registry);

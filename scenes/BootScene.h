#pragma once

namespace engine {
class Scene;
}

/// "Boot": the one object whose first frame sets the device's quality and loads the menu.
void BuildBootScene(engine::Scene& scene);

#pragma once

namespace engine {
class Scene;
}

/// "MainMenu": the title over the checkpoint at night, a run in either mode with its best time,
/// the settings, and on a desktop the way out.
void BuildMainMenuScene(engine::Scene& scene);

#pragma once

namespace engine {
class Scene;
}

/// Builds the settings panel and its registry, GobalPanel, on a canvas of their own above every
/// scene's, unless a GobalPanel exists already (it keeps itself across loads: the menu and the
/// yard both call this, whichever comes first builds it).
void EnsureSettingsPanel(engine::Scene& scene);

#pragma once

namespace engine {
class SceneManager;
}

/// Registers every scene of the game in build order; build index 0 is the one the game starts in.
void RegisterGameScenes(engine::SceneManager& scenes);

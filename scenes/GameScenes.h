#pragma once

#include <span>
#include <string_view>

namespace engine {
class SceneManager;
}

/// The names of the game's scenes in build order; build index 0 is the one the game starts in.
std::span<const std::string_view> GameSceneNames();

/// Registers every scene of the game in build order (GameSceneNames()).
void RegisterGameScenes(engine::SceneManager& scenes);

/*
 * Ties each scene name to its builder through one array, whose order is the build order.
 */
#include "scenes/GameScenes.h"

#include "scenes/BootScene.h"
#include "scenes/MenuScene.h"
#include "scenes/SandboxScene.h"
#include "scenes/YardScene.h"

#include "engine/core/SceneManager.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 4> kScenes = {"Boot", "MainMenu", "13_3", "Sandbox"};

}  // namespace

// The array has static storage, so the returned span stays valid.
std::span<const std::string_view> GameSceneNames() { return kScenes; }

void RegisterGameScenes(engine::SceneManager& scenes) {
    // Registration order must follow the array's, as build indices count from it.
    scenes.Register(std::string(kScenes[0]), BuildBootScene);
    scenes.Register(std::string(kScenes[1]), BuildMainMenuScene);
    scenes.Register(std::string(kScenes[2]), BuildYardScene);
    scenes.Register(std::string(kScenes[3]), BuildSandboxScene);
}

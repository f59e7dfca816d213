#include "scenes/GameScenes.h"

#include "scenes/SandboxScene.h"
#include "scenes/YardScene.h"

#include "engine/core/SceneManager.h"

#include <array>

namespace {

// Until the boot scene and the menu exist, the game starts in the yard.
constexpr std::array<std::string_view, 2> kScenes = {"13_3", "Sandbox"};

}  // namespace

std::span<const std::string_view> GameSceneNames() { return kScenes; }

void RegisterGameScenes(engine::SceneManager& scenes) {
    scenes.Register(std::string(kScenes[0]), BuildYardScene);
    scenes.Register(std::string(kScenes[1]), BuildSandboxScene);
}

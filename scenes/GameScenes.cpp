#include "scenes/GameScenes.h"

#include "scenes/SandboxScene.h"
#include "scenes/YardScene.h"

#include "engine/core/SceneManager.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
    // Until the boot scene and the menu exist, the game starts in the yard.
    scenes.Register("13_3", BuildYardScene);
    scenes.Register("Sandbox", BuildSandboxScene);
}

#include "scenes/GameScenes.h"

#include "scenes/SandboxScene.h"
#include "scenes/YardScene.h"

#include "engine/core/SceneManager.h"

void RegisterGameScenes(engine::SceneManager& scenes) {
    // Until the boot scene exists the sandbox is the start scene.
    scenes.Register("Sandbox", BuildSandboxScene);
    scenes.Register("13_3", BuildYardScene);
}

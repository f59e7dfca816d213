#include "scenes/BootScene.h"

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "game/GameData.h"
#include "game/Init.h"

void BuildBootScene(engine::Scene& scene) {
    auto* init = scene.CreateObject("Init")->AddComponent<Init>();
    // The device's tier decides the quality until the player picks one in the settings.
    init->runQuality = GameData::Quality() < 0;
}

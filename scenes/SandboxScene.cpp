/*
 * Fills a scene with its audio objects and a row of props along x, each turned by its own Rotator.
 */
#include "scenes/SandboxScene.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/Rotator.h"
#include "scenes/AudioRig.h"

void BuildSandboxScene(engine::Scene& scene) {
    // Tuning.
    constexpr int kProps = 3;
    constexpr float kPropSpacing = 2.0f;
    constexpr float kSpinDegreesPerSecond = 45.0f;

    BuildAudioManager(scene);
    BuildNightAmbience(scene);

    for (int i = 0; i < kProps; ++i) {
        engine::Object* prop = scene.CreateObject("Prop");
        prop->GetTransform().SetPosition({kPropSpacing * static_cast<float>(i), 0.0f, 5.0f});
        auto* rotator = prop->AddComponent<Rotator>();
        // Index plus one keeps the first prop turning too: 45, 90 and 135 for the three.
        rotator->speed = kSpinDegreesPerSecond * static_cast<float>(i + 1);
        rotator->ForwardY = true;
    }
}

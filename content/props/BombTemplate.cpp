#include "content/props/BombTemplate.h"

#include "actors/Bomb.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "content/SceneKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"

namespace content {
namespace {

using engine::Object;
using engine::Primitives;
using scenekit::Prop;

/// Seconds of game time from the night's start to the explosion: long enough for a lookout who
/// looks around (or hears the ticks) to find it, short enough that passing the time is no answer.
constexpr float kFuseSeconds = 30.0f;
/// How far its ticks carry, metres: the whole yard from the tower.
constexpr float kHearing = 150.0f;

engine::Template Fireball() {
    return [](engine::Scene& s) {
        Object* burst = s.CreateObject("BombFireball");
        auto* fire = burst->AddComponent<engine::ParticleSystem>();
        engine::ParticleSystem::Settings& p = fire->GetSettings();
        p.looping = false;
        p.rate = 0.0f;
        p.burstCount = 220;
        p.lifetimeMin = 0.8f;
        p.lifetimeMax = 2.2f;
        p.speedMin = 3.0f;
        p.speedMax = 11.0f;
        p.startSize = 1.4f;
        p.endSize = 3.5f;
        p.gravity = 1.5f;
        p.drag = 1.2f;
        p.shape = engine::ParticleSystem::Shape::Sphere;
        p.startColor = {1.0f, 0.7f, 0.3f, 1.0f};
        p.endColor = {0.25f, 0.2f, 0.18f, 0.0f};
        auto* flash = burst->AddComponent<engine::Light>();
        flash->SetType(engine::LightType::Point);
        flash->SetColor({1.0f, 0.55f, 0.25f});
        flash->SetIntensity(10.0f);
        flash->SetRange(60.0f);
        flash->TweenIntensity(0.0f, 2.5f).SetEase(engine::Ease::OutQuad);
        return burst;
    };
}

}  // namespace

engine::Template BombTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("TimeBomb");
        root->SetTag(CanMark::kTag);
        root->AddComponent<engine::BoxCollider>(glm::vec3(0.7f, 0.45f, 0.45f), glm::vec3(0.0f, 0.22f, 0.0f));
        auto* bomb = root->AddComponent<Bomb>();
        bomb->IsAbnormal = true;
        bomb->bombTime = kFuseSeconds;
        bomb->clipTime = {20.0f, 15.0f, 10.0f, 6.0f, 4.0f, 3.0f, 2.0f, 1.0f};
        bomb->explosionPre = Fireball();

        Prop(scene, "Case", Primitives::Box(glm::vec3(0.6f, 0.22f, 0.34f)), scenekit::Lit({0.24f, 0.26f, 0.2f, 1}, "BombCase"),
             {0, 0.11f, 0}, {}, root);
        const auto charge = Primitives::Cylinder(0.07f, 0.5f, 12);
        const auto paper = scenekit::Lit({0.62f, 0.16f, 0.12f, 1}, "BombCharge");
        for (int i = 0; i < 3; ++i)
            Prop(scene, "Charge", charge, paper, {0.0f, 0.29f, -0.14f + 0.14f * static_cast<float>(i)}, {0, 0, 90}, root);
        Prop(scene, "Timer", Primitives::Box(glm::vec3(0.16f, 0.06f, 0.1f)), scenekit::Lit({0.05f, 0.05f, 0.05f, 1}, "BombTimer"),
             {0.2f, 0.39f, 0.0f}, {}, root);
        // The timer's lamp: a red point that blinks once a second, and a little light on the
        // ground around it, so the bomb shows in the dark without night vision.
        engine::MeshRenderer* lamp =
            Prop(scene, "Lamp", Primitives::Sphere(0.035f), scenekit::Emissive({1, 0.1f, 0.05f, 1}, {4.0f, 0.3f, 0.1f, 1}, "BombLamp"),
                 {0.2f, 0.44f, 0.0f}, {}, root);
        auto* glow = scene.CreateObject("LampLight", &lamp->GetObject())->AddComponent<engine::Light>();
        glow->SetType(engine::LightType::Point);
        glow->SetColor({1.0f, 0.15f, 0.08f});
        glow->SetIntensity(1.2f);
        glow->SetRange(3.0f);
        glow->TweenIntensity(0.0f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo).SetEase(engine::Ease::InOutQuad);

        auto* source = root->AddComponent<engine::AudioSource>();
        source->m_SpatialBlend = 1.0f;
        source->m_MaxDistance = kHearing;
        bomb->audioSource = source;
        if (const AudioManager* audio = AudioManager::FindInstance()) {
            audio->SetUpPositional(*source, kHearing);
            bomb->countdownClip = audio->GetAudioClip(sounds::kBombTick, true);
            bomb->explosionClip = audio->GetAudioClip(sounds::kBombExplosion, true);
        }
        return root;
    };
}

}  // namespace content

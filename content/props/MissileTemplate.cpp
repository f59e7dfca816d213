#include "content/props/MissileTemplate.h"

#include "actors/Missile.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "content/SceneKit.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"

#include <cmath>

namespace content {
namespace {

using engine::Object;
using engine::ParticleSystem;
using engine::Primitives;
using scenekit::Prop;

// The model lies along +Z, nose forward, 6 m long and half a metre across (a cruise missile with
// pop-out wings and a cross of tail fins); the root is its middle.
constexpr float kBodyRadius = 0.26f;
constexpr float kBodyLength = 4.6f;
constexpr float kBodyCentreZ = 0.1f;
constexpr float kTailZ = kBodyCentreZ - 0.5f * kBodyLength;
constexpr float kNoseZ = kBodyCentreZ + 0.5f * kBodyLength;

/// How far its flight is heard, metres: it sets out about 550 m from the tower and must be heard
/// from there (about -17 dB on the game's distance curve), half as loud at a fifth of this.
constexpr float kHearing = 900.0f;

// Night reading. The yard's fog takes all but 1% of the light of anything 400 m out, so the
// burning parts are authored far above 1 (display units): up close they clip to a white-hot
// core, far out the fog leaves their orange. Particles clip per sprite before they add up.
constexpr glm::vec4 kNozzleGlow{60.0f, 30.0f, 9.0f, 1.0f};

/// The exhaust light: the tail, the fins and, in the last seconds, the crowd lit orange. Short
/// range, so in the sky it reaches nothing but the missile itself.
constexpr float kExhaustLightIntensity = 2.5f;
constexpr float kExhaustLightRange = 16.0f;

/// The flame: particles left where the nozzle was, so the missile's own 20 m/s draws them out
/// into a tongue about 4 m long. About 20 alive.
void SetUpFlame(ParticleSystem& flame) {
    ParticleSystem::Settings& p = flame.GetSettings();
    p.rate = 100.0f;
    p.lifetimeMin = 0.12f;
    p.lifetimeMax = 0.25f;
    p.speedMin = 2.0f;
    p.speedMax = 5.0f;
    p.coneAngle = 6.0f;
    p.radius = 0.08f;
    p.startSize = 0.9f;
    p.endSize = 0.3f;
    p.startColor = {40.0f, 22.0f, 7.0f, 0.9f};
    p.endColor = {12.0f, 3.0f, 0.6f, 0.0f};
    p.maxParticles = 40;
}

/// The trail: a glowing wake that cools into smoke, 70 to 90 m of it behind the missile (it
/// lives 3.5 to 4.5 s at 20 m/s). A particle every 0.9 m keeps it unbroken at its birth size;
/// about 90 alive. Its cost is the screen it covers when the lookout zooms in on the last
/// seconds (blended sprites on a software rasteriser): sizes stay small for that.
void SetUpTrail(ParticleSystem& trail) {
    ParticleSystem::Settings& p = trail.GetSettings();
    p.rate = 22.0f;
    p.lifetimeMin = 3.5f;
    p.lifetimeMax = 4.5f;
    p.speedMin = 0.2f;
    p.speedMax = 0.8f;
    p.coneAngle = 60.0f;
    p.radius = 0.1f;
    p.startSize = 1.1f;
    p.endSize = 3.0f;
    p.drag = 0.3f;
    p.gravity = -0.15f;  // the hot wake rises a little
    p.startColor = {20.0f, 8.5f, 2.2f, 0.6f};
    p.endColor = {0.5f, 0.48f, 0.5f, 0.0f};
    p.maxParticles = 120;
}

/// One shot of particles from the burst's middle, all at once.
ParticleSystem::Settings& Burst(ParticleSystem& system, int count) {
    ParticleSystem::Settings& p = system.GetSettings();
    p.looping = false;
    p.rate = 0.0f;
    p.burstCount = count;
    p.maxParticles = count;
    p.shape = ParticleSystem::Shape::Sphere;
    return p;
}

/// The burst when it is shot down, in the air where it was: a white flash, a fireball, burning
/// fragments falling out of it and the smoke it leaves lit by the fire, and a flash of light that
/// reaches the yard when it bursts near. About 230 particles, all gone within six seconds; the
/// light's object goes once it is dark.
engine::Template AirBurst() {
    return [](engine::Scene& s) {
        Object* burst = s.CreateObject("MissileBurst");

        ParticleSystem::Settings& core = Burst(*s.CreateObject("Flash", burst)->AddComponent<ParticleSystem>(), 4);
        core.lifetimeMin = 0.2f;
        core.lifetimeMax = 0.3f;
        core.speedMin = 0.0f;
        core.speedMax = 1.0f;
        core.startSize = 14.0f;
        core.endSize = 5.0f;
        core.startColor = {60.0f, 50.0f, 35.0f, 1.0f};
        core.endColor = {20.0f, 8.0f, 2.0f, 0.0f};

        ParticleSystem::Settings& fire = Burst(*s.CreateObject("Fireball", burst)->AddComponent<ParticleSystem>(), 150);
        fire.lifetimeMin = 0.6f;
        fire.lifetimeMax = 1.8f;
        fire.speedMin = 1.5f;
        fire.speedMax = 14.0f;
        fire.drag = 1.6f;
        fire.gravity = -1.0f;
        fire.radius = 1.5f;
        fire.startSize = 2.6f;
        fire.endSize = 6.0f;
        fire.startColor = {30.0f, 14.0f, 4.0f, 1.0f};
        fire.endColor = {1.2f, 0.4f, 0.15f, 0.0f};

        ParticleSystem::Settings& bits = Burst(*s.CreateObject("Fragments", burst)->AddComponent<ParticleSystem>(), 36);
        bits.lifetimeMin = 2.5f;
        bits.lifetimeMax = 4.0f;
        bits.speedMin = 8.0f;
        bits.speedMax = 20.0f;
        bits.drag = 0.25f;
        bits.gravity = 9.8f;
        bits.radius = 0.5f;
        bits.startSize = 0.7f;
        bits.endSize = 0.2f;
        bits.startColor = {24.0f, 9.0f, 2.0f, 1.0f};
        bits.endColor = {4.0f, 0.8f, 0.2f, 0.0f};

        // The smoke, seen only where the fire lights it from within: dull orange fading to grey.
        ParticleSystem::Settings& pall = Burst(*s.CreateObject("Smoke", burst)->AddComponent<ParticleSystem>(), 40);
        pall.lifetimeMin = 3.0f;
        pall.lifetimeMax = 5.5f;
        pall.speedMin = 1.0f;
        pall.speedMax = 5.0f;
        pall.drag = 0.6f;
        pall.gravity = -0.5f;
        pall.radius = 2.0f;
        pall.startSize = 4.0f;
        pall.endSize = 10.0f;
        pall.startColor = {1.6f, 0.7f, 0.3f, 0.3f};
        pall.endColor = {0.2f, 0.19f, 0.2f, 0.0f};

        Object* lightObject = s.CreateObject("FlashLight", burst);
        auto* flash = lightObject->AddComponent<engine::Light>();
        flash->SetType(engine::LightType::Point);
        flash->SetColor({1.0f, 0.6f, 0.3f});
        flash->SetIntensity(14.0f);
        flash->SetRange(90.0f);
        engine::Ref<Object> lightRef = lightObject;
        flash->TweenIntensity(0.0f, 1.8f).SetEase(engine::Ease::OutQuad).OnComplete([lightRef] {
            if (Object* o = lightRef.Get()) o->Destroy();
        });
        return burst;
    };
}

}  // namespace

engine::Template MissileTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("Missile");
        root->SetTag(CanMark::kTag);
        // Wing span by body by length, a little generous so a lookout's mark at 300 m finds it.
        root->AddComponent<engine::BoxCollider>(glm::vec3(2.8f, 1.2f, 6.4f));
        auto* missile = root->AddComponent<Missile>();
        missile->IsAbnormal = true;
        missile->explosionPre = AirBurst();

        // Everything that shows it flies: hidden at once when it is shot down.
        Object* body = scene.CreateObject("Body", root);
        missile->body = body;
        const auto skin = scenekit::Lit({0.42f, 0.44f, 0.46f, 1}, "MissileSkin");
        const auto dark = scenekit::Lit({0.1f, 0.1f, 0.11f, 1}, "MissileDark");
        Prop(scene, "Fuselage", Primitives::Cylinder(kBodyRadius, kBodyLength, 20), skin, {0, 0, kBodyCentreZ}, {90, 0, 0}, body);
        engine::MeshRenderer* nose = Prop(scene, "Nose", Primitives::Sphere(0.5f, 20, 12), skin, {0, 0, kNoseZ}, {}, body);
        nose->GetTransform().SetLocalScale({2.0f * kBodyRadius, 2.0f * kBodyRadius, 1.2f});
        Prop(scene, "WarheadBand", Primitives::Cylinder(kBodyRadius + 0.006f, 0.12f, 20), scenekit::Lit({0.75f, 0.62f, 0.12f, 1}, "MissileBand"),
             {0, 0, kNoseZ - 0.5f}, {90, 0, 0}, body);
        // Pop-out wings under the middle, swept back a little.
        for (const float side : {-1.0f, 1.0f})
            Prop(scene, "Wing", Primitives::Box({1.3f, 0.04f, 0.36f}), skin, {side * 0.85f, -0.12f, 0.35f}, {0, side * 8.0f, 0}, body);
        // A cross of tail fins.
        for (int i = 0; i < 4; ++i) {
            const float a = glm::radians(45.0f + 90.0f * static_cast<float>(i));
            const glm::vec3 out(std::cos(a), std::sin(a), 0.0f);
            Prop(scene, "Fin", Primitives::Box({0.5f, 0.035f, 0.42f}), skin, out * (kBodyRadius + 0.22f) + glm::vec3(0, 0, kTailZ + 0.35f),
                 {0, 0, glm::degrees(a)}, body);
        }
        Prop(scene, "Intake", Primitives::Box({0.24f, 0.14f, 0.7f}), dark, {0, -kBodyRadius - 0.04f, -1.0f}, {}, body);
        Prop(scene, "Nozzle", Primitives::Cylinder(0.18f, 0.3f, 16), dark, {0, 0, kTailZ - 0.12f}, {90, 0, 0}, body);

        // The burning exhaust: a white-hot glow in the nozzle, its flame, and the light of it.
        engine::MeshRenderer* glow = Prop(scene, "ExhaustGlow", Primitives::Sphere(0.5f, 16, 10),
                                          scenekit::Emissive({1.0f, 0.8f, 0.5f, 1}, kNozzleGlow, "MissileExhaust"), {0, 0, kTailZ - 0.3f}, {}, body);
        glow->GetTransform().SetLocalScale({0.32f, 0.32f, 0.5f});
        Object* flame = scene.CreateObject("Flame", body);
        flame->GetTransform().SetLocalPosition({0, 0, kTailZ - 0.35f});
        flame->GetTransform().SetLocalEulerAngles({0, 180, 0});  // particles go out along -Z, backwards
        SetUpFlame(*flame->AddComponent<ParticleSystem>());
        Object* lightObject = scene.CreateObject("ExhaustLight", body);
        lightObject->GetTransform().SetLocalPosition({0, 0, kTailZ - 1.0f});
        auto* light = lightObject->AddComponent<engine::Light>();
        light->SetType(engine::LightType::Point);
        light->SetColor({1.0f, 0.6f, 0.28f});
        light->SetIntensity(kExhaustLightIntensity);
        light->SetRange(kExhaustLightRange);

        // The trail outlives the body: a shot-down missile's trail stops and fades where it was.
        Object* trailObject = scene.CreateObject("Trail", root);
        trailObject->GetTransform().SetLocalPosition({0, 0, kTailZ - 0.6f});
        trailObject->GetTransform().SetLocalEulerAngles({0, 180, 0});
        auto* trail = trailObject->AddComponent<ParticleSystem>();
        SetUpTrail(*trail);
        missile->trailPS = trail;

        auto* source = root->AddComponent<engine::AudioSource>();
        source->m_SpatialBlend = 1.0f;
        source->m_MaxDistance = kHearing;
        source->m_Loop = true;
        source->m_PlayOnAwake = true;
        missile->audioSource = source;
        if (const AudioManager* audio = AudioManager::FindInstance()) {
            audio->SetUpPositional(*source, kHearing);
            source->m_Clip = audio->GetAudioClip(sounds::kMissileFlight, true);
            missile->explosionClip = audio->GetAudioClip(sounds::kMissileExplosion, true);
            missile->incomingClip = audio->GetAudioClip(sounds::kMissileIncoming, true);
        }
        return root;
    };
}

}  // namespace content

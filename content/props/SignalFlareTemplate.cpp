/*
 * Builds the signal flare in two stages. Running the returned template creates a root with the
 * flying component, a glowing ball carrying a point light, and a smoke trail, then hands that
 * component the ball, the trail and a second builder. The second builder makes the burst of sparks
 * and flash in the scene it is given, so the burst's look is set here while its moment is left to
 * the component.
 */
#include "content/props/SignalFlareTemplate.h"

#include "actors/SignalFlare.h"
#include "content/SceneKit.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"

namespace content {

using engine::Object;
using engine::Primitives;
using scenekit::Prop;

engine::Template SignalFlareTemplate(const SignalFlareLook& look) {
    // Copies look: the default argument is a temporary that is gone once the caller's expression
    // ends, so a reference would dangle.
    return [look](engine::Scene& scene) {
        Object* root = scene.CreateObject("SignalFlare");
        auto* flare = root->AddComponent<SignalFlare>();
        flare->Power = look.launchSpeed;
        engine::MeshRenderer* body = Prop(scene, "FlareBody", Primitives::Sphere(0.12f),
                                          scenekit::Emissive({1.0f, 0.2f, 0.1f, 1}, {6.0f, 1.0f, 0.4f, 1}, "FlareBody"), {}, {}, root);
        auto* glow = scene.CreateObject("FlareLight", &body->GetObject())->AddComponent<engine::Light>();
        glow->SetType(engine::LightType::Point);
        glow->SetColor({1.0f, 0.25f, 0.15f});
        glow->SetIntensity(2.5f);
        glow->SetRange(35.0f);
        flare->body = &body->GetObject();
        auto* trail = scene.CreateObject("Trail", root)->AddComponent<engine::ParticleSystem>();
        engine::ParticleSystem::Settings& smoke = trail->GetSettings();
        // At 40 puffs a second living 1 to 1.8 seconds, roughly 40 to 72 are alive at once.
        smoke.rate = 40.0f;
        smoke.lifetimeMin = 1.0f;
        smoke.lifetimeMax = 1.8f;
        smoke.speedMin = 0.1f;
        smoke.speedMax = 0.4f;
        smoke.startSize = 0.25f;
        smoke.endSize = 0.9f;
        smoke.startColor = {0.9f, 0.4f, 0.3f, 0.6f};
        smoke.endColor = {0.3f, 0.3f, 0.32f, 0.0f};
        flare->trailPS = trail;
        // Holds its own copy of look, since it can run after the template's call has returned.
        flare->explosionPre = [look](engine::Scene& s) {
            Object* burst = s.CreateObject("FlareBurst");
            auto* sparks = burst->AddComponent<engine::ParticleSystem>();
            engine::ParticleSystem::Settings& p = sparks->GetSettings();
            // With no looping and no steady rate, the 160 burst particles are all the sparks.
            p.looping = false;
            p.rate = 0.0f;
            p.burstCount = 160;
            p.lifetimeMin = 1.2f;
            p.lifetimeMax = 2.4f;
            p.speedMin = 4.0f;
            p.speedMax = 9.0f;
            p.startSize = 0.3f;
            p.endSize = 0.05f;
            p.gravity = -3.0f;
            p.drag = 0.6f;
            p.shape = engine::ParticleSystem::Shape::Sphere;
            p.startColor = {1.0f, 0.55f, 0.35f, 1.0f};
            p.endColor = {1.0f, 0.15f, 0.05f, 0.0f};
            auto* flash = burst->AddComponent<engine::Light>();
            flash->SetType(engine::LightType::Point);
            flash->SetColor({1.0f, 0.35f, 0.2f});
            flash->SetIntensity(look.burstFlash);
            flash->SetRange(120.0f);
            // The fade to zero takes 4 seconds, 1.6 more than the longest-lived spark.
            flash->TweenIntensity(0.0f, 4.0f).SetEase(engine::Ease::OutQuad);
            return burst;
        };
        return root;
    };
}

}  // namespace content

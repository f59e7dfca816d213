#include "content/props/BodyBagTemplate.h"

#include "actors/StretcherBody.h"
#include "content/SceneKit.h"
#include "content/props/BodyBagMeshes.h"
#include "content/props/BodyBagWrithe.h"
#include "effects/EffectLayers.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Tween.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"

#include <memory>
#include <utility>
#include <vector>

namespace content {
namespace {

using engine::Object;
using engine::ParticleSystem;

/// Seconds the pool under the stretcher takes to spread.
constexpr float kPoolSpreadSeconds = 2.5f;

/// The white material the stretcher's vertex colours show through: one for the still and the
/// twisting stretcher, so nothing in how they are drawn differs.
const std::shared_ptr<engine::Material>& StretcherMaterial() {
    static const std::shared_ptr<engine::Material> material = scenekit::Lit(glm::vec4(1.0f), "Stretcher");
    return material;
}

/// A piece drawing one of the shared meshes with the stretcher's material.
engine::MeshRenderer* Piece(engine::Scene& scene, const char* name, std::shared_ptr<const engine::Mesh> mesh, Object* parent,
                            const glm::vec3& at = glm::vec3(0.0f)) {
    Object* o = scene.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(at);
    auto* renderer = o->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    renderer->SetSharedMaterial(StretcherMaterial());
    return renderer;
}

/// The stretcher and the bag's pieces under "Bag"; what both templates share.
struct Stretcher {
    Object* root = nullptr;
    Object* bag = nullptr;
    std::vector<Object*> pieces;
};

Stretcher BuildStretcher(engine::Scene& scene, const char* name, const BodyBagMeshes& meshes) {
    Stretcher s;
    s.root = scene.CreateObject(name);
    Piece(scene, "Frame", meshes.stretcher, s.root);
    s.bag = scene.CreateObject("Bag", s.root);
    for (const BodyBagPart& part : meshes.bag) s.pieces.push_back(&Piece(scene, part.name, part.mesh, s.bag, part.pivot)->GetObject());
    return s;
}

/// A one-shot particle system under `parent` at `at`, its +Z (where it emits) turned by
/// `eulerDegrees`; blended, since dark things cannot be added to the picture, and not glowing.
ParticleSystem& Particles(engine::Scene& scene, const char* name, Object* parent, const glm::vec3& at, const glm::vec3& eulerDegrees) {
    Object* o = scene.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(at);
    o->GetTransform().SetLocalEulerAngles(eulerDegrees);
    auto* particles = o->AddComponent<ParticleSystem>();
    particles->GetMaterial().SetBlendMode(engine::BlendMode::Alpha);
    ParticleSystem::Settings& p = particles->GetSettings();
    p.looping = false;
    p.rate = 0.0f;
    return *particles;
}

/// The bag bursting, in the stretcher's space (it is put at the stretcher's origin): dark fluid
/// thrown up and raining back, shreds of the bag, a puff of foul air; left behind, the tatters
/// on the canvas and a pool spreading on the ground under it.
engine::Template BodyBagBurst() {
    return [](engine::Scene& scene) {
        const std::shared_ptr<const BodyBagMeshes> meshes = SharedBodyBagMeshes();
        Object* burst = scene.CreateObject("BodyBagBurst");
        const glm::vec3 middle = meshes->bagCentre;
        // Straight up is -90 degrees about X for the emitters' +Z.
        const glm::vec3 up(-90.0f, 0.0f, 0.0f);
        for (const float x : {-0.55f, 0.0f, 0.55f}) {
            ParticleSystem::Settings& spray = Particles(scene, "Spray", burst, middle + glm::vec3(x, 0.0f, 0.0f), up).GetSettings();
            spray.burstCount = 80;
            spray.lifetimeMin = 0.6f;
            spray.lifetimeMax = 1.3f;
            spray.speedMin = 1.5f;
            spray.speedMax = 4.5f;
            spray.startSize = 0.07f;
            spray.endSize = 0.04f;
            spray.gravity = 9.8f;
            spray.shape = ParticleSystem::Shape::Cone;
            spray.coneAngle = 55.0f;
            spray.radius = 0.3f;
            spray.startColor = {0.06f, 0.025f, 0.02f, 1.0f};
            spray.endColor = {0.04f, 0.02f, 0.015f, 0.8f};
        }
        ParticleSystem::Settings& shreds = Particles(scene, "Shreds", burst, middle, up).GetSettings();
        shreds.burstCount = 45;
        shreds.lifetimeMin = 1.4f;
        shreds.lifetimeMax = 2.6f;
        shreds.speedMin = 1.5f;
        shreds.speedMax = 4.0f;
        shreds.startSize = 0.15f;
        shreds.endSize = 0.11f;
        shreds.gravity = 5.0f;
        shreds.drag = 1.2f;
        shreds.coneAngle = 70.0f;
        shreds.radius = 0.8f;
        shreds.startColor = {0.05f, 0.055f, 0.04f, 1.0f};
        shreds.endColor = {0.05f, 0.055f, 0.04f, 0.0f};
        ParticleSystem::Settings& puff = Particles(scene, "Puff", burst, middle, up).GetSettings();
        puff.burstCount = 26;
        puff.lifetimeMin = 1.4f;
        puff.lifetimeMax = 2.4f;
        puff.speedMin = 0.4f;
        puff.speedMax = 1.2f;
        puff.startSize = 0.5f;
        puff.endSize = 1.8f;
        puff.gravity = -0.3f;
        puff.drag = 0.8f;
        puff.shape = ParticleSystem::Shape::Sphere;
        puff.radius = 0.6f;
        puff.startColor = {0.26f, 0.25f, 0.21f, 0.5f};
        puff.endColor = {0.10f, 0.10f, 0.09f, 0.0f};
        // Drops from the canvas's edges for a few seconds after.
        ParticleSystem& drips = Particles(scene, "Drips", burst, {0.0f, meshes->bagCentre.y - 0.15f, 0.0f}, {90.0f, 0.0f, 0.0f});
        ParticleSystem::Settings& drip = drips.GetSettings();
        drip.duration = 4.0f;
        drip.rate = 7.0f;
        drip.lifetimeMin = 0.35f;
        drip.lifetimeMax = 0.45f;
        drip.speedMin = 0.0f;
        drip.speedMax = 0.2f;
        drip.startSize = 0.04f;
        drip.endSize = 0.03f;
        drip.gravity = 9.8f;
        drip.coneAngle = 5.0f;
        drip.radius = 0.3f;
        drip.startColor = {0.09f, 0.03f, 0.02f, 1.0f};
        drip.endColor = {0.09f, 0.03f, 0.02f, 1.0f};

        Piece(scene, "Tatters", meshes->tatters, burst);
        engine::MeshRenderer* pool = Piece(scene, "Pool", meshes->pool, burst, {0.0f, 0.004f, 0.0f});
        engine::Transform& spread = pool->GetTransform();
        spread.SetLocalScale(glm::vec3(0.1f, 1.0f, 0.1f));
        engine::Tweens::Scale(spread, glm::vec3(1.0f), kPoolSpreadSeconds).SetEase(engine::Ease::OutCubic).SetTarget(&pool->GetObject());
        return burst;
    };
}

/// Seen only by the render mask: it confines the heat haze to the air round the bag and adds
/// nothing to the view itself.
const std::shared_ptr<engine::Material>& HazeVolumeMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = std::make_shared<engine::Material>(engine::Shader::Unlit(), "BodyBagHaze");
        m->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(0.0f));
        m->SetBlendMode(engine::BlendMode::Alpha);
        m->SetDepthWrite(false);
        return m;
    }();
    return material;
}

}  // namespace

engine::Template StretcherTemplate() {
    return [](engine::Scene& scene) {
        const std::shared_ptr<const BodyBagMeshes> meshes = SharedBodyBagMeshes();
        return BuildStretcher(scene, "Stretcher", *meshes).root;
    };
}

engine::Template TwistingBodyBagTemplate() {
    return [](engine::Scene& scene) {
        const std::shared_ptr<const BodyBagMeshes> meshes = SharedBodyBagMeshes();
        const Stretcher s = BuildStretcher(scene, "TwistingBodyBag", *meshes);
        Object* root = s.root;
        root->SetTag(CanMark::kTag);
        root->AddComponent<engine::BoxCollider>(meshes->bagSize, meshes->bagCentre);
        auto* mark = root->AddComponent<StretcherBody>();
        mark->IsAbnormal = true;
        mark->body = s.bag;
        mark->explosionPre = BodyBagBurst();

        auto* writhe = s.bag->AddComponent<BodyBagWrithe>();
        for (std::size_t i = 0; i < s.pieces.size(); ++i) {
            const BodyBagPart& part = meshes->bag[i];
            writhe->AddPart(s.pieces[i], part.along, part.twist, part.shake);
        }

        // The haze's stand-in goes with the bag when it bursts.
        Object* haze = scene.CreateObject("HeatHaze", s.bag);
        haze->SetLayer(effect_layers::kHeatHaze);
        haze->GetTransform().SetLocalPosition(meshes->bagCentre);
        haze->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
        auto* volume = haze->AddComponent<engine::MeshRenderer>();
        volume->SetMesh(meshes->hazeVolume);
        volume->SetSharedMaterial(HazeVolumeMaterial());
        return root;
    };
}

}  // namespace content

#include "content/props/BodyBagTemplate.h"

#include "actors/StretcherBody.h"
#include "content/SceneKit.h"
#include "effects/EffectLayers.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

namespace content {

// PLACEHOLDER stretchers: boxes until the stretcher and the bag land.
engine::Template StretcherTemplate() {
    return [](engine::Scene& scene) {
        engine::Object* root = scene.CreateObject("Stretcher");
        scenekit::Prop(scene, "Bag", engine::Primitives::Box({1.9f, 0.35f, 0.6f}), scenekit::Lit({0.1f, 0.1f, 0.1f, 1}, "BodyBag"),
                       {0, 0.8f, 0}, {}, root);
        return root;
    };
}

engine::Template TwistingBodyBagTemplate() {
    return [](engine::Scene& scene) {
        engine::Object* root = scene.CreateObject("TwistingBodyBag");
        root->SetTag(CanMark::kTag);
        root->AddComponent<engine::BoxCollider>(glm::vec3(2.0f, 1.2f, 0.8f), glm::vec3(0.0f, 0.6f, 0.0f));
        auto* bag = root->AddComponent<StretcherBody>();
        bag->IsAbnormal = true;
        engine::MeshRenderer* body = scenekit::Prop(scene, "Bag", engine::Primitives::Box({1.9f, 0.35f, 0.6f}),
                                                    scenekit::Lit({0.1f, 0.1f, 0.1f, 1}, "BodyBag"), {0, 0.8f, 0}, {}, root);
        bag->body = &body->GetObject();
        return root;
    };
}

}  // namespace content

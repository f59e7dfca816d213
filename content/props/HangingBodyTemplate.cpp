#include "content/props/HangingBodyTemplate.h"

#include "actors/HangOb.h"
#include "content/SceneKit.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

namespace content {

// PLACEHOLDER body: a box under the lamp's arm until the hanging figure lands.
engine::Template HangingBodyTemplate() {
    return [](engine::Scene& scene) {
        engine::Object* root = scene.CreateObject("HangingBody");
        engine::Object* bodyObject = scene.CreateObject("Body", root);
        bodyObject->SetTag(CanMark::kTag);
        bodyObject->GetTransform().SetLocalPosition({0.0f, 3.2f, 0.0f});
        bodyObject->AddComponent<engine::BoxCollider>(glm::vec3(0.5f, 1.7f, 0.3f));
        auto* hang = bodyObject->AddComponent<HangOb>();
        hang->IsAbnormal = true;
        auto* body = bodyObject->AddComponent<engine::RigidBody>();
        body->SetIsKinematic(true);
        hang->rigidbodies.push_back(body);
        scenekit::Prop(scene, "Figure", engine::Primitives::Box({0.5f, 1.7f, 0.3f}), scenekit::Lit({0.3f, 0.3f, 0.3f, 1}, "HangingCoat"),
                       {}, {}, bodyObject);
        return root;
    };
}

}  // namespace content

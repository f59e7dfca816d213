#include "content/props/SignEyeTemplate.h"

#include "actors/CanMark.h"
#include "content/SceneKit.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

namespace content {

// PLACEHOLDER eye: a pale ball until the eye lands.
engine::Template SignEyeTemplate() {
    return [](engine::Scene& scene) {
        engine::Object* root = scene.CreateObject("SignEye");
        engine::Object* eye = scene.CreateObject("Eye", root);
        eye->GetTransform().SetLocalPosition({1.2f, 0.2f, 0.2f});
        eye->SetTag(CanMark::kTag);
        eye->AddComponent<engine::SphereCollider>(0.5f);
        eye->AddComponent<CanMark>()->IsAbnormal = true;
        scenekit::Prop(scene, "Ball", engine::Primitives::Sphere(0.4f), scenekit::Lit({0.9f, 0.9f, 0.85f, 1}, "Eye"), {}, {}, eye);
        return root;
    };
}

}  // namespace content

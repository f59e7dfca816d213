/*
 * Assembles a giant hatted head from spheres and cylinders when the returned template is run on a
 * scene. The root carries the tag, the collider and the abnormal mark, while the visible pieces
 * hang under it as its children.
 */
#include "content/props/CowboyHeadTemplate.h"

#include "actors/CanMark.h"
#include "content/SceneKit.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

namespace content {

using engine::Object;
using engine::Primitives;
using scenekit::Prop;

engine::Template CowboyHeadTemplate() {
    return [](engine::Scene& scene) {
        // The root stands at the foot of the wall it peers over; the head faces along +Z.
        Object* root = scene.CreateObject("CowboyHead");
        root->SetTag(CanMark::kTag);
        // One sphere from y = 1.0 to 6.2 stands in for the face, which spans 0.9 to 5.9; the brim
        // reaches out past it.
        root->AddComponent<engine::SphereCollider>(2.6f, glm::vec3(0.0f, 3.6f, 0.0f));
        root->AddComponent<CanMark>()->IsAbnormal = true;

        const auto skin = scenekit::Lit({0.72f, 0.56f, 0.44f, 1}, "GiantSkin");
        engine::MeshRenderer* head = Prop(scene, "Head", Primitives::Sphere(0.5f), skin, {0.0f, 3.4f, 0.0f}, {}, root);
        // The sphere's radius is 0.5, so the scale reads as full size: 4.4 wide, 5.0 tall. The
        // other pieces are parented to the root, so this uneven scale does not stretch them.
        head->GetTransform().SetLocalScale({4.4f, 5.0f, 4.4f});
        Prop(scene, "Nose", Primitives::Sphere(0.45f), skin, {0.0f, 3.3f, 2.2f}, {}, root);
        // Eyes that catch the light: pale, with a faint glow of their own so they read at night.
        const auto eye = scenekit::Emissive({0.95f, 0.95f, 0.9f, 1}, {0.35f, 0.35f, 0.3f, 1}, "GiantEye");
        const auto pupil = scenekit::Lit({0.05f, 0.04f, 0.03f, 1}, "GiantPupil");
        for (const float side : {-1.0f, 1.0f}) {
            // The eye's front is at z = 2.27 and the pupil's at 2.4, so the pupil shows through.
            Prop(scene, "Eye", Primitives::Sphere(0.42f), eye, {0.85f * side, 4.0f, 1.85f}, {}, root);
            Prop(scene, "Pupil", Primitives::Sphere(0.2f), pupil, {0.85f * side, 4.0f, 2.2f}, {}, root);
        }
        const auto felt = scenekit::Lit({0.36f, 0.24f, 0.14f, 1}, "GiantHat");
        Prop(scene, "Brim", Primitives::Cylinder(3.6f, 0.25f, 32), felt, {0.0f, 5.6f, 0.0f}, {}, root);
        Prop(scene, "Crown", Primitives::Cylinder(1.8f, 1.9f, 24), felt, {0.0f, 6.6f, 0.0f}, {}, root);
        // Slightly wider than the crown (1.85 against 1.8), or the crown's side would hide it.
        Prop(scene, "Band", Primitives::Cylinder(1.85f, 0.35f, 24), scenekit::Lit({0.12f, 0.08f, 0.05f, 1}, "GiantHatBand"),
             {0.0f, 5.9f, 0.0f}, {}, root);
        return root;
    };
}

}  // namespace content

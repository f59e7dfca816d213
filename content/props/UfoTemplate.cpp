/*
 * Builds the saucer as one root that carries the mark tag, the box collider and the behaviour
 * component, with the hull, dome, lamps and a downward spotlight as its children. Moving or
 * turning the root therefore carries the whole craft and its light along.
 */
#include "content/props/UfoTemplate.h"

#include "actors/UFO.h"
#include "content/SceneKit.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

#include <cmath>

namespace content {

using engine::Object;
using engine::Primitives;
using scenekit::Prop;

engine::Template UfoTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("UFO");
        root->SetTag(CanMark::kTag);
        // Centred 0.2 above the root, the box spans heights -0.6 to 1.0, which takes in the hull
        // and the lamps.
        root->AddComponent<engine::BoxCollider>(glm::vec3(7.0f, 1.6f, 7.0f), glm::vec3(0.0f, 0.2f, 0.0f));
        auto* ufo = root->AddComponent<UFO>();
        ufo->IsAbnormal = true;

        engine::MeshRenderer* disc =
            Prop(scene, "Disc", Primitives::Sphere(0.5f), scenekit::Lit({0.42f, 0.44f, 0.48f, 1}, "UfoHull"), {}, {}, root);
        // The sphere is 1 across before scaling, so the scale reads directly as the size in
        // metres.
        disc->GetTransform().SetLocalScale({7.0f, 0.9f, 7.0f});
        engine::MeshRenderer* dome =
            Prop(scene, "Dome", Primitives::Sphere(0.5f), scenekit::Emissive({0.6f, 0.9f, 0.8f, 1}, {0.35f, 0.8f, 0.65f, 1}, "UfoDome"),
                 {0.0f, 0.45f, 0.0f}, {}, root);
        dome->GetTransform().SetLocalScale({2.6f, 1.3f, 2.6f});
        // Lamps under the rim, alternately warm and cold: they turn with the disc.
        const auto bulb = Primitives::Sphere(0.16f);
        // The lamps share one mesh and two materials, so a change to this one shows on five lamps.
        const auto warm = scenekit::Emissive({1.0f, 0.7f, 0.3f, 1}, {3.0f, 1.8f, 0.6f, 1}, "UfoLampWarm");
        const auto cold = scenekit::Emissive({0.4f, 0.9f, 1.0f, 1}, {0.8f, 2.4f, 3.0f, 1}, "UfoLampCold");
        constexpr int kLamps = 10;
        for (int i = 0; i < kLamps; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / kLamps;
            // Odd lamps are warm and even ones cold. The count must stay even for the ring to
            // close in turn: warm lamp 9 sits beside cold lamp 0, 36 degrees on.
            Prop(scene, "Lamp", bulb, i % 2 ? warm : cold, {3.1f * std::cos(a), -0.25f, 3.1f * std::sin(a)}, {}, root);
        }
        // A wash of light on what is under it.
        auto* wash = scene.CreateObject("Wash", root);
        // Below the hull's underside at -0.45, so the hull is not in the beam.
        wash->GetTransform().SetLocalPosition({0.0f, -0.6f, 0.0f});
        wash->GetTransform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        auto* light = wash->AddComponent<engine::Light>();
        light->SetType(engine::LightType::Spot);
        light->SetColor({0.5f, 1.0f, 0.85f});
        light->SetIntensity(3.0f);
        light->SetRange(45.0f);
        light->SetSpotAngle(50.0f);
        return root;
    };
}

}  // namespace content

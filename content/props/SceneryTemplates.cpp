#include "content/props/SceneryTemplates.h"

#include "actors/CanMark.h"
#include "content/SceneKit.h"
#include "content/character/LivingGlow.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderProperty.h"
#include "game/Layers.h"

#include <memory>

namespace content {
namespace {

using engine::Object;
using engine::Primitives;
using scenekit::Lit;
using scenekit::Prop;

// The sniper's gear and clothes: a dark olive smock and a black rifle, cold in night vision; his
// face is the only skin (alive, it glows in the device like everyone's; dead, it does not).
const glm::vec4 kSmock{0.42f, 0.44f, 0.32f, 1};
const glm::vec4 kRifle{0.05f, 0.05f, 0.05f, 1};
const glm::vec4 kSniperSkin{0.66f, 0.50f, 0.40f, 1};
const glm::vec4 kDeadSkin{0.50f, 0.48f, 0.46f, 1};
const glm::vec4 kBlood{0.30f, 0.03f, 0.03f, 1};

/// A markable box on `root` (the aim finds it, nothing walks into it).
void Markable(Object* root, const glm::vec3& size, const glm::vec3& centre) {
    root->SetTag(CanMark::kTag);
    root->AddComponent<engine::BoxCollider>(size, centre)->SetCollisionFilter(layers::People());
    root->AddComponent<CanMark>()->IsAbnormal = true;
}

/// A skin material that glows like the living in night vision (see LivingGlow).
std::shared_ptr<engine::Material> LivingSkin(Object* root, const glm::vec4& colour, const glm::vec3& glow, const char* name) {
    auto skin = Lit(colour, name);
    skin->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(glow, 1.0f));
    root->AddComponent<LivingGlow>()->SetSkin(skin);
    return skin;
}

}  // namespace

engine::Template SniperTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("Sniper");
        static const auto smock = Lit(kSmock, "SniperSmock");
        static const auto rifle = Lit(kRifle, "SniperRifle");
        const auto skin = LivingSkin(root, kSniperSkin, {0.95f, 0.80f, 0.64f}, "SniperSkin");
        // Prone along the roof, head at the edge, the rifle's barrel out over the yard.
        Prop(scene, "Torso", Primitives::Box({0.46f, 0.24f, 0.8f}), smock, {0, 0.14f, -0.6f}, {}, root);
        Prop(scene, "Legs", Primitives::Box({0.42f, 0.18f, 0.95f}), smock, {0.06f, 0.1f, -1.45f}, {0, 6, 0}, root);
        Prop(scene, "Head", Primitives::Sphere(0.12f, 10, 8), skin, {0, 0.26f, -0.12f}, {}, root);
        Prop(scene, "Helmet", Primitives::Sphere(0.14f, 10, 6), smock, {0, 0.32f, -0.16f}, {}, root);
        for (const float x : {-0.2f, 0.2f}) Prop(scene, "Arm", Primitives::Box({0.1f, 0.1f, 0.5f}), smock, {x, 0.14f, -0.05f}, {0, -x * 60, 0}, root);
        Prop(scene, "Rifle", Primitives::Cylinder(0.03f, 1.3f, 8), rifle, {0, 0.2f, 0.35f}, {90, 0, 0}, root);
        Prop(scene, "Scope", Primitives::Cylinder(0.035f, 0.3f, 8), rifle, {0, 0.28f, 0.1f}, {90, 0, 0}, root);
        return root;
    };
}

engine::Template DeadSniperTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("DeadSniper");
        static const auto smock = Lit(kSmock, "SniperSmock");
        static const auto rifle = Lit(kRifle, "SniperRifle");
        static const auto skin = Lit(kDeadSkin, "DeadSkin");
        static const auto blood = Lit(kBlood, "Blood");
        // Slumped forward over the edge: the chest tipped down the wall, the head hanging below
        // the roof's line, one arm dangling down the bricks; the rifle knocked askew on the roof.
        Prop(scene, "Torso", Primitives::Box({0.46f, 0.24f, 0.8f}), smock, {0, -0.05f, -0.2f}, {55, 0, 8}, root);
        Prop(scene, "Legs", Primitives::Box({0.42f, 0.18f, 0.95f}), smock, {0.1f, 0.1f, -1.2f}, {0, 14, 0}, root);
        Prop(scene, "Head", Primitives::Sphere(0.12f, 10, 8), skin, {0.04f, -0.45f, 0.22f}, {}, root);
        Prop(scene, "Helmet", Primitives::Sphere(0.14f, 10, 6), smock, {0.05f, -0.5f, 0.3f}, {}, root);
        Prop(scene, "HangingArm", Primitives::Box({0.1f, 0.75f, 0.1f}), smock, {-0.22f, -0.55f, 0.12f}, {0, 0, 6}, root);
        Prop(scene, "Hand", Primitives::Sphere(0.06f, 8, 6), skin, {-0.25f, -0.95f, 0.12f}, {}, root);
        Prop(scene, "Arm", Primitives::Box({0.1f, 0.1f, 0.5f}), smock, {0.24f, 0.12f, -0.2f}, {0, 40, 0}, root);
        Prop(scene, "Rifle", Primitives::Cylinder(0.03f, 1.3f, 8), rifle, {0.55f, 0.05f, -0.3f}, {90, 70, 0}, root);
        // The stain down the wall under him, and a pool on the roof.
        Prop(scene, "Stain", Primitives::Box({0.35f, 1.6f, 0.02f}), blood, {-0.05f, -0.9f, 0.62f}, {}, root);
        Prop(scene, "Pool", Primitives::Box({0.8f, 0.01f, 0.6f}), blood, {0, 0.01f, -0.3f}, {}, root);
        Markable(root, {1.2f, 1.6f, 2.2f}, {0.1f, -0.3f, -0.5f});
        return root;
    };
}

engine::Template WrongFlagTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("WrongFlag");
        static const auto cloth = Lit({0.03f, 0.03f, 0.035f, 1}, "BlackFlag");
        static const auto white = Lit({0.85f, 0.83f, 0.78f, 1}, "FlagEyeWhite");
        static const auto iris = Lit({0.55f, 0.05f, 0.04f, 1}, "FlagEyeIris");
        // The checkpoint's flag, 2 x 1.2 m, turned black, an eye painted over it facing the tower.
        Prop(scene, "Cloth", Primitives::Box({2.0f, 1.2f, 0.05f}), cloth, {}, {}, root);
        for (const float side : {-1.0f, 1.0f}) {
            Object* face = scene.CreateObject(side > 0 ? "Front" : "Back", root);
            face->GetTransform().SetLocalPosition({0, 0, side * 0.03f});
            face->GetTransform().SetLocalScale({1.0f, 1.0f, side});
            Prop(scene, "EyeWhite", Primitives::Sphere(0.5f, 16, 8), white, {}, {}, face)->GetTransform().SetLocalScale({1.5f, 0.8f, 0.02f});
            Prop(scene, "Iris", Primitives::Sphere(0.22f, 12, 8), iris, {0, 0, 0.012f}, {}, face)->GetTransform().SetLocalScale({1, 1, 0.02f});
            Prop(scene, "Pupil", Primitives::Sphere(0.1f, 10, 6), cloth, {0, 0, 0.02f}, {}, face)->GetTransform().SetLocalScale({1, 1, 0.02f});
        }
        Markable(root, {2.1f, 1.3f, 0.3f}, {});
        return root;
    };
}

engine::Template WallHandsTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("WallHands");
        const auto skin = LivingSkin(root, {0.78f, 0.74f, 0.68f, 1}, {0.85f, 0.78f, 0.70f}, "WallHandSkin");
        static const auto crack = Lit({0.06f, 0.06f, 0.06f, 1}, "WallCrack");
        // Arms out of the concrete, reaching for the yard: (where it leaves the wall, how it
        // reaches: yaw and pitch in degrees, length).
        struct Reach {
            glm::vec3 from;
            float yaw, pitch, length;
        };
        constexpr Reach kArms[] = {{{-0.55f, 2.1f, 0}, -25, -20, 0.7f},
                                   {{0.1f, 2.5f, 0}, 10, -35, 0.8f},
                                   {{0.6f, 1.8f, 0}, 30, 5, 0.65f},
                                   {{-0.15f, 1.5f, 0}, -5, 15, 0.55f}};
        for (const Reach& a : kArms) {
            Object* arm = scene.CreateObject("Arm", root);
            arm->GetTransform().SetLocalPosition(a.from);
            arm->GetTransform().SetLocalEulerAngles({a.pitch, a.yaw, 0});
            Prop(scene, "Forearm", Primitives::Capsule(0.075f, a.length, 8, 3), skin, {0, 0, a.length * 0.5f}, {90, 0, 0}, arm);
            Object* hand = scene.CreateObject("Hand", arm);
            hand->GetTransform().SetLocalPosition({0, 0, a.length});
            Prop(scene, "Palm", Primitives::Box({0.16f, 0.05f, 0.15f}), skin, {0, 0, 0.05f}, {}, hand);
            for (int f = 0; f < 4; ++f) {
                const float x = -0.045f + 0.03f * static_cast<float>(f);
                Prop(scene, "Finger", Primitives::Capsule(0.02f, 0.17f, 6, 2), skin, {x * 1.6f, 0, 0.17f}, {90, x * 300.0f, 0}, hand);
            }
            Prop(scene, "Thumb", Primitives::Capsule(0.015f, 0.09f, 6, 2), skin, {0.08f, 0, 0.08f}, {90, 50, 0}, hand);
            // The broken concrete round where it comes through.
            Prop(scene, "Crack", Primitives::Box({0.3f, 0.22f, 0.02f}), crack, a.from + glm::vec3(0, 0, 0.01f), {0, 0, a.yaw}, root);
        }
        Markable(root, {1.8f, 1.6f, 1.0f}, {0, 2.0f, 0.45f});
        return root;
    };
}

}  // namespace content

#include "content/character/MonsterFigure.h"

#include "actors/Monster.h"
#include "content/character/LivingGlow.h"
#include "content/character/MonsterMeshes.h"
#include "content/character/PoseSketch.h"
#include "content/character/ShotCollapse.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"

#include <string>
#include <vector>

namespace content {
namespace {

using engine::Object;

/// The eyes send back this many times the light a white surface would.
constexpr float kEyeShine = 2.5f;

/// Kilograms: a tall, thin body.
constexpr float kBodyMass = 55.0f;

/// It lands on the ground and the walls, not on the people (their capsules are for the aim).
constexpr engine::CollisionFilter kFallingBody{engine::CollisionFilter::kDynamic,
                                               engine::CollisionFilter::kScenery | engine::CollisionFilter::kDynamic};

std::shared_ptr<engine::Material> LitMaterial(const char* name, const glm::vec3& glow) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Lit(), name);
    material->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(glow, 1.0f));
    return material;
}

engine::MeshRenderer* AddPart(Object* parent, std::string name, std::shared_ptr<const engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material) {
    auto* renderer = parent->GetScene().CreateObject(std::move(name), parent)->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    // The figure's one instance, not a copy: the glow switched on it reaches every part.
    renderer->SetSharedMaterial(std::move(material));
    return renderer;
}

/// Eyes that shine back: lit like the rest of it, but sending back several times what a white
/// surface would (as eyes that catch a light in the dark do), so they show as two pale points
/// where the body is a shade among shades. The lit program every figure already draws with, so
/// a monster coming on a later night compiles nothing. Never switched: every monster shares it.
const std::shared_ptr<engine::Material>& EyeMaterial() {
    static const std::shared_ptr<engine::Material> eyes = [] {
        auto m = std::make_shared<engine::Material>(engine::Shader::Lit(), "MonsterEyes");
        m->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(glm::vec3(kEyeShine), 1.0f));
        return m;
    }();
    return eyes;
}

}  // namespace

Object* BuildMonsterFigure(engine::Scene& scene, const MonsterFigureDef& figureDef, Monster& monster) {
    const std::shared_ptr<const engine::Skeleton> skeleton = MonsterSkeleton(figureDef.look);
    const std::shared_ptr<const MonsterMeshes> meshes = MonsterMeshesOf(figureDef.look);

    Object* figure = scene.CreateObject("MonsterFigure", &monster.GetObject());
    if (figureDef.stance == MonsterStance::Clinging) {
        // Facing the wall, up on it: the wall is ahead of the figure, behind the monster's object.
        figure->GetTransform().SetLocalPosition({0.0f, kClingLift, kClingWallGap});
        figure->GetTransform().SetLocalRotation(AboutY(180.0f));
    }

    std::vector<Object*> joints;
    joints.reserve(static_cast<std::size_t>(skeleton->JointCount()));
    for (const engine::Joint& joint : skeleton->Joints()) {
        Object* parent = joint.parent < 0 ? figure : joints[static_cast<std::size_t>(joint.parent)];
        Object* object = scene.CreateObject(joint.name, parent);
        object->GetTransform().SetLocalPosition(joint.restPosition);
        object->GetTransform().SetLocalRotation(joint.restRotation);
        joints.push_back(object);
    }

    // Alive all over, so the whole skin glows in the device; the skull it wears does not.
    auto skin = LitMaterial("MonsterSkin", figureDef.look.skinGlow);
    for (int j = 0; j < kKitJointCount; ++j)
        if (meshes->body[j]) {
            Object* joint = joints[static_cast<std::size_t>(j)];
            engine::MeshRenderer* part = AddPart(joint, joint->Name() + " skin", meshes->body[j], skin);
            if (j == kHead) part->SetSharedMaterial(EyeMaterial(), part->AddSlot(meshes->eyes));
        }
    if (figureDef.skull) {
        // Pushed down over the crown and a little askew, the face forwards.
        Object* skull = scene.CreateObject("Skull", joints[kHead]);
        skull->GetTransform().SetLocalPosition({0.0f, meshes->crown - 0.05f, 0.005f});
        skull->GetTransform().SetLocalRotation(AboutZ(-9.0f) * AboutX(-6.0f));
        AddPart(skull, "Skull bone", meshes->skull, LitMaterial("Bone", glm::vec3(0.0f)));
    }
    figure->AddComponent<LivingGlow>()->SetSkin(skin);

    auto* animator = figure->AddComponent<engine::Animator>();
    animator->SetSkeleton(skeleton);
    animator->SetController(MonsterController(figureDef.look, figureDef.stance, figureDef.fallsForwards));
    monster.animator = animator;

    if (!monster.DeathPose) {
        figure->SetLayer(engine::PhysicsWorld::kIgnoreRaycastLayer);
        auto* box = figure->AddComponent<engine::BoxCollider>(kMonsterBodySize, glm::vec3(0.0f, kMonsterBodySize.y * 0.5f + 0.03f, 0.0f));
        box->SetCollisionFilter(kFallingBody);
        auto* body = figure->AddComponent<engine::RigidBody>();
        body->SetMass(kBodyMass);
        body->SetIsKinematic(true);
        monster.rigidbodies.push_back(body);
        auto* collapse = figure->AddComponent<ShotCollapse>();
        collapse->monster = &monster;
        collapse->body = body;
        collapse->skeleton = skeleton;
        collapse->limp = MonsterLimpPose(figureDef.look);
        for (Object* joint : joints) collapse->joints.emplace_back(joint);
    }
    return figure;
}

}  // namespace content

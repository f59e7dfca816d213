#include "content/character/CharacterKit.h"

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterRig.h"
#include "content/character/DistortionMark.h"
#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace content {
namespace {

using engine::Object;

constexpr const char* kMarkTag = "CanMark";

std::shared_ptr<engine::Material> LitMaterial(const char* name, const glm::vec3& glow) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Lit(), name);
    material->SetColor("_EmissionColor", glm::vec4(glow, 1.0f));
    return material;
}

engine::MeshRenderer* AddPart(Object* parent, std::string name, std::shared_ptr<const engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material) {
    Object* part = parent->GetScene().CreateObject(std::move(name), parent);
    auto* renderer = part->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(std::move(mesh));
    // The figure's one instance, not a copy: a change through any part reaches all of them.
    renderer->SetMaterial(std::move(material));
    return renderer;
}

Object* BuildFigure(engine::Scene& scene, const FigureSpec& spec) {
    const CharacterLook& look = spec.look;
    const BodyMeasures measures = BodyMeasures::For(look.height, look.build);
    const std::shared_ptr<const engine::Skeleton> skeleton = KitSkeleton(measures);
    const std::shared_ptr<const FigureMeshes> meshes = KitMeshes(look, spec.outfit);
    const bool evacuee = spec.role == FigureSpec::Role::Evacuee;

    Object* root = scene.CreateObject(spec.name);
    root->SetTag(kMarkTag);

    std::vector<Object*> joints;
    joints.reserve(static_cast<std::size_t>(skeleton->JointCount()));
    for (const engine::Joint& joint : skeleton->Joints()) {
        Object* parent = joint.parent < 0 ? root : joints[static_cast<std::size_t>(joint.parent)];
        Object* object = scene.CreateObject(joint.name, parent);
        object->GetTransform().SetLocalPosition(joint.restPosition);
        object->GetTransform().SetLocalRotation(joint.restRotation);
        joints.push_back(object);
    }

    auto body = LitMaterial("Body", look.bodyGlow);
    auto clothing = LitMaterial("Clothing", look.clothingGlow);
    auto* rig = root->AddComponent<CharacterRig>();
    rig->SetMeshes(meshes);
    engine::MeshRenderer* bodyRenderer = nullptr;
    engine::MeshRenderer* clothingRenderer = nullptr;
    for (int j = 0; j < kKitJointCount; ++j) {
        Object* joint = joints[static_cast<std::size_t>(j)];
        if (const auto& mesh = meshes->body[j]) {
            engine::MeshRenderer* r = AddPart(joint, joint->Name() + " skin", mesh, body);
            rig->AddPart(&r->GetObject(), j);
            if (j == kHead) bodyRenderer = r;
        }
        if (const auto& mesh = meshes->clothing[j]) {
            engine::MeshRenderer* r = AddPart(joint, joint->Name() + " clothes", mesh, clothing);
            rig->AddPart(&r->GetObject(), j);
            if (j == kChest) clothingRenderer = r;
        }
    }

    // Head gear hangs on the head joint, which the evacuees keep as an object.
    Object* head = joints[kHead];
    Object* mask = nullptr;
    if (meshes->headCovering) {
        mask = scene.CreateObject(evacuee ? "Mask" : "Helmet", head);
        AddPart(mask, "Covering", meshes->headCovering, clothing);
        if (meshes->faceCovering) AddPart(mask, "Respirator", meshes->faceCovering, body);
        rig->AddPart(mask, kHead);
    }

    auto* animator = root->AddComponent<engine::Animator>();
    animator->SetSkeleton(skeleton);
    rig->SetAnimator(animator);

    const float height = look.height;
    auto* capsule =
        root->AddComponent<engine::CapsuleCollider>(kPersonRadius, height, glm::vec3(0.0f, height * 0.5f, 0.0f));
    capsule->SetCollisionFilter(engine::CollisionFilter::People());

    if (!evacuee) {
        animator->SetController(GuardController(measures));
        Object* rifle = scene.CreateObject("Rifle", joints[kHandR]);
        const glm::mat4 inHand = GuardRifleInHand(measures);
        rifle->GetTransform().SetLocalPosition(glm::vec3(inHand[3]));
        rifle->GetTransform().SetLocalRotation(glm::quat_cast(glm::mat3(inHand)));
        AddPart(rifle, "Rifle clothes", meshes->rifle, clothing);
        rig->AddPart(rifle, kHandR);
        auto* guard = root->AddComponent<Guard>();
        guard->m_Renderer = bodyRenderer;
        guard->m_Renderer1 = clothingRenderer;
        guard->animator = animator;
        guard->IsAbnormal = spec.abnormal;
        return root;
    }

    animator->SetController(EvacueeController(measures, spec.idle));

    Object* face = scene.CreateObject("Face", head);
    auto faceMaterial = LitMaterial("BlankFace", {0.20f, 0.20f, 0.19f});
    // Pale even in the dark: faintly lit from within, whether or not night vision is on.
    faceMaterial->EnableKeyword("_EMISSION");
    AddPart(face, "Disc", meshes->blankFace, faceMaterial);
    face->SetActive(false);
    rig->AddPart(face, kHead);
    Object* wrapped = scene.CreateObject("WrappedHead", head);
    AddPart(wrapped, "Bandages", meshes->bandagedHead, LitMaterial("Bandages", glm::vec3(0.0f)));
    wrapped->SetActive(false);
    rig->AddPart(wrapped, kHead);

    auto* agent = root->AddComponent<engine::NavMeshAgent>();
    agent->SetRadius(kPersonRadius);
    agent->SetHeight(height);
    agent->SetEnabled(false);

    auto* observer = root->AddComponent<Observer>();
    observer->m_Renderer = bodyRenderer;
    observer->m_Renderer1 = clothingRenderer;
    observer->agent = agent;
    observer->animator = animator;
    observer->maskObj = mask;
    observer->faceObj = face;
    observer->headObj = wrapped;
    observer->IsAbnormal = spec.abnormal;
    observer->CanChangeCol = spec.canChangeColour;

    Object* distortion = scene.CreateObject("Distortion", root);
    distortion->SetTag(kMarkTag);
    const float reach = height + 0.1f;
    auto* wide = distortion->AddComponent<engine::CapsuleCollider>(kDistortionRadius, reach,
                                                                   glm::vec3(0.0f, reach * 0.5f, 0.0f));
    wide->SetCollisionFilter(engine::CollisionFilter::People());
    auto* twist = distortion->AddComponent<DistortionMark>();
    twist->owner = observer;
    twist->animator = animator;
    distortion->SetActive(false);
    observer->distortion = distortion;
    return root;
}

}  // namespace

engine::Template FigureTemplate(const FigureSpec& spec) {
    return [spec](engine::Scene& scene) { return BuildFigure(scene, spec); };
}

engine::Template EvacueeTemplate(const CharacterLook& look) {
    FigureSpec spec;
    spec.look = look;
    return FigureTemplate(spec);
}

engine::Template GuardTemplate(const CharacterLook& look) {
    FigureSpec spec;
    spec.name = "Guard";
    spec.role = FigureSpec::Role::Guard;
    spec.look = look;
    spec.outfit = Outfit::Uniform;
    return FigureTemplate(spec);
}

engine::Template HeadShakerTemplate(const CharacterLook& look) {
    FigureSpec spec;
    spec.name = "HeadShaker";
    spec.look = look;
    spec.idle = IdleStyle::HeadShaking;
    spec.abnormal = true;
    return FigureTemplate(spec);
}

engine::Template MysteriousPersonTemplate(const CharacterLook& look) {
    FigureSpec spec;
    spec.name = "MysteriousPerson";
    spec.look = look;
    spec.outfit = Outfit::LongCoat;
    spec.abnormal = true;
    spec.canChangeColour = false;
    return FigureTemplate(spec);
}

engine::Template AnomalyTemplate(AbnormalType kind) {
    switch (kind) {
        case AbnormalType::摇头的人: return HeadShakerTemplate();
        case AbnormalType::神秘人: return MysteriousPersonTemplate();
        default: return {};
    }
}

}  // namespace content

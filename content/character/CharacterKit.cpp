#include "content/character/CharacterKit.h"
#include "content/character/Replacements.h"

#include "actors/DistortionMark.h"
#include "actors/Guard.h"
#include "actors/Observer.h"
#include "content/character/CharacterRig.h"
#include "effects/EffectLayers.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderKeyword.h"
#include "engine/render/ShaderProperty.h"
#include "game/Layers.h"

#include <glm/gtc/quaternion.hpp>

#include <cassert>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace content {
namespace {

using engine::Object;

constexpr const char* kMarkTag = CanMark::kTag;

std::shared_ptr<engine::Material> LitMaterial(const char* name, const glm::vec3& glow) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Lit(), name);
    material->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(glow, 1.0f));
    return material;
}

/// One slot of a part: a mesh and the figure's material instance it is drawn with.
struct PartSlot {
    std::shared_ptr<const engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
};

/// A part object under `parent` whose one renderer draws, in their order, those of `slots` that
/// have a mesh; none is made (null) when none has.
engine::MeshRenderer* AddPart(Object* parent, std::string name, std::initializer_list<PartSlot> slots) {
    engine::MeshRenderer* renderer = nullptr;
    for (const PartSlot& slot : slots) {
        if (!slot.mesh) continue;
        int index = 0;
        if (!renderer) {
            Object* part = parent->GetScene().CreateObject(std::move(name), parent);
            renderer = part->AddComponent<engine::MeshRenderer>();
            renderer->SetMesh(slot.mesh);
        } else {
            index = renderer->AddSlot(slot.mesh);
        }
        // The figure's one instance, not a copy: a change through any part reaches all of them.
        renderer->SetMaterial(slot.material, index);
    }
    return renderer;
}

/// A joint's part is named after the joint and what it draws: "hand.L skin", "chest clothes",
/// "head clothes and skin".
std::string PartName(const Object& joint, bool clothes, bool skin) {
    return joint.Name() + (clothes && skin ? " clothes and skin" : clothes ? " clothes" : " skin");
}

/// Slot 0 the clothing and a later slot the skin: a part the actor may take as its main renderer,
/// tinting slot 0 and lighting every slot.
bool WearsClothingOverSkin(const engine::MeshRenderer* part, const engine::Material* clothing,
                           const engine::Material* body) {
    if (!part || part->SharedMaterial().get() != clothing) return false;
    for (int slot = 1; slot < part->SlotCount(); ++slot)
        if (part->SharedMaterial(slot).get() == body) return true;
    return false;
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

    // What glows in the night vision device is what lives: the skin. The clothing and the gear
    // (respirator, rifle) give off nothing.
    auto body = LitMaterial("Body", look.skinGlow);
    auto clothing = LitMaterial("Clothing", glm::vec3(0.0f));
    auto gear = LitMaterial("Gear", glm::vec3(0.0f));
    auto* rig = root->AddComponent<CharacterRig>();
    rig->SetMeshes(meshes);
    // The actor's main renderer: the first part that wears the clothing over the skin, so the
    // tint (slot 0) reaches the clothing only and the night vision switch (every slot) reaches the
    // skin; the outfit's meshes decide which part that is. The second renderer is the coat,
    // clothing only.
    engine::MeshRenderer* mainRenderer = nullptr;
    engine::MeshRenderer* clothingRenderer = nullptr;
    auto consider = [&](engine::MeshRenderer* part) {
        if (!mainRenderer && WearsClothingOverSkin(part, clothing.get(), body.get())) mainRenderer = part;
    };
    Object* head = joints[kHead];
    for (int j = 0; j < kKitJointCount; ++j) {
        Object* joint = joints[static_cast<std::size_t>(j)];
        // A guard's head gear never comes off: the head's own part draws it with the head.
        std::shared_ptr<const engine::Mesh> covering;
        std::shared_ptr<const engine::Mesh> faceCovering;
        if (j == kHead && !evacuee) {
            covering = meshes->headCovering;
            faceCovering = meshes->faceCovering;
        }
        const bool clothes = meshes->clothing[j] || covering || faceCovering;
        const bool skin = static_cast<bool>(meshes->body[j]);
        if (!clothes && !skin) continue;
        engine::MeshRenderer* part = AddPart(joint, PartName(*joint, clothes, skin),
                                             {{meshes->clothing[j], clothing},
                                              {covering, clothing},
                                              {faceCovering, gear},
                                              {meshes->body[j], body}});
        rig->AddPart(&part->GetObject(), j);
        consider(part);
        if (j == kChest) clothingRenderer = part;
    }

    // An evacuee's head gear is an object of its own on the head joint (which the evacuees keep
    // as an object): two of the look anomalies take it off and put something else on.
    Object* mask = nullptr;
    if (evacuee && meshes->headCovering) {
        mask = scene.CreateObject("Mask", head);
        AddPart(mask, "Covering", {{meshes->headCovering, clothing}, {meshes->faceCovering, gear}});
        rig->AddPart(mask, kHead);
    }
    if (!mainRenderer) {
        engine::Log::Error("Character kit '{}': no part wears the clothing over the skin; the skin would not glow",
                           spec.name);
        assert(!"Character kit: an outfit needs a part with the clothing in slot 0 and the skin after it");
    }

    auto* animator = root->AddComponent<engine::Animator>();
    animator->SetSkeleton(skeleton);
    rig->SetAnimator(animator);

    const float height = look.height;
    auto* capsule =
        root->AddComponent<engine::CapsuleCollider>(kPersonRadius, height, glm::vec3(0.0f, height * 0.5f, 0.0f));
    capsule->SetCollisionFilter(layers::People());

    if (!evacuee) {
        animator->SetController(GuardController(measures));
        Object* rifle = scene.CreateObject("Rifle", joints[kHandR]);
        const glm::mat4 inHand = GuardRifleInHand(measures);
        rifle->GetTransform().SetLocalPosition(glm::vec3(inHand[3]));
        rifle->GetTransform().SetLocalRotation(glm::quat_cast(glm::mat3(inHand)));
        AddPart(rifle, "Rifle gear", {{meshes->rifle, gear}});
        rig->AddPart(rifle, kHandR);
        auto* guard = root->AddComponent<Guard>();
        guard->m_Renderer = mainRenderer;
        guard->m_Renderer1 = clothingRenderer;
        guard->animator = animator;
        guard->IsAbnormal = spec.abnormal;
        return root;
    }

    animator->SetController(EvacueeController(measures, spec.idle));

    // The two look anomalies' head gear: things, not flesh, so cold (dark) in the night vision
    // device where a face would glow. Their own materials, which the game's tints leave alone.
    Object* face = scene.CreateObject("Face", head);
    AddPart(face, "Mask", {{meshes->blankFace, LitMaterial("BlankFace", glm::vec3(0.0f))}});
    face->SetActive(false);
    rig->AddPart(face, kHead);
    Object* wrapped = scene.CreateObject("WrappedHead", head);
    AddPart(wrapped, "Bandages", {{meshes->bandagedHead, LitMaterial("Bandages", glm::vec3(0.0f))}});
    wrapped->SetActive(false);
    rig->AddPart(wrapped, kHead);

    auto* agent = root->AddComponent<engine::NavMeshAgent>();
    agent->SetRadius(kPersonRadius);
    agent->SetHeight(height);
    agent->SetEnabled(false);

    auto* observer = root->AddComponent<Observer>();
    observer->m_Renderer = mainRenderer;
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
    wide->SetCollisionFilter(layers::People());
    auto* twist = distortion->AddComponent<DistortionMark>();
    twist->owner = observer;
    twist->animator = animator;
    // Where the heat haze shimmers: an invisible body-sized capsule that only the render mask
    // draws (it adds nothing to the view itself).
    static const auto hazeVolume = engine::Primitives::Capsule(kDistortionRadius * 1.3f, reach * 1.1f);
    static const auto invisible = [] {
        auto m = std::make_shared<engine::Material>(engine::Shader::Unlit(), "HeatHazeVolume");
        m->SetColor(engine::ShaderProperty::kBaseColorName, glm::vec4(0.0f));
        m->SetBlendMode(engine::BlendMode::Alpha);
        m->SetDepthWrite(false);
        return m;
    }();
    Object* haze = scene.CreateObject("HeatHaze", distortion);
    haze->SetLayer(effect_layers::kHeatHaze);
    haze->GetTransform().SetLocalPosition({0.0f, reach * 0.5f, 0.0f});
    auto* hazeRenderer = haze->AddComponent<engine::MeshRenderer>();
    hazeRenderer->SetMesh(hazeVolume);
    hazeRenderer->SetSharedMaterial(invisible);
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
        default: break;
    }
    if (engine::Template t = CreatureReplacement(kind)) return t;
    if (engine::Template t = DisguisedReplacement(kind)) return t;
    return GuardReplacement(kind);
}

}  // namespace content

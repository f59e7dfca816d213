#include "content/character/CharacterKit.h"
#include "content/character/CharacterRig.h"
#include "content/character/CreatureMeshes.h"
#include "content/character/Replacements.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>

namespace content {
namespace {

using engine::Object;

/// How a creature differs from the evacuee whose place it takes: the kit's figure in the coat,
/// the look's skin, then what the creature adds (CreatureMeshes) and takes away.
struct CreatureSpec {
    AbnormalType kind = AbnormalType::狼人;
    FigureSpec figure;
    /// Hood and respirator off: the creature's own head shows where the crowd's hoods are.
    bool bareHead = true;
    /// The kit's head and hands are not drawn: the creature's own are, or nothing is.
    bool hideHead = false;
    bool hideHands = false;
    /// The hood stays on without the respirator under it.
    bool hoodOnly = false;
};

Object* FindDeep(Object* root, std::string_view name) {
    for (Object* child : root->Children()) {
        if (child->Name() == name) return child;
        if (Object* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

/// The kit names a joint's part after the joint and what it draws ("hand.L skin").
Object* KitPart(Object* root, int joint, const char* what) {
    Object* o = FindDeep(root, std::string(KitJointName(joint)) + " " + what);
    if (!o) {
        engine::Log::Error("Creature '{}': the kit's figure has no part '{} {}'", root->Name(), KitJointName(joint), what);
        assert(!"Creature: the kit's figure lacks a part the creature builds on");
    }
    return o;
}

Object* BuildCreature(engine::Scene& scene, const CreatureSpec& c) {
    Object* root = FigureTemplate(c.figure)(scene);
    auto* rig = root->GetComponent<CharacterRig>();
    Object* handL = KitPart(root, kHandL, "skin");
    Object* chest = KitPart(root, kChest, "clothes");
    if (!rig || !handL || !chest) return root;
    // The figure's own instances: what the game sets on them (night vision on the skin, the hard
    // mode's tint on the clothing) reaches the creature's parts too.
    const std::shared_ptr<engine::Material> body = handL->GetComponent<engine::MeshRenderer>()->SharedMaterial();
    const std::shared_ptr<engine::Material> clothing = chest->GetComponent<engine::MeshRenderer>()->SharedMaterial();
    // Teeth, claws and horn are not alive: nothing of them shows in the device.
    auto horn = std::make_shared<engine::Material>(engine::Shader::Lit(), "Horn");
    horn->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

    const std::shared_ptr<const CreatureMeshes> meshes =
        CreatureMeshesFor(c.kind, BodyMeasures::For(c.figure.look.height, c.figure.look.build));
    for (const CreatureMeshes::Part& p : meshes->parts) {
        Object* joint = FindDeep(root, KitJointName(p.joint));
        Object* part = scene.CreateObject(std::string(KitJointName(p.joint)) + " creature", joint);
        auto* renderer = part->AddComponent<engine::MeshRenderer>();
        int slot = 0;
        if (p.flesh) {
            renderer->SetMesh(p.flesh);
            renderer->SetMaterial(body, 0);
            slot = 1;
        }
        if (p.cold) {
            if (slot == 0)
                renderer->SetMesh(p.cold);
            else
                slot = renderer->AddSlot(p.cold);
            renderer->SetMaterial(horn, slot);
        }
        rig->AddPart(part, p.joint);
    }

    Object* head = FindDeep(root, KitJointName(kHead));
    if (c.bareHead || c.hoodOnly)
        if (Object* mask = FindDeep(head, "Mask")) mask->SetActive(false);
    if (c.hoodOnly) {
        Object* hood = scene.CreateObject("Hood", head);
        auto* renderer = hood->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(KitMeshes(c.figure.look, c.figure.outfit)->headCovering);
        renderer->SetMaterial(clothing, 0);
        rig->AddPart(hood, kHead);
    }
    if (c.hideHead)
        if (Object* o = KitPart(root, kHead, "skin")) o->SetActive(false);
    if (c.hideHands)
        for (int side = 0; side < 2; ++side)
            if (Object* o = KitPart(root, kHand[side], "skin")) o->SetActive(false);
    return root;
}

CreatureSpec SpecFor(AbnormalType kind) {
    CreatureSpec c;
    c.kind = kind;
    c.figure.abnormal = true;
    CharacterLook& look = c.figure.look;
    switch (kind) {
    case AbnormalType::狼人:
        c.figure.name = "Werewolf";
        look.skin = {0.36f, 0.28f, 0.20f};
        break;
    case AbnormalType::鳄鱼怪物:
        c.figure.name = "CrocodileMonster";
        look.skin = {0.22f, 0.34f, 0.14f};
        break;
    case AbnormalType::变异怪物:
        c.figure.name = "Mutant";
        look.skin = {0.74f, 0.58f, 0.52f};
        break;
    case AbnormalType::变异怪物2:
        c.figure.name = "SplitHeadMutant";
        look.skin = {0.70f, 0.60f, 0.56f};
        c.hideHead = true;
        break;
    case AbnormalType::隐身怪物:
        // A coat and a hood with nothing in them: no face, no hands, and where the crowd's
        // faces and hands glow in the device, nothing at all.
        c.figure.name = "InvisibleMonster";
        look.skin = {0.015f, 0.015f, 0.018f};
        look.skinGlow = glm::vec3(0.0f);
        c.bareHead = false;
        c.hoodOnly = true;
        c.hideHead = true;
        c.hideHands = true;
        break;
    default:
        break;
    }
    return c;
}

}  // namespace

engine::Template CreatureReplacement(AbnormalType kind) {
    switch (kind) {
    case AbnormalType::狼人:
    case AbnormalType::鳄鱼怪物:
    case AbnormalType::变异怪物:
    case AbnormalType::变异怪物2:
    case AbnormalType::隐身怪物:
        break;
    default:
        return {};
    }
    return [spec = SpecFor(kind)](engine::Scene& scene) { return BuildCreature(scene, spec); };
}

}  // namespace content

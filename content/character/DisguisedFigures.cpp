#include "content/character/Replacements.h"

#include "actors/Observer.h"
#include "content/character/CharacterKit.h"
#include "content/character/CharacterRig.h"
#include "content/character/CharacterSkeleton.h"
#include "content/character/PoseSketch.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace content {
namespace {

using engine::Mesh;
using engine::Object;
using engine::Primitives;

/// One primitive of an added part, in its joint's space (the joint at the origin, the torso's
/// joints up along +Y, the limbs' bones along -Y; the figure faces +Z). Colours are baked in.
struct Piece {
    std::shared_ptr<Mesh> mesh;
    glm::vec3 at{0.0f};
    glm::vec3 colour{1.0f};
    glm::vec3 scale{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

std::shared_ptr<const Mesh> Build(std::string name, const std::vector<Piece>& pieces) {
    std::vector<engine::MeshPart> parts;
    parts.reserve(pieces.size());
    for (const Piece& p : pieces) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p.at) * glm::mat4_cast(p.turn);
        m = glm::scale(m, p.scale);
        parts.push_back({p.mesh.get(), m, glm::vec4(p.colour, 1.0f)});
    }
    return Mesh::Merge(parts, std::move(name));
}

/// A material of a thing, not of flesh: nothing of it shows in the night vision device.
std::shared_ptr<engine::Material> ColdMaterial(const char* name) {
    auto material = std::make_shared<engine::Material>(engine::Shader::Lit(), name);
    material->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    return material;
}

Object* FindDeep(Object* root, std::string_view name) {
    for (Object* child : root->Children()) {
        if (child->Name() == name) return child;
        if (Object* found = FindDeep(child, name)) return found;
    }
    return nullptr;
}

/// What a change to a freshly built kit figure works with: its joints by skeleton index (all of
/// them still objects: the animator has not optimised its hierarchy yet), its rig and the
/// figure's shared material instances.
struct Figure {
    Object* root = nullptr;
    CharacterRig* rig = nullptr;
    Observer* observer = nullptr;
    BodyMeasures measures;
    std::shared_ptr<engine::Material> clothing;
    std::shared_ptr<engine::Material> skin;

    Object* Joint(int joint) const { return FindDeep(root, KitJointName(joint)); }

    /// A new part on `joint` drawing `mesh` with `material`, carried by the rig like the kit's own.
    Object* AddPart(int joint, std::string name, std::shared_ptr<const Mesh> mesh, std::shared_ptr<engine::Material> material,
                    Object* parent = nullptr) const {
        Object* owner = parent ? parent : Joint(joint);
        Object* part = root->GetScene().CreateObject(std::move(name), owner);
        auto* renderer = part->AddComponent<engine::MeshRenderer>();
        renderer->SetMesh(std::move(mesh));
        renderer->SetMaterial(std::move(material), 0);
        // Parts under the mask ride on it, and it on the head joint the evacuees keep.
        if (!parent) rig->AddPart(part, joint);
        return part;
    }
    /// A part the kit made, by name ("head skin", "Covering").
    Object* Part(std::string_view name) const { return FindDeep(root, name); }
};

using Change = std::function<void(const Figure&)>;

/// The kit's evacuee of `spec`, then `change` done to it: a figure that walks, idles and is
/// marked with the crowd and is not what it seems.
engine::Template Altered(FigureSpec spec, Change change) {
    spec.abnormal = true;
    return [spec, change](engine::Scene& scene) {
        Object* root = FigureTemplate(spec)(scene);
        Figure figure;
        figure.root = root;
        figure.rig = root->GetComponent<CharacterRig>();
        figure.observer = root->GetComponent<Observer>();
        figure.measures = BodyMeasures::For(spec.look.height, spec.look.build);
        figure.clothing = figure.observer->m_Renderer1.Get()->SharedMaterial(0);
        figure.skin = FindDeep(root, "hand.L skin")->GetComponent<engine::MeshRenderer>()->SharedMaterial(0);
        change(figure);
        return root;
    };
}

glm::vec3 Shade(const glm::vec3& colour, float factor) { return glm::clamp(colour * factor, glm::vec3(0.0f), glm::vec3(1.0f)); }

// --- 大肚子: a belly swollen far past a person's under the coat. ---

engine::Template BigBelly() {
    FigureSpec spec;
    spec.name = "BigBelly";
    return Altered(spec, [](const Figure& f) {
        const float s = f.measures.scale;
        const glm::vec3 coat = CharacterLook::Evacuee().clothing;
        // The coat stretched over it: the clothing material, so the game's tints reach it too. It
        // hangs forward and down over the belt, twice the depth of the body, and shows from the side
        // and the front; from behind it shows past the hips.
        f.AddPart(kSpine, "Belly clothes",
                  Build("Belly", {{Primitives::Sphere(0.5f, 14, 10), glm::vec3(0.0f, 0.0f, 0.17f) * s, coat,
                                   glm::vec3(0.50f, 0.46f, 0.50f) * s},
                                  {Primitives::Sphere(0.5f, 12, 8), glm::vec3(0.0f, -0.12f, 0.14f) * s, Shade(coat, 0.9f),
                                   glm::vec3(0.44f, 0.30f, 0.40f) * s}}),
                  f.clothing);
    });
}

// --- 无头怪物: the coat and the stump of a neck, no head; the hands still live. ---

engine::Template Headless() {
    FigureSpec spec;
    spec.name = "Headless";
    return Altered(spec, [](const Figure& f) {
        f.Part("head skin")->SetActive(false);
        // The hood stays with the head; the Mask object stays for the game to show or hide.
        f.Part("Covering")->SetActive(false);
        const float s = f.measures.scale;
        // The cut: a dark red end on the neck and a darker stain down the coat's front.
        static const auto wound = ColdMaterial("Wound");
        f.AddPart(kNeck, "Stump",
                  Build("Stump", {{Primitives::Cylinder(0.055f * s, 0.02f * s, 10), glm::vec3(0.0f, 0.11f, 0.0f) * s,
                                   glm::vec3(0.30f, 0.02f, 0.02f)}}),
                  wound);
        f.AddPart(kChest, "Blood",
                  Build("Blood", {{Primitives::Box(glm::vec3(0.16f, 0.14f, 0.01f) * s), glm::vec3(0.0f, 0.17f, 0.113f) * s,
                                   glm::vec3(0.16f, 0.01f, 0.01f)}}),
                  wound);
    });
}

// --- 骷髅士兵: a skeleton in a helmet and a soldier's torn uniform; bone gives off nothing. ---

constexpr glm::vec3 kBone{0.84f, 0.80f, 0.68f};

engine::Template SkeletonSoldier() {
    FigureSpec spec;
    spec.name = "SkeletonSoldier";
    CharacterLook& look = spec.look;
    look.build = 0.82f;
    look.clothing = {0.24f, 0.27f, 0.15f};
    look.trousers = {0.20f, 0.22f, 0.12f};
    look.shoes = {0.06f, 0.05f, 0.04f};
    look.skin = kBone;
    look.skinGlow = glm::vec3(0.0f);
    // A uniform is not the evacuees' coat: the game's clothing tints leave it olive.
    spec.canChangeColour = false;
    return Altered(spec, [look](const Figure& f) {
        const float s = f.measures.scale;
        const float hc = f.measures.headCentre;
        const float hr = f.measures.headRadius;
        const glm::vec3 hole(0.02f, 0.015f, 0.01f);
        // The skull: deep sockets, a nose hole and a row of teeth on the bone ball of the head, and
        // the cheeks fallen in; bone, so the body's material (whose glow this look has not).
        f.AddPart(kHead, "Skull bone",
                  Build("Skull", {{Primitives::Sphere(0.5f, 8, 6), glm::vec3(-0.042f * s, hc + 0.012f * s, hr * 0.86f), hole,
                                   glm::vec3(0.055f, 0.05f, 0.04f) * s},
                                  {Primitives::Sphere(0.5f, 8, 6), glm::vec3(0.042f * s, hc + 0.012f * s, hr * 0.86f), hole,
                                   glm::vec3(0.055f, 0.05f, 0.04f) * s},
                                  {Primitives::Box(glm::vec3(0.022f, 0.03f, 0.02f) * s), glm::vec3(0.0f, hc - 0.03f * s, hr * 0.93f), hole},
                                  {Primitives::Box(glm::vec3(0.07f, 0.022f, 0.03f) * s), glm::vec3(0.0f, hc - 0.07f * s, hr * 0.82f),
                                   Shade(kBone, 1.1f)},
                                  {Primitives::Box(glm::vec3(0.075f, 0.006f, 0.032f) * s), glm::vec3(0.0f, hc - 0.07f * s, hr * 0.83f),
                                   hole}}),
                  f.skin);
        // A helmet in place of the hood and respirator: the soldier's, dented and dull.
        Object* mask = f.observer->maskObj.Get();
        f.Part("Covering")->SetActive(false);
        static const auto steel = ColdMaterial("Helmet");
        f.AddPart(kHead, "Helmet",
                  Build("Helmet", {{Primitives::Sphere(0.5f, 12, 8), glm::vec3(0.0f, hc + 0.035f * s, -0.005f * s),
                                    Shade(look.clothing, 0.8f), glm::vec3(2.0f * hr + 0.06f * s) * glm::vec3(1.05f, 0.82f, 1.12f)},
                                   {Primitives::Cylinder(0.155f * s, 0.014f * s, 14), glm::vec3(0.0f, hc + 0.01f * s, 0.0f),
                                    Shade(look.clothing, 0.7f), glm::vec3(1.0f, 1.0f, 1.1f)}}),
                  steel, mask);
        // The uniform torn open on the chest over the ribs, and at a sleeve; bone in the tears.
        std::vector<Piece> ribs{{Primitives::Box(glm::vec3(0.20f, 0.20f, 0.01f) * s), glm::vec3(0.0f, 0.10f, 0.108f) * s, hole}};
        for (int i = 0; i < 4; ++i)
            ribs.push_back({Primitives::Box(glm::vec3(0.18f, 0.022f, 0.012f) * s),
                            glm::vec3(0.0f, 0.17f - 0.045f * static_cast<float>(i), 0.114f) * s, kBone});
        ribs.push_back({Primitives::Box(glm::vec3(0.025f, 0.20f, 0.014f) * s), glm::vec3(0.0f, 0.10f, 0.116f) * s, kBone});
        f.AddPart(kChest, "Ribs bone", Build("Ribs", ribs), f.skin);
        f.AddPart(kForearmL, "Forearm bone",
                  Build("ForearmBone", {{Primitives::Box(glm::vec3(0.11f, 0.10f, 0.11f) * s), glm::vec3(0.0f, -0.20f, 0.0f) * s, hole},
                                        {Primitives::Capsule(0.018f * s, 0.14f * s, 6, 1), glm::vec3(0.0f, -0.20f, 0.0f) * s, kBone}}),
                  f.skin);
    });
}

// --- 干尸怪物: shrunken, bandaged brown-grey; dead, so nothing of it glows. ---

engine::Template Mummy() {
    FigureSpec spec;
    spec.name = "Mummy";
    CharacterLook& look = spec.look;
    look.height = 1.56f;
    look.build = 0.78f;
    look.clothing = {0.40f, 0.38f, 0.33f};
    look.trousers = {0.33f, 0.30f, 0.25f};
    look.skin = {0.46f, 0.40f, 0.32f};
    look.skinGlow = glm::vec3(0.0f);
    return Altered(spec, [](const Figure& f) {
        // The hood down, the wrapped head bare: the kit's bandages in place of the hood.
        f.Part("Covering")->SetActive(false);
        f.observer->headObj->SetActive(true);
        const float s = f.measures.scale;
        const glm::vec3 wrap(0.58f, 0.53f, 0.44f);
        const glm::vec3 dark(0.36f, 0.32f, 0.26f);
        static const auto bandages = ColdMaterial("MummyBandages");
        // Turns of bandage round the hands and the shins below the coat, loose ends hanging.
        std::vector<Piece> hand;
        for (int i = 0; i < 3; ++i)
            hand.push_back({Primitives::Cylinder(0.05f * s, 0.03f * s, 8), glm::vec3(0.0f, -0.03f - 0.045f * static_cast<float>(i), 0.0f) * s,
                            i % 2 ? dark : wrap, glm::vec3(1.0f, 1.0f, 0.8f)});
        hand.push_back({Primitives::Box(glm::vec3(0.025f, 0.16f, 0.006f) * s), glm::vec3(0.03f, -0.17f, 0.02f) * s, wrap});
        const auto handMesh = Build("WrappedHand", hand);
        std::vector<Piece> shin;
        for (int i = 0; i < 5; ++i)
            shin.push_back({Primitives::Cylinder(0.068f * s, 0.05f * s, 8), glm::vec3(0.0f, -0.04f - 0.07f * static_cast<float>(i), 0.0f) * s,
                            i % 2 ? dark : wrap});
        const auto shinMesh = Build("WrappedShin", shin);
        for (int side = 0; side < 2; ++side) {
            f.AddPart(kHand[side], "Hand bandages", handMesh, bandages);
            f.AddPart(kShin[side], "Shin bandages", shinMesh, bandages);
        }
    });
}


// --- 杀手: an evacuee with a long knife held low at its side and blood on the coat. ---

engine::Template Killer() {
    FigureSpec spec;
    spec.name = "Killer";
    return Altered(spec, [](const Figure& f) {
        const float s = f.measures.scale;
        const glm::vec3 steel(0.62f, 0.63f, 0.66f);
        const glm::vec3 grip(0.10f, 0.07f, 0.05f);
        const glm::vec3 blood(0.20f, 0.015f, 0.01f);
        static const auto blade = ColdMaterial("Knife");
        static const auto stain = ColdMaterial("Blood");
        // In the right fist, point down past the knee: the blade along the hand's bone, so it
        // swings with the arm and hangs at the side when the figure stands.
        f.AddPart(kHandR, "Knife gear",
                  Build("Knife", {{Primitives::Box(glm::vec3(0.03f, 0.12f, 0.03f) * s), glm::vec3(0.0f, -0.08f, 0.02f) * s, grip},
                                  {Primitives::Box(glm::vec3(0.07f, 0.015f, 0.03f) * s), glm::vec3(0.0f, -0.145f, 0.02f) * s, grip},
                                  {Primitives::Box(glm::vec3(0.012f, 0.42f, 0.055f) * s), glm::vec3(0.0f, -0.36f, 0.025f) * s, steel},
                                  {Primitives::Box(glm::vec3(0.014f, 0.16f, 0.058f) * s), glm::vec3(0.0f, -0.50f, 0.025f) * s, blood}}),
                  blade);
        // The coat soaked dark down its front and splashed on the right sleeve; its own material,
        // so a tinted coat keeps the stain.
        f.AddPart(kChest, "Blood stain",
                  Build("Stain", {{Primitives::Box(glm::vec3(0.22f, 0.16f, 0.01f) * s), glm::vec3(0.03f, 0.05f, 0.113f) * s, blood},
                                  {Primitives::Box(glm::vec3(0.10f, 0.10f, 0.01f) * s), glm::vec3(-0.09f, 0.15f, 0.113f) * s, blood}}),
                  stain);
        f.AddPart(kSpine, "Blood stain",
                  Build("WaistStain", {{Primitives::Box(glm::vec3(0.18f, 0.16f, 0.01f) * s), glm::vec3(0.04f, 0.08f, 0.103f) * s, blood}}),
                  stain);
        f.AddPart(kForearmR, "Blood stain",
                  Build("SleeveStain", {{Primitives::Box(glm::vec3(0.11f, 0.14f, 0.11f) * s), glm::vec3(0.0f, -0.18f, 0.0f) * s, blood}}),
                  stain);
    });
}

// --- 宇航服怪物: a white spacesuit among the coats, and something wrong behind its visor. ---

engine::Template Spacesuit() {
    FigureSpec spec;
    spec.name = "SpacesuitMonster";
    CharacterLook& look = spec.look;
    look.build = 1.12f;
    look.clothing = {0.86f, 0.86f, 0.84f};
    look.trousers = {0.80f, 0.80f, 0.78f};
    look.shoes = {0.45f, 0.45f, 0.46f};
    // The gloves: the suit, not a hand; whatever is inside gives off no warmth through it.
    look.skin = {0.78f, 0.78f, 0.76f};
    look.skinGlow = glm::vec3(0.0f);
    spec.canChangeColour = false;
    return Altered(spec, [look](const Figure& f) {
        const float s = f.measures.scale;
        const float hc = f.measures.headCentre;
        const float hr = f.measures.headRadius;
        f.Part("head skin")->SetActive(false);
        f.Part("Covering")->SetActive(false);
        static const auto suit = ColdMaterial("Spacesuit");
        const glm::vec3 visor(0.03f, 0.035f, 0.05f);
        // Inside the visor: no face, two pale eyes too far apart and a row of teeth too wide.
        const glm::vec3 eye(0.85f, 0.80f, 0.35f);
        const glm::vec3 teeth(0.80f, 0.78f, 0.70f);
        const float r = hr * 1.55f;
        const float front = r * 0.78f;
        f.AddPart(kHead, "Helmet",
                  Build("SpaceHelmet",
                        {{Primitives::Sphere(0.5f, 14, 10), glm::vec3(0.0f, hc, 0.0f), look.clothing, glm::vec3(2.0f * r)},
                         {Primitives::Sphere(0.5f, 12, 8), glm::vec3(0.0f, hc, front * 0.55f), visor,
                          glm::vec3(1.55f * r, 1.2f * r, 1.0f * r)},
                         {Primitives::Sphere(0.5f, 6, 4), glm::vec3(-0.07f * s, hc + 0.02f * s, front + 0.02f * s), eye,
                          glm::vec3(0.035f, 0.022f, 0.02f) * s},
                         {Primitives::Sphere(0.5f, 6, 4), glm::vec3(0.07f * s, hc + 0.02f * s, front + 0.02f * s), eye,
                          glm::vec3(0.035f, 0.022f, 0.02f) * s},
                         {Primitives::Box(glm::vec3(0.15f, 0.02f, 0.02f) * s), glm::vec3(0.0f, hc - 0.05f * s, front + 0.015f * s), teeth}}),
                  suit, f.observer->maskObj.Get());
        // The life-support pack on the back and the suit's chest unit: no coat has them.
        f.AddPart(kChest, "Pack clothes",
                  Build("LifePack", {{Primitives::Box(glm::vec3(0.34f, 0.40f, 0.16f) * s), glm::vec3(0.0f, 0.08f, -0.19f) * s,
                                      Shade(look.clothing, 0.95f)},
                                     {Primitives::Box(glm::vec3(0.16f, 0.09f, 0.05f) * s), glm::vec3(0.0f, 0.05f, 0.13f) * s,
                                      glm::vec3(0.30f, 0.32f, 0.36f)}}),
                  suit);
    });
}

}  // namespace

engine::Template DisguisedReplacement(AbnormalType kind) {
    switch (kind) {
        case AbnormalType::大肚子: return BigBelly();
        case AbnormalType::无头怪物: return Headless();
        case AbnormalType::骷髅士兵: return SkeletonSoldier();
        case AbnormalType::干尸怪物: return Mummy();
        case AbnormalType::杀手: return Killer();
        case AbnormalType::宇航服怪物: return Spacesuit();
        default: return {};
    }
}

}  // namespace content

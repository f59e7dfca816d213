#include "content/character/Replacements.h"

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "engine/anim/Animator.h"

#include "content/character/CharacterKit.h"
#include "content/character/CharacterRig.h"
#include "content/character/CharacterSkeleton.h"
#include "content/character/LivingGlow.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"

#include <glm/glm.hpp>

#include <cassert>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace content {
namespace {

/// How finely one level of detail sweeps a horn: rings along it, sides round it, and whether the
/// growth ridges are shaped into it (at the far levels a ridge is far below a pixel).
struct HornDetail {
    int rings;
    int sides;
    bool ridges;
};

constexpr HornDetail kNearHorn{28, 9, true};
constexpr HornDetail kFarHorn{12, 6, false};
constexpr HornDetail kFarthestHorn{6, 4, false};

/// Bone, dark and old: brown-black at the root, the ridges' crests a shade paler, the tip nearly
/// black. Linear RGB, baked into the vertices.
constexpr glm::vec3 kHornRoot{0.24f, 0.20f, 0.15f};
constexpr glm::vec3 kHornCrest{0.38f, 0.32f, 0.25f};
constexpr glm::vec3 kHornTip{0.07f, 0.06f, 0.05f};
/// Growth ridges along a horn, crest to crest.
constexpr int kRidges = 9;

/// A point of the right horn's centre line at `t` (0 the root, 1 the tip) in the head joint's
/// space, metres for a figure of scale 1: it leaves the helmet's upper side, sweeps out and up,
/// then hooks forwards and in, a bull's horn. Above the helmet's brim, so it reads as grown
/// through the helmet.
glm::vec3 HornCurve(float t, float headCentre) {
    const glm::vec3 p0{0.072f, headCentre + 0.100f, 0.000f};
    const glm::vec3 p1{0.215f, headCentre + 0.140f, -0.025f};
    const glm::vec3 p2{0.285f, headCentre + 0.290f, 0.035f};
    const glm::vec3 p3{0.215f, headCentre + 0.390f, 0.130f};
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

/// Metres round a horn at `t`: thick where it breaks through the helmet, a point at the tip.
float HornRadius(float t) { return 0.044f * (1.0f - 0.88f * t); }

glm::u8vec4 Bake(const glm::vec3& colour) { return {glm::u8vec3(glm::round(glm::clamp(colour, 0.0f, 1.0f) * 255.0f)), 255}; }

/// Both horns, swept along their curves as tubes closed at the tip, the root sunk into the helmet
/// so no gap shows; the left horn mirrors the right across the figure's middle.
std::shared_ptr<engine::Mesh> SweepHorns(const BodyMeasures& m, const HornDetail& detail) {
    auto mesh = std::make_shared<engine::Mesh>("Horns");
    std::vector<engine::MeshVertex>& vertices = mesh->MutableVertices();
    std::vector<std::uint32_t>& indices = mesh->MutableIndices();
    const float s = m.scale;
    const float headCentre = m.headCentre / s;
    for (const float side : {1.0f, -1.0f}) {
        const std::uint32_t first = static_cast<std::uint32_t>(vertices.size());
        // A frame carried along the curve (its normal kept square to the tangent), so the rings
        // never twist.
        glm::vec3 tangent = glm::normalize(HornCurve(0.01f, headCentre) - HornCurve(0.0f, headCentre));
        glm::vec3 normal = glm::normalize(glm::cross(tangent, glm::vec3(0.0f, 0.0f, 1.0f)));
        for (int ring = 0; ring <= detail.rings; ++ring) {
            const float t = static_cast<float>(ring) / static_cast<float>(detail.rings);
            const glm::vec3 ahead = HornCurve(std::min(t + 0.01f, 1.0f), headCentre);
            const glm::vec3 behind = HornCurve(std::max(t - 0.01f, 0.0f), headCentre);
            tangent = glm::normalize(ahead - behind);
            normal = glm::normalize(normal - glm::dot(normal, tangent) * tangent);
            const glm::vec3 binormal = glm::cross(tangent, normal);
            // The ridges: the horn swells at each crest and narrows between, and the crests are
            // paler, so up close it reads as grown bone, not a smooth cone.
            const float wave = detail.ridges ? 0.5f + 0.5f * std::cos(t * kRidges * 2.0f * std::numbers::pi_v<float>) : 0.0f;
            const float radius = HornRadius(t) * (detail.ridges ? 0.90f + 0.18f * wave : 1.0f) * (ring == detail.rings ? 0.0f : 1.0f);
            const glm::vec3 base = glm::mix(kHornRoot, kHornTip, t * t);
            const glm::vec3 colour = detail.ridges ? glm::mix(base, kHornCrest * (1.0f - 0.6f * t * t), wave * wave) : base;
            const glm::vec3 centre = HornCurve(t, headCentre);
            for (int k = 0; k < detail.sides; ++k) {
                const float a = static_cast<float>(k) / static_cast<float>(detail.sides) * 2.0f * std::numbers::pi_v<float>;
                const glm::vec3 out = std::cos(a) * normal + std::sin(a) * binormal;
                engine::MeshVertex v;
                v.position = (centre + out * radius) * s;
                v.normal = out;
                v.position.x *= side;
                v.normal.x *= side;
                v.color = Bake(colour);
                vertices.push_back(v);
            }
        }
        const std::uint32_t sides = static_cast<std::uint32_t>(detail.sides);
        for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(detail.rings); ++ring)
            for (std::uint32_t k = 0; k < sides; ++k) {
                const std::uint32_t a = first + ring * sides + k;
                const std::uint32_t b = first + ring * sides + (k + 1) % sides;
                const std::uint32_t c = a + sides;
                const std::uint32_t d = b + sides;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    mesh->OrientTrianglesToNormals();
    mesh->MarkChanged();
    return mesh;
}

/// The horns of a guard of `measures`, with their far stand-ins; shared by every horned guard of
/// those measures while one lives.
std::shared_ptr<const engine::Mesh> HornMesh(const BodyMeasures& measures) {
    static std::map<float, std::weak_ptr<const engine::Mesh>> cache;
    if (auto it = cache.find(measures.scale); it != cache.end())
        if (std::shared_ptr<const engine::Mesh> alive = it->second.lock()) return alive;
    std::shared_ptr<engine::Mesh> near = SweepHorns(measures, kNearHorn);
    std::shared_ptr<engine::Mesh> far = SweepHorns(measures, kFarHorn);
    far->SetLowDetail(SweepHorns(measures, kFarthestHorn), kFarthestPixelsPerMetre);
    near->SetLowDetail(far, kFarPixelsPerMetre);
    cache[measures.scale] = near;
    return near;
}

/// The joint object named `name` among `root`'s descendants, or null.
engine::Object* FindJoint(engine::Object& root, const char* name) {
    std::vector<engine::Object*> objects;
    root.GetSelfAndDescendants(objects);
    for (engine::Object* o : objects)
        if (o != &root && o->Name() == name) return o;
    return nullptr;
}

/// A guard of the yard in every respect (rifle, helmet, uniform, the Guard component the
/// controller shoots when it is marked) but for the two horns that have grown out through its
/// helmet. Bone, not skin: the horns give off nothing in the night vision device, while the face
/// under them glows as every guard's does.
engine::Object* BuildHornedGuard(engine::Scene& scene) {
    FigureSpec spec;
    spec.name = "HornedGuard";
    spec.role = FigureSpec::Role::Guard;
    spec.look = CharacterLook::Guard();
    spec.outfit = Outfit::Uniform;
    spec.abnormal = true;
    engine::Object* root = FigureTemplate(spec)(scene);

    engine::Object* head = FindJoint(*root, KitJointName(kHead));
    auto* rig = root->GetComponent<CharacterRig>();
    if (!head || !rig) {
        engine::Log::Error("HornedGuard '{}': the guard has no head joint or no rig to hang the horns on", root->Name());
        assert(!"HornedGuard: the kit's guard needs a head joint and a CharacterRig");
        return root;
    }
    const BodyMeasures measures = BodyMeasures::For(spec.look.height, spec.look.build);
    engine::Object* horns = scene.CreateObject("Horns", head);
    auto* renderer = horns->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(HornMesh(measures));
    // Its own material with no emission: whatever the device switches on, bone stays cold.
    auto bone = std::make_shared<engine::Material>(engine::Shader::Lit(), "Horn");
    bone->SetColor(engine::ShaderProperty::kEmissionColorName, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    renderer->SetSharedMaterial(bone);
    rig->AddPart(horns, kHead);

    // The controller switches the device's glow on the guards of the yard; this one is not one of
    // them, so its own skin follows the lookout's device, as a figure the game does not light does.
    auto* guard = root->GetComponent<Guard>();
    engine::MeshRenderer* face = guard ? guard->m_Renderer.Get() : nullptr;
    std::shared_ptr<engine::Material> skin;
    for (int slot = 1; face && !skin && slot < face->SlotCount(); ++slot)
        if (face->SharedMaterial(slot) && face->SharedMaterial(slot)->Name() == "Body") skin = face->SharedMaterial(slot);
    if (!skin) {
        engine::Log::Error("HornedGuard '{}': the guard's face has no skin slot to glow", root->Name());
        assert(!"HornedGuard: the kit's guard needs its skin after the helmet on the head");
        return root;
    }
    root->AddComponent<LivingGlow>()->SetSkin(std::move(skin));
    return root;
}

}  // namespace

engine::Template GuardReplacement(AbnormalType kind) {
    if (kind != AbnormalType::守卫头上长角) return {};
    return [](engine::Scene& scene) { return BuildHornedGuard(scene); };
}

}  // namespace content

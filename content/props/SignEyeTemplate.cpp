#include "content/props/SignEyeTemplate.h"

#include "actors/CanMark.h"
#include "content/SceneKit.h"
#include "content/props/LivingEye.h"
#include "content/props/SignEyeMeshes.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/ShaderProperty.h"

#include <memory>
#include <string>

namespace content {
namespace {

using engine::Object;
using scenekit::Prop;

// The root is the board's middle; +Z points out of its face towards the tower, so +X is the
// lookout's left and the board's right half, as the tower sees it, is at negative X. The board
// is 4.5 m wide (X), 2.2 m tall (Y) and 0.3 m thick.
constexpr glm::vec2 kFaceHalfSize{2.25f, 1.1f};
constexpr float kFaceZ = 0.15f;
/// The eye bulges half a metre out of the board, clear of the text's middle ("...ION", "...T 13"
/// are grown over), big enough to make out at 100 m with the zoom.
constexpr glm::vec3 kEyeCentre{-1.45f, -0.08f, kFaceZ + 0.13f};
constexpr float kEyeRadius = 0.36f;
/// The swelling it grows out of, and how far the mark's sphere reaches round it.
constexpr glm::vec2 kGrowthRadii{0.78f, 0.7f};
constexpr float kGrowthHeight = 0.2f;
constexpr float kMarkRadius = 0.55f;

// What the living parts give off in the night vision device (display units, added to the lit
// colour): faint beside a person's face (about 0.8), yet clearly over the cold board they grow
// from. The eyeball gives off less, so its dark iris still shows in the device.
constexpr glm::vec4 kFleshGlow{0.55f, 0.32f, 0.26f, 1.0f};
constexpr glm::vec4 kEyeballGlow{0.2f, 0.17f, 0.15f, 1.0f};
constexpr glm::vec4 kVeinGlow{0.3f, 0.1f, 0.1f, 1.0f};

/// A lit material painted by its meshes' vertices, with what it gives off set but switched off
/// (the eye switches it on with the device).
std::shared_ptr<engine::Material> Living(const std::string& name, const glm::vec4& glow) {
    auto m = scenekit::Lit({1, 1, 1, 1}, name);
    m->SetColor(engine::ShaderProperty::kEmissionColorName, glow);
    return m;
}

}  // namespace

engine::Template SignEyeTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("SignEye");
        // Made per eye, so the glow switched on one never reaches anything else.
        const auto flesh = Living("SignEyeFlesh", kFleshGlow);
        const auto white = Living("SignEyeball", kEyeballGlow);
        const auto veins = Living("SignEyeVeins", kVeinGlow);

        engine::MeshRenderer* growth =
            Prop(scene, "Growth", sign_eye::GrowthMesh(kGrowthRadii, kGrowthHeight), flesh, {kEyeCentre.x, kEyeCentre.y, kFaceZ}, {}, root);
        engine::MeshRenderer* spread = Prop(scene, "Veins", sign_eye::VeinsMesh({kEyeCentre.x, kEyeCentre.y}, kGrowthRadii, kFaceHalfSize),
                                            veins, {0, 0, kFaceZ}, {}, root);

        // The eye itself: markable, and alive.
        Object* eye = scene.CreateObject("Eye", root);
        eye->GetTransform().SetLocalPosition(kEyeCentre);
        eye->SetTag(CanMark::kTag);
        eye->AddComponent<engine::SphereCollider>(kMarkRadius);
        eye->AddComponent<CanMark>()->IsAbnormal = true;
        auto* life = eye->AddComponent<LivingEye>();
        engine::MeshRenderer* ball = Prop(scene, "Eyeball", sign_eye::EyeballMesh(kEyeRadius), white, {}, {}, eye);
        engine::MeshRenderer* upper = Prop(scene, "UpperLid", sign_eye::EyelidMesh(kEyeRadius, true), flesh, {}, {}, eye);
        engine::MeshRenderer* lower = Prop(scene, "LowerLid", sign_eye::EyelidMesh(kEyeRadius, false), flesh, {}, {}, eye);
        life->eyeball = &ball->GetObject();
        life->upperLid = &upper->GetObject();
        life->lowerLid = &lower->GetObject();
        life->flesh = {growth, spread, ball, upper, lower};
        // The wet shine: a sliver of the sky's light, so neither lit nor glowing.
        auto shine = std::make_shared<engine::Material>(engine::Shader::Unlit(), "SignEyeShine");
        shine->SetColor(engine::ShaderProperty::kBaseColorName, {0.6f, 0.64f, 0.7f, 1.0f});
        engine::MeshRenderer* glint = Prop(scene, "Shine", engine::Primitives::Sphere(0.5f, 10, 6), shine, {}, {}, eye);
        glint->GetTransform().SetLocalScale({0.07f, 0.05f, 0.012f});
        life->glint = &glint->GetObject();
        life->glintRadius = kEyeRadius + 0.004f;
        return root;
    };
}

}  // namespace content

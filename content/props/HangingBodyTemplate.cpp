#include "content/props/HangingBodyTemplate.h"

#include "actors/HangOb.h"
#include "content/SceneKit.h"
#include "content/character/CharacterLook.h"
#include "content/character/CharacterMeshes.h"
#include "content/character/CharacterSkeleton.h"
#include "content/character/PoseSketch.h"
#include "content/props/HangingSway.h"
#include "content/props/PropPieces.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace content {
namespace {

using engine::Object;
using engine::Primitives;

// The lamp's place is the foot of its pole; +Z faces the tower, and the arm reaches along the
// +Z of its own object, turned across the view. Metres.
/// The bracket's arm: bolted round the pole at this height, reaching this far.
constexpr float kArmHeight = 5.0f;
constexpr float kArmReach = 1.3f;
constexpr float kArmThickness = 0.07f;
/// Where the rope is tied round the arm, from the pole's axis.
constexpr float kKnotReach = 1.2f;
/// From the knot to the back of the noose; the soles then hang about 2.5 m above the ground.
constexpr float kRopeLength = 0.85f;
/// The rope parts this far under the knot: the stub stays on the arm, the rest falls with the body.
constexpr float kStubLength = 0.1f;
constexpr float kRopeRadius = 0.016f;
constexpr float kNooseRadius = 0.075f;
/// Degrees the noose rises from the front of the neck to the knot at its back.
constexpr float kNooseTilt = 28.0f;
constexpr float kBodyMass = 70.0f;

const glm::vec3 kSteel{0.21f, 0.205f, 0.20f};
const glm::vec3 kRope{0.46f, 0.39f, 0.26f};

/// An evacuee in the crowd's coat, hood up and no respirator: the face is bloodless, and nothing
/// of it glows in the night vision device (only living skin does).
CharacterLook HangedLook() {
    CharacterLook look = CharacterLook::Evacuee();
    look.skin = {0.56f, 0.55f, 0.53f};
    look.skinGlow = glm::vec3(0.0f);
    return look;
}

float Sign(int side) { return side == 0 ? -1.0f : 1.0f; }

/// Hanging limp from the neck: head fallen forwards and to one side, the arms straight down a
/// little ahead of the body, the feet pointing at the ground.
engine::Pose HangingPose(const engine::Skeleton& skeleton) {
    PoseSketch p(skeleton);
    p.Rotate(kSpine, AboutX(4.0f)).Rotate(kChest, AboutX(5.0f) * AboutZ(3.0f));
    p.Rotate(kNeck, AboutZ(-12.0f) * AboutX(10.0f)).Rotate(kHead, AboutY(8.0f) * AboutZ(-20.0f) * AboutX(24.0f));
    for (int side = 0; side < 2; ++side) {
        p.Rotate(kShoulder[side], AboutZ(Sign(side) * 4.0f));
        p.Rotate(kArm[side], AboutZ(Sign(side) * 3.0f) * AboutX(-5.0f));
        p.Rotate(kForearm[side], AboutX(-9.0f - 4.0f * static_cast<float>(side)));
        p.Rotate(kHand[side], AboutX(-6.0f));
    }
    p.Rotate(kThighL, AboutZ(-2.0f) * AboutX(-3.0f)).Rotate(kThighR, AboutZ(2.0f) * AboutX(4.0f));
    p.Rotate(kShinL, AboutX(6.0f)).Rotate(kShinR, AboutX(15.0f));
    p.Rotate(kFootL, AboutX(52.0f)).Rotate(kFootR, AboutX(44.0f));
    return p.Result();
}

/// Lying where it fell, face up or face down: every turn is in the plane of the back, so the
/// limbs stay on the ground either way. The head rolled to one side, arms flung out, legs apart.
engine::Pose SprawledPose(const engine::Skeleton& skeleton) {
    PoseSketch p(skeleton);
    p.Rotate(kSpine, AboutZ(4.0f)).Rotate(kChest, AboutZ(5.0f));
    p.Rotate(kNeck, AboutY(-25.0f)).Rotate(kHead, AboutY(-50.0f) * AboutZ(-8.0f));
    p.Rotate(kArmL, AboutZ(-62.0f)).Rotate(kForearmL, AboutZ(24.0f));
    p.Rotate(kArmR, AboutZ(34.0f)).Rotate(kForearmR, AboutZ(-30.0f));
    p.Rotate(kThighL, AboutZ(-11.0f)).Rotate(kThighR, AboutZ(15.0f)).Rotate(kShinR, AboutZ(-6.0f));
    p.Rotate(kFootL, AboutX(52.0f) * AboutY(-20.0f)).Rotate(kFootR, AboutX(44.0f) * AboutY(25.0f));
    return p.Result();
}

/// The bracket bolted round the pole, its arm and strut, and the stub of rope tied round the arm
/// (which stays when the rope parts), in the place's space. One mesh.
std::shared_ptr<engine::Mesh> BracketMesh() {
    const float armFrom = 0.09f;
    const float strutFoot = kArmHeight - 0.62f;
    const float knotY = kArmHeight - kArmThickness * 0.5f;
    std::vector<PropPiece> pieces{
        {Primitives::Cylinder(0.125f, 0.16f, 14), {0.0f, kArmHeight, 0.0f}, kSteel},
        {Primitives::Cylinder(0.12f, 0.10f, 14), {0.0f, strutFoot, 0.0f}, kSteel},
        {Primitives::Box({kArmThickness, kArmThickness, kArmReach - armFrom}), {0.0f, kArmHeight, (armFrom + kArmReach) * 0.5f}, kSteel},
        {Primitives::Box({0.09f, 0.09f, 0.02f}), {0.0f, kArmHeight, kArmReach}, kSteel * 0.8f},
        Bar({0.0f, strutFoot, 0.1f}, {0.0f, kArmHeight - 0.03f, 0.78f}, 0.022f, kSteel),
        // The rope: turns round the arm, and the stub under them.
        {Ring(0.048f, 0.014f, 12, 5), {0.0f, kArmHeight, kKnotReach}, kRope, glm::vec3(1.0f), AboutX(90.0f)},
        {Ring(0.048f, 0.014f, 12, 5), {0.0f, kArmHeight, kKnotReach + 0.03f}, kRope, glm::vec3(1.0f), AboutX(90.0f)},
        Bar({0.0f, knotY, kKnotReach}, {0.0f, knotY - kStubLength - 0.01f, kKnotReach}, kRopeRadius, kRope),
    };
    for (const float x : {-0.065f, 0.065f}) pieces.push_back({Primitives::Box(glm::vec3(0.035f)), {x, kArmHeight, 0.12f}, kSteel * 0.7f});
    return MergePieces("LampBracket", pieces);
}

/// Under the body's object (the knot): the figure on the kit's skeleton, hung so that the back
/// of the noose is at the rope's end, and the rope up to where it parts. Returns the collider's
/// box (centre, size) in the knot's space.
std::pair<glm::vec3, glm::vec3> BuildFigure(engine::Scene& scene, Object* knot, HangingSway& sway) {
    const CharacterLook look = HangedLook();
    const BodyMeasures measures = BodyMeasures::For(look.height, look.build);
    const std::shared_ptr<const engine::Skeleton> skeleton = KitSkeleton(measures);
    const std::shared_ptr<const FigureMeshes> meshes = KitMeshes(look, Outfit::EvacuationCoat);
    const engine::Pose hanging = HangingPose(*skeleton);
    const PoseSketch posed(*skeleton, hanging);

    // The noose on the neck, in the neck's space; its knot at the back, where the rope leaves.
    const glm::vec3 nooseAt(0.0f, measures.neckLength * 0.45f, 0.004f);
    const glm::quat nooseTurn = AboutX(kNooseTilt);
    const glm::vec3 nooseBack = nooseAt + nooseTurn * glm::vec3(0.0f, 0.0f, -kNooseRadius);
    const glm::vec3 ropeEnd(0.0f, -kRopeLength, 0.0f);
    const glm::vec3 figureAt = ropeEnd - posed.ModelPoint(kNeck, nooseBack);

    Object* figure = scene.CreateObject("Figure", knot);
    figure->GetTransform().SetLocalPosition(figureAt);
    auto material = scenekit::Lit(glm::vec4(1.0f), "HangedBody");
    std::vector<Object*> joints;
    joints.reserve(static_cast<std::size_t>(skeleton->JointCount()));
    for (const engine::Joint& joint : skeleton->Joints()) {
        Object* parent = joint.parent < 0 ? figure : joints[static_cast<std::size_t>(joint.parent)];
        joints.push_back(scene.CreateObject(joint.name, parent));
    }
    for (int j = 0; j < kKitJointCount; ++j) {
        std::vector<std::shared_ptr<const engine::Mesh>> slots{meshes->clothing[j], meshes->body[j]};
        if (j == kHead) slots.push_back(meshes->headCovering);
        engine::MeshRenderer* renderer = nullptr;
        for (const auto& mesh : slots) {
            if (!mesh) continue;
            int slot = 0;
            if (!renderer) {
                renderer = scene.CreateObject(std::string(KitJointName(j)) + " part", joints[static_cast<std::size_t>(j)])
                               ->AddComponent<engine::MeshRenderer>();
                renderer->SetMesh(mesh);
            } else {
                slot = renderer->AddSlot(mesh);
            }
            renderer->SetSharedMaterial(material, slot);
        }
    }

    // The noose and the rope up to where it parts go with the neck, so they fall with the body.
    const glm::vec3 partsAt =
        glm::inverse(posed.ModelRotation(kNeck)) * (glm::vec3(0.0f, -kStubLength, 0.0f) - figureAt - posed.ModelPosition(kNeck));
    scenekit::Prop(scene, "Noose",
                   MergePieces("Noose", {{Ring(kNooseRadius, kRopeRadius, 14, 5), nooseAt, kRope, glm::vec3(1.0f), nooseTurn},
                                         Bar(nooseBack, partsAt, kRopeRadius, kRope)}),
                   material, {}, {}, joints[kNeck]);

    sway.SetFigure(skeleton, joints, hanging, SprawledPose(*skeleton));

    // The box round the figure from the crown of the hood to the toes.
    const float crown = posed.ModelPoint(kHead, {0.0f, measures.headCentre + measures.headRadius + 0.04f, 0.0f}).y;
    float soles = crown;
    for (const int foot : {kFootL, kFootR})
        for (const glm::vec3& p : {glm::vec3(0.0f, -0.09f, 0.175f), glm::vec3(0.0f, -0.09f, -0.08f)})
            soles = std::min(soles, posed.ModelPoint(foot, p * measures.scale).y);
    const glm::vec3 size(0.5f, crown - soles, 0.26f);
    const glm::vec3 centre = figureAt + glm::vec3(0.0f, (crown + soles) * 0.5f, posed.ModelPosition(kHips).z);
    return {centre, size};
}

}  // namespace

engine::Template HangingBodyTemplate() {
    return [](engine::Scene& scene) {
        Object* root = scene.CreateObject("HangingBody");
        // The arm reaches across the lookout's view, so the body hangs beside the pole, not in
        // front of it.
        Object* arm = scene.CreateObject("Arm", root);
        arm->GetTransform().SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
        scenekit::Prop(scene, "Bracket", BracketMesh(), scenekit::Lit(glm::vec4(1.0f), "LampBracket"), {}, {}, arm);

        // The body's object is the knot: it swings and turns about its own origin.
        Object* bodyObject = scene.CreateObject("Body", arm);
        bodyObject->SetTag(CanMark::kTag);
        bodyObject->GetTransform().SetLocalPosition({0.0f, kArmHeight - kArmThickness * 0.5f, kKnotReach});
        auto* sway = bodyObject->AddComponent<HangingSway>();
        const auto [centre, size] = BuildFigure(scene, bodyObject, *sway);
        bodyObject->AddComponent<engine::BoxCollider>(size, centre);
        auto* body = bodyObject->AddComponent<engine::RigidBody>();
        body->SetMass(kBodyMass);
        body->SetAngularDrag(0.3f);
        body->SetIsKinematic(true);
        sway->body = body;
        auto* hang = bodyObject->AddComponent<HangOb>();
        hang->IsAbnormal = true;
        hang->rigidbodies.push_back(body);
        return root;
    };
}

}  // namespace content

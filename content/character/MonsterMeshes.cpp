#include "content/character/MonsterMeshes.h"

#include "content/character/CharacterMeshes.h"
#include "content/character/PoseSketch.h"
#include "engine/render/Primitives.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace content {
namespace {

using engine::Mesh;
using engine::Primitives;

/// One primitive placed in a joint's space.
struct Piece {
    std::shared_ptr<Mesh> mesh;
    glm::vec3 at{0.0f};
    glm::vec3 colour{1.0f};
    glm::vec3 scale{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The primitives of one level of detail: the far one has half the segments and none of the
/// details smaller than a pixel there (ribs, knobs of the spine, teeth). The eyes and the claws
/// are what it is recognised by: every level keeps them.
struct Shapes {
    /// 1: as seen up close; 2: the far stand-ins.
    int divisor = 1;

    bool Details() const { return divisor < 2; }
    int Around(int segments) const { return std::max(segments / divisor, 4); }
    int Along(int rings) const { return std::max(rings / divisor, 2); }

    std::shared_ptr<Mesh> Detail(std::shared_ptr<Mesh> mesh) const { return Details() ? std::move(mesh) : nullptr; }
    std::shared_ptr<Mesh> Box(const glm::vec3& size) const { return Primitives::Box(size); }
    std::shared_ptr<Mesh> Capsule(float radius, float height) const {
        return Primitives::Capsule(radius, std::max(height, 2.0f * radius), Around(8), std::max(Along(2), 1));
    }
    std::shared_ptr<Mesh> Ball(float radius, int segments = 12) const {
        return Primitives::Sphere(radius, Around(segments), Along(segments * 2 / 3));
    }
    std::shared_ptr<Mesh> Cone(float radius, float height) const { return Primitives::Cone(radius, height, Around(6)); }
};

std::shared_ptr<Mesh> Build(std::string name, const std::vector<Piece>& pieces) {
    std::vector<engine::MeshPart> parts;
    parts.reserve(pieces.size());
    for (const Piece& p : pieces) {
        if (!p.mesh) continue;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p.at) * glm::mat4_cast(p.turn);
        m = glm::scale(m, p.scale);
        parts.push_back({p.mesh.get(), m, glm::vec4(p.colour, 1.0f)});
    }
    return Mesh::Merge(parts, std::move(name));
}

glm::vec3 Shade(const glm::vec3& colour, float factor) { return glm::clamp(colour * factor, glm::vec3(0.0f), glm::vec3(1.0f)); }

/// A claw: a thin cone whose point is along `direction`.
Piece Claw(const Shapes& shapes, const glm::vec3& at, const glm::vec3& direction, float length, const glm::vec3& colour) {
    return {shapes.Cone(0.015f, length), at, colour, glm::vec3(1.0f), FromTo({0.0f, 1.0f, 0.0f}, direction)};
}

std::shared_ptr<MonsterMeshes> BuildMeshes(const MonsterLook& look, const Shapes& shapes) {
    const BodyMeasures m = MonsterMeasures(look);
    const glm::vec3 skin = look.skin;
    const glm::vec3 shadow = look.shadow;
    const glm::vec3 bony = Shade(skin, 1.12f);  // where the bones press against the skin
    const glm::vec3 maw(0.03f, 0.015f, 0.015f);
    auto f = std::make_shared<MonsterMeshes>();

    // The trunk: a narrow pelvis, a waist no thicker than a neck, a rib cage with the ribs and
    // the shoulder blades showing through the skin, and a bar of bony shoulders.
    f->body[kHips] = Build("MonsterPelvis", {{shapes.Ball(0.14f), {0.0f, -0.02f, -0.01f}, skin, {1.0f, 0.75f, 0.75f}}});
    std::vector<Piece> waist{
        {shapes.Capsule(0.088f, m.waistLength + 0.12f), {0.0f, m.waistLength * 0.5f, -0.005f}, skin, {1.0f, 1.0f, 0.78f}}};
    for (float y : {0.04f, 0.12f, 0.20f}) waist.push_back({shapes.Detail(shapes.Ball(0.022f, 6)), {0.0f, y, -0.058f}, bony});
    f->body[kSpine] = Build("MonsterWaist", waist);

    std::vector<Piece> chest{
        {shapes.Ball(0.17f), {0.0f, 0.15f, 0.0f}, skin, {1.05f, 1.15f, 0.78f}},
        // The hump of a bowed back, high between the shoulders.
        {shapes.Ball(0.15f), {0.0f, 0.23f, -0.07f}, skin, {1.1f, 0.9f, 0.85f}},
        {shapes.Capsule(0.062f, 0.52f), {0.0f, m.shoulderRise - 0.01f, -0.02f}, bony, glm::vec3(1.0f), AboutZ(90.0f)},
    };
    for (float x : {-0.1f, 0.1f}) chest.push_back({shapes.Ball(0.08f), {x, 0.18f, -0.12f}, bony, {1.0f, 1.25f, 0.45f}});
    for (float y : {0.03f, 0.09f, 0.15f, 0.21f, 0.27f})
        chest.push_back({shapes.Detail(shapes.Ball(0.026f, 6)), {0.0f, y, y > 0.12f ? -0.19f : -0.13f}, bony});
    // Ribs over a sunken belly: dark grooves between pale bars.
    for (int i = 0; i < 4; ++i) {
        const float y = 0.03f + 0.055f * static_cast<float>(i);
        chest.push_back({shapes.Detail(shapes.Capsule(0.012f, 0.24f)), {0.0f, y, 0.125f}, shadow, glm::vec3(1.0f), AboutZ(90.0f)});
    }
    f->body[kChest] = Build("MonsterChest", chest);

    f->body[kNeck] = Build("MonsterNeck", {{shapes.Capsule(0.046f, m.neckLength + 0.06f), {0.0f, m.neckLength * 0.5f, 0.0f}, skin}});

    // The head: a long skull drawn back to a point behind, a jutting jaw with a black slit of a
    // mouth, two pale eyes deep in dark sockets under a heavy brow.
    const float hc = m.headCentre;
    std::vector<Piece> head{
        {shapes.Ball(m.headRadius), {0.0f, hc + 0.01f, -0.015f}, skin, {0.84f, 1.0f, 1.12f}},
        {shapes.Ball(0.09f), {0.0f, hc + 0.04f, -0.11f}, skin, {0.9f, 0.9f, 1.25f}},
        {shapes.Box({0.12f, 0.085f, 0.15f}), {0.0f, hc - 0.08f, 0.06f}, skin, glm::vec3(1.0f), AboutX(12.0f)},
        {shapes.Box({0.095f, 0.03f, 0.02f}), {0.0f, hc - 0.09f, 0.138f}, maw, glm::vec3(1.0f), AboutX(12.0f)},
        {shapes.Capsule(0.024f, 0.16f), {0.0f, hc + 0.048f, 0.1f}, bony, glm::vec3(1.0f), AboutZ(90.0f)},
    };
    for (float x : {-0.046f, 0.046f}) {
        head.push_back({shapes.Ball(0.04f, 8), {x, hc + 0.005f, 0.095f}, shadow, {1.2f, 0.85f, 0.6f}});
    }
    std::vector<Piece> eyes;
    for (float x : {-0.046f, 0.046f}) eyes.push_back({shapes.Ball(0.03f, 8), {x, hc + 0.006f, 0.112f}, look.eyes, {1.2f, 0.85f, 0.55f}});
    f->eyes = Build("MonsterEyes", eyes);
    for (float x : {-0.033f, -0.011f, 0.011f, 0.033f})
        head.push_back(
            {shapes.Detail(shapes.Box({0.011f, 0.026f, 0.01f})), {x, hc - 0.085f, 0.146f}, look.claws, glm::vec3(1.0f), AboutX(12.0f)});
    f->body[kHead] = Build("MonsterHead", head);
    f->crown = hc + 0.01f + m.headRadius * 0.82f;

    // Limbs: thin as broom handles, with knobs for elbows and knees. Left and right share them.
    const auto upperArm = Build("MonsterUpperArm", {{shapes.Capsule(0.048f, m.upperArm + 0.05f), {0.0f, -m.upperArm * 0.48f, 0.0f}, skin}});
    const auto forearm = Build("MonsterForearm", {
                                                     {shapes.Ball(0.05f, 8), {0.0f, 0.0f, -0.012f}, bony},
                                                     {shapes.Capsule(0.04f, m.forearm + 0.03f), {0.0f, -m.forearm * 0.49f, 0.0f}, skin},
                                                 });
    // A narrow palm and three long fingers, each with a hooked claw curving forwards.
    std::vector<Piece> hand{{shapes.Box({0.085f, 0.12f, 0.035f}), {0.0f, -0.06f, 0.0f}, skin}};
    for (float x : {-0.03f, 0.0f, 0.03f}) {
        const float spread = x * 6.0f;
        hand.push_back({shapes.Capsule(0.014f, 0.22f), {x * 1.2f, -0.21f, 0.005f}, skin, glm::vec3(1.0f), AboutZ(glm::degrees(spread))});
        hand.push_back(Claw(shapes, {x * 1.5f, -0.35f, 0.022f}, {x * 2.0f, -1.0f, 0.45f}, 0.10f, look.claws));
    }
    const auto handMesh = Build("MonsterHand", hand);
    const auto thigh = Build("MonsterThigh", {
                                                 {shapes.Capsule(0.064f, m.thigh + 0.04f), {0.0f, -m.thigh * 0.48f, 0.0f}, skin},
                                                 {shapes.Ball(0.054f, 8), {0.0f, -m.thigh, 0.018f}, bony},
                                             });
    const auto shin =
        Build("MonsterShin", {{shapes.Capsule(0.047f, m.shin + 0.02f), {0.0f, -m.shin * 0.49f, -0.01f}, skin, {1.0f, 1.0f, 1.15f}}});
    const float ankle = m.hipsHeight - m.hipDrop - m.thigh - m.shin;
    std::vector<Piece> foot{
        {shapes.Ball(0.042f, 8), {0.0f, -ankle * 0.55f, -0.03f}, skin},
        {shapes.Box({0.075f, 0.05f, 0.24f}), {0.0f, 0.025f - ankle, 0.08f}, skin},
    };
    for (float x : {-0.025f, 0.0f, 0.025f}) foot.push_back(Claw(shapes, {x, 0.02f - ankle, 0.225f}, {x, -0.25f, 1.0f}, 0.07f, look.claws));
    const auto footMesh = Build("MonsterFoot", foot);
    for (int side = 0; side < 2; ++side) {
        f->body[kArm[side]] = upperArm;
        f->body[kForearm[side]] = forearm;
        f->body[kHand[side]] = handMesh;
        f->body[kThigh[side]] = thigh;
        f->body[kShin[side]] = shin;
        f->body[kFoot[side]] = footMesh;
    }

    // The skull: a person's brain case with two black eye sockets, the hole of the nose and the
    // upper teeth, and no jaw.
    const glm::vec3 bone(0.80f, 0.76f, 0.64f);
    const glm::vec3 hollow(0.04f, 0.035f, 0.03f);
    std::vector<Piece> skull{
        {shapes.Ball(0.095f), {0.0f, 0.085f, 0.0f}, bone, {0.92f, 0.9f, 1.08f}},
        {shapes.Box({0.088f, 0.05f, 0.06f}), {0.0f, 0.025f, 0.07f}, bone},
        {shapes.Box({0.072f, 0.02f, 0.02f}), {0.0f, 0.0f, 0.092f}, Shade(bone, 1.15f)},
        {shapes.Box({0.016f, 0.022f, 0.012f}), {0.0f, 0.036f, 0.1f}, hollow},
    };
    for (float x : {-0.034f, 0.034f}) {
        skull.push_back({shapes.Ball(0.025f, 8), {x, 0.062f, 0.086f}, hollow, {1.1f, 1.0f, 0.7f}});
        skull.push_back({shapes.Ball(0.024f, 8), {x * 1.35f, 0.035f, 0.07f}, bone});
    }
    f->skull = Build("HumanSkull", skull);
    return f;
}

/// Hands each mesh of `near` its stand-in from `far`; neither set is shared yet.
void LinkStandIns(MonsterMeshes& near, const MonsterMeshes& far) {
    auto link = [](const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Mesh>& stand) {
        if (mesh && stand && !mesh->LowDetail()) std::const_pointer_cast<Mesh>(mesh)->SetLowDetail(stand, kFarPixelsPerMetre);
    };
    for (int j = 0; j < kKitJointCount; ++j) link(near.body[j], far.body[j]);
    link(near.eyes, far.eyes);
    link(near.skull, far.skull);
}

}  // namespace

std::shared_ptr<const MonsterMeshes> MonsterMeshesOf(const MonsterLook& look) {
    // One look in the game; a few in a test run. Kept for the process: a monster comes back night
    // after night and its meshes are small.
    static std::vector<std::pair<MonsterLook, std::shared_ptr<const MonsterMeshes>>> cache;
    for (const auto& [key, meshes] : cache)
        if (key == look) return meshes;
    std::shared_ptr<MonsterMeshes> near = BuildMeshes(look, Shapes{1});
    LinkStandIns(*near, *BuildMeshes(look, Shapes{2}));
    cache.emplace_back(look, near);
    return near;
}

}  // namespace content

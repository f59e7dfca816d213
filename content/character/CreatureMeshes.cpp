#include "content/character/CreatureMeshes.h"

#include "content/character/PoseSketch.h"
#include "engine/render/Primitives.h"

#include <glm/gtc/matrix_transform.hpp>

#include <map>
#include <string>
#include <utility>

namespace content {
namespace {

using engine::Mesh;
using engine::Primitives;

/// One primitive placed in a joint's space. Few segments: from the tower a head is a handful of
/// pixels, and what reads there is the outline, not the roundness.
struct Piece {
    std::shared_ptr<Mesh> mesh;
    glm::vec3 at{0.0f};
    glm::vec3 colour{1.0f};
    glm::vec3 scale{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

std::shared_ptr<const Mesh> Build(std::string name, const std::vector<Piece>& pieces) {
    if (pieces.empty()) return nullptr;
    std::vector<engine::MeshPart> parts;
    parts.reserve(pieces.size());
    for (const Piece& p : pieces) {
        glm::mat4 m = glm::translate(glm::mat4(1.0f), p.at) * glm::mat4_cast(p.turn);
        m = glm::scale(m, p.scale);
        parts.push_back({p.mesh.get(), m, glm::vec4(p.colour, 1.0f)});
    }
    return Mesh::Merge(parts, std::move(name));
}

std::shared_ptr<Mesh> Ball(float radius) { return Primitives::Sphere(radius, 10, 6); }
std::shared_ptr<Mesh> Box(const glm::vec3& size) { return Primitives::Box(size); }
std::shared_ptr<Mesh> Cone(float radius, float height) { return Primitives::Cone(radius, height, 6); }
std::shared_ptr<Mesh> Capsule(float radius, float height) { return Primitives::Capsule(radius, height, 8, 2); }

/// A capsule of `radius` from `a` to `b`.
Piece Limb(const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec3& colour) {
    const float length = glm::length(b - a);
    return {Capsule(radius, length + 2.0f * radius), 0.5f * (a + b), colour, glm::vec3(1.0f), FromTo({0.0f, 1.0f, 0.0f}, b - a)};
}

/// A cone of `radius` standing on `base`, its tip towards `direction` (`height` metres away).
Piece Spike(const glm::vec3& base, const glm::vec3& direction, float radius, float height, const glm::vec3& colour) {
    const glm::vec3 d = glm::normalize(direction);
    return {Cone(radius, height), base + d * (0.5f * height), colour, glm::vec3(1.0f), FromTo({0.0f, 1.0f, 0.0f}, d)};
}

glm::vec3 Shade(const glm::vec3& colour, float factor) { return glm::clamp(colour * factor, glm::vec3(0.0f), glm::vec3(1.0f)); }

const glm::vec3 kDown{0.0f, -1.0f, 0.0f};
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

/// Claws on both hands, pointing down past the fingers: horn, so cold.
void AddClaws(CreatureMeshes& out, const BodyMeasures& m, const glm::vec3& horn, float length,
              const std::shared_ptr<const Mesh>& handFlesh) {
    const float s = m.scale;
    std::vector<Piece> claws;
    for (float x : {-0.026f, 0.0f, 0.026f})
        claws.push_back(Spike(glm::vec3(x, -0.155f, 0.012f) * s, {0.0f, -1.0f, 0.25f}, 0.011f * s, length * s, horn));
    const auto cold = Build("Claws", claws);
    for (int side = 0; side < 2; ++side) out.parts.push_back({kHand[side], handFlesh, cold});
}

/// 狼人: a wolf's head out of the coat's collar, pointed ears over the crowd's hoods, a snout,
/// a ruff of fur round the neck and furred, clawed hands out of the sleeves.
void Werewolf(CreatureMeshes& out, const BodyMeasures& m) {
    const float s = m.scale;
    const float hc = m.headCentre;
    const glm::vec3 fur(0.36f, 0.28f, 0.20f);
    const glm::vec3 dark = Shade(fur, 0.6f);
    const glm::vec3 pale = Shade(fur, 1.45f);
    const glm::vec3 fang(0.90f, 0.88f, 0.80f);
    std::vector<Piece> head{
        {Ball(0.118f * s), glm::vec3(0.0f, hc + 0.01f * s, -0.012f * s), fur, glm::vec3(1.0f, 1.0f, 1.08f)},
        // The snout: long, a little down, paler underneath; a black nose at its end.
        {Box(glm::vec3(0.095f, 0.08f, 0.17f) * s), glm::vec3(0.0f, hc - 0.035f * s, 0.165f * s), fur, glm::vec3(1.0f), AboutX(8.0f)},
        {Box(glm::vec3(0.08f, 0.035f, 0.14f) * s), glm::vec3(0.0f, hc - 0.088f * s, 0.15f * s), pale, glm::vec3(1.0f), AboutX(4.0f)},
        {Box(glm::vec3(0.05f, 0.04f, 0.035f) * s), glm::vec3(0.0f, hc - 0.03f * s, 0.255f * s), glm::vec3(0.03f)},
        // Yellow eyes under a heavy brow.
        {Ball(0.017f * s), glm::vec3(-0.042f * s, hc + 0.022f * s, 0.098f * s), glm::vec3(0.85f, 0.70f, 0.15f)},
        {Ball(0.017f * s), glm::vec3(0.042f * s, hc + 0.022f * s, 0.098f * s), glm::vec3(0.85f, 0.70f, 0.15f)},
        {Box(glm::vec3(0.13f, 0.025f, 0.04f) * s), glm::vec3(0.0f, hc + 0.045f * s, 0.095f * s), dark},
    };
    // Ears: tall, leaning outwards, dark inside.
    for (float x : {-1.0f, 1.0f}) {
        const glm::vec3 base = glm::vec3(0.062f * x, hc + 0.085f * s, -0.02f * s);
        head.push_back(Spike(base, {0.35f * x, 1.0f, -0.1f}, 0.04f * s, 0.13f * s, fur));
        head.push_back(Spike(base + glm::vec3(0.0f, 0.0f, 0.012f * s), {0.35f * x, 1.0f, -0.1f}, 0.022f * s, 0.09f * s, dark));
    }
    std::vector<Piece> fangs;
    for (float x : {-0.028f, 0.028f})
        fangs.push_back(Spike(glm::vec3(x * s, hc - 0.065f * s, 0.225f * s), kDown, 0.011f * s, 0.04f * s, fang));
    out.parts.push_back({kHead, Build("WolfHead", head), Build("Fangs", fangs)});
    // The ruff bursts out of the collar where every other evacuee's hood closes round the neck.
    out.parts.push_back({kNeck,
                         Build("Ruff", {{Ball(0.14f * s), glm::vec3(0.0f, 0.03f * s, -0.01f * s), dark, glm::vec3(1.05f, 0.55f, 1.0f)},
                                        {Ball(0.10f * s), glm::vec3(0.0f, 0.08f * s, -0.05f * s), fur, glm::vec3(1.0f, 0.7f, 0.9f)}}),
                         nullptr});
    // Paws: bigger than a hand, the fur thick over the cuff.
    const auto paw = Build("Paw", {{Capsule(0.055f * s, 0.19f * s), glm::vec3(0.0f, -0.085f, 0.0f) * s, fur, glm::vec3(1.0f, 1.0f, 0.8f)},
                                   {Ball(0.065f * s), glm::vec3(0.0f, -0.005f, 0.0f) * s, dark, glm::vec3(1.0f, 0.6f, 1.0f)}});
    AddClaws(out, m, fang, 0.05f, paw);
}

/// 鳄鱼怪物: a long toothed snout out of the collar, green scaled skin, a thick tail dragging
/// from under the coat.
void Crocodile(CreatureMeshes& out, const BodyMeasures& m) {
    const float s = m.scale;
    const float hc = m.headCentre;
    const glm::vec3 green(0.22f, 0.34f, 0.14f);
    const glm::vec3 scales = Shade(green, 0.55f);
    const glm::vec3 belly(0.58f, 0.56f, 0.36f);
    const glm::vec3 tooth(0.92f, 0.90f, 0.80f);
    std::vector<Piece> head{
        {Ball(0.11f * s), glm::vec3(0.0f, hc, -0.01f * s), green, glm::vec3(1.0f, 0.85f, 1.15f)},
        // Upper jaw, the nose at its end; the jaw below hangs open a little, the mouth dark red.
        {Box(glm::vec3(0.105f, 0.06f, 0.30f) * s), glm::vec3(0.0f, hc - 0.01f * s, 0.23f * s), green},
        {Box(glm::vec3(0.085f, 0.05f, 0.08f) * s), glm::vec3(0.0f, hc - 0.012f * s, 0.41f * s), green},
        {Box(glm::vec3(0.095f, 0.035f, 0.33f) * s), glm::vec3(0.0f, hc - 0.085f * s, 0.23f * s), belly, glm::vec3(1.0f), AboutX(-7.0f)},
        {Box(glm::vec3(0.08f, 0.03f, 0.28f) * s), glm::vec3(0.0f, hc - 0.05f * s, 0.22f * s), glm::vec3(0.38f, 0.06f, 0.05f)},
        {Box(glm::vec3(0.02f, 0.015f, 0.02f) * s), glm::vec3(-0.022f * s, hc + 0.022f * s, 0.43f * s), glm::vec3(0.03f)},
        {Box(glm::vec3(0.02f, 0.015f, 0.02f) * s), glm::vec3(0.022f * s, hc + 0.022f * s, 0.43f * s), glm::vec3(0.03f)},
    };
    // Eyes on bumps at the top of the skull.
    for (float x : {-0.045f, 0.045f}) {
        head.push_back({Ball(0.028f * s), glm::vec3(x * s, hc + 0.065f * s, 0.06f * s), green});
        head.push_back({Ball(0.014f * s), glm::vec3(x * s, hc + 0.072f * s, 0.084f * s), glm::vec3(0.80f, 0.72f, 0.10f)});
    }
    // A ridge of dark scales from the back of the skull along the snout.
    for (int i = 0; i < 8; ++i) {
        const float z = (-0.08f + 0.05f * static_cast<float>(i)) * s;
        const float y = i < 3 ? hc + 0.09f * s - 0.012f * static_cast<float>(i) * s : hc + 0.025f * s;
        head.push_back({Box(glm::vec3(0.035f, 0.025f, 0.035f) * s), glm::vec3(0.0f, y, z), scales, glm::vec3(1.0f), AboutY(45.0f)});
    }
    std::vector<Piece> teeth;
    for (int i = 0; i < 6; ++i) {
        const float z = (0.12f + 0.05f * static_cast<float>(i)) * s;
        for (float x : {-0.045f, 0.045f}) {
            teeth.push_back(Spike(glm::vec3(x * s, hc - 0.04f * s, z), kDown, 0.009f * s, 0.035f * s, tooth));
            teeth.push_back(Spike(glm::vec3(x * s * 0.95f, hc - 0.07f * s + 0.01f * s * static_cast<float>(i) * 0.3f, z - 0.02f * s), kUp,
                                  0.008f * s, 0.03f * s, tooth));
        }
    }
    out.parts.push_back({kHead, Build("CrocodileHead", head), Build("Teeth", teeth)});
    // The tail: from under the back of the coat down to the ground behind the heels, tapering,
    // with a row of dark scales along its top.
    const glm::vec3 points[4] = {glm::vec3(0.0f, -0.10f, -0.09f) * s,
                                 glm::vec3(0.0f, -0.42f, -0.26f) * s,
                                 glm::vec3(0.0f, -0.72f, -0.50f) * s,
                                 {0.0f, -m.hipsHeight + 0.04f * s, -0.92f * s}};
    const float radii[3] = {0.10f * s, 0.075f * s, 0.045f * s};
    std::vector<Piece> tail;
    for (int i = 0; i < 3; ++i) {
        tail.push_back(Limb(points[i], points[i + 1], radii[i], green));
        for (float t : {0.3f, 0.75f}) {
            const glm::vec3 p = glm::mix(points[i], points[i + 1], t);
            const glm::vec3 along = points[i + 1] - points[i];
            const glm::vec3 up = glm::normalize(glm::cross(along, glm::vec3(1.0f, 0.0f, 0.0f)));
            tail.push_back(Spike(p + up * radii[i] * 0.7f, up, radii[i] * 0.45f, radii[i] * 0.9f, scales));
        }
    }
    out.parts.push_back({kHips, Build("Tail", tail), nullptr});
    const auto hand =
        Build("ScaledHand", {{Capsule(0.05f * s, 0.18f * s), glm::vec3(0.0f, -0.08f, 0.0f) * s, green, glm::vec3(1.0f, 1.0f, 0.8f)},
                             {Box(glm::vec3(0.05f, 0.06f, 0.02f) * s), glm::vec3(0.0f, -0.07f, 0.04f) * s, scales}});
    AddClaws(out, m, Shade(tooth, 0.8f), 0.045f, hand);
}

/// 变异怪物: the head swollen into a lopsided dome, a growth bulging out of the right shoulder
/// and a third, bare arm hanging from the left of the chest.
void Mutant(CreatureMeshes& out, const BodyMeasures& m) {
    const float s = m.scale;
    const float hc = m.headCentre;
    const glm::vec3 skin(0.74f, 0.58f, 0.52f);
    const glm::vec3 growth(0.58f, 0.30f, 0.32f);
    out.parts.push_back(
        {kHead,
         Build("SwollenHead", {{Ball(0.155f * s), glm::vec3(0.05f * s, hc + 0.06f * s, -0.01f * s), skin, glm::vec3(1.0f, 1.05f, 1.0f)},
                               {Ball(0.095f * s), glm::vec3(-0.075f * s, hc + 0.11f * s, 0.01f * s), Shade(growth, 1.15f)},
                               {Ball(0.022f * s), glm::vec3(-0.04f * s, hc - 0.015f * s, 0.1f * s), glm::vec3(0.06f, 0.04f, 0.04f)},
                               {Ball(0.014f * s), glm::vec3(0.05f * s, hc + 0.04f * s, 0.145f * s), glm::vec3(0.06f, 0.04f, 0.04f)}}),
         nullptr});
    // The growth is round the right shoulder joint, over the coat; the arm comes out of the coat's
    // left side below the sleeve, down and forwards, its hand hanging by the knee.
    const glm::vec3 root = glm::vec3(-0.19f, 0.02f, 0.06f) * s;
    const glm::vec3 elbow = glm::vec3(-0.25f, -0.25f, 0.15f) * s;
    const glm::vec3 wrist = glm::vec3(-0.22f, -0.48f, 0.25f) * s;
    out.parts.push_back(
        {kChest,
         Build("Growths", {{Ball(0.105f * s), glm::vec3(0.15f, 0.22f, -0.03f) * s, growth, glm::vec3(1.0f, 0.9f, 1.0f)},
                           {Ball(0.065f * s), glm::vec3(0.22f, 0.15f, 0.05f) * s, Shade(growth, 1.2f)},
                           Limb(root, elbow, 0.042f * s, skin),
                           Limb(elbow, wrist, 0.036f * s, skin),
                           {Ball(0.048f * s), wrist + glm::vec3(0.0f, -0.06f, 0.01f) * s, skin, glm::vec3(0.8f, 1.4f, 0.6f)}}),
         nullptr});
}

/// 变异怪物2: the neck drawn out a forearm's length above the collar, and on it the head split
/// down the middle, both halves leaning apart round the raw red inside.
void SplitHead(CreatureMeshes& out, const BodyMeasures& m) {
    const float s = m.scale;
    const float hc = m.headCentre;
    const float lift = 0.30f * s;
    const glm::vec3 skin(0.70f, 0.60f, 0.56f);
    const glm::vec3 raw(0.42f, 0.05f, 0.06f);
    std::vector<Piece> head{
        Limb(glm::vec3(0.0f, -0.03f * s, 0.0f), glm::vec3(0.0f, lift, 0.02f * s), 0.045f * s, skin),
        {Ball(0.075f * s), glm::vec3(0.0f, hc + lift - 0.01f * s, 0.0f), raw, glm::vec3(0.8f, 1.0f, 0.9f)},
        {Ball(0.07f * s), glm::vec3(0.0f, hc + lift - 0.075f * s, 0.015f * s), skin, glm::vec3(1.2f, 0.55f, 1.05f)},
    };
    for (float x : {-1.0f, 1.0f}) {
        // Each half leans out from the jaw, its top 6 cm off the middle.
        const glm::vec3 centre(0.065f * x * s, hc + lift + 0.02f * s, 0.0f);
        head.push_back({Ball(0.10f * s), centre, skin, glm::vec3(0.55f, 1.12f, 1.0f), AboutZ(-24.0f * x)});
        head.push_back({Ball(0.016f * s), centre + glm::vec3(0.012f * x, -0.005f, 0.09f) * s, glm::vec3(0.05f, 0.03f, 0.03f)});
    }
    out.parts.push_back({kHead, Build("SplitHead", head), nullptr});
}

std::shared_ptr<CreatureMeshes> BuildFor(AbnormalType kind, const BodyMeasures& m) {
    auto out = std::make_shared<CreatureMeshes>();
    switch (kind) {
    case AbnormalType::狼人:
        Werewolf(*out, m);
        break;
    case AbnormalType::鳄鱼怪物:
        Crocodile(*out, m);
        break;
    case AbnormalType::变异怪物:
        Mutant(*out, m);
        break;
    case AbnormalType::变异怪物2:
        SplitHead(*out, m);
        break;
    default:
        break;
    }
    return out;
}

}  // namespace

std::shared_ptr<const CreatureMeshes> CreatureMeshesFor(AbnormalType kind, const BodyMeasures& m) {
    // Meshes live while some figure uses them (as the kit's): a kind asked for again later, after a
    // renderer was replaced, is rebuilt.
    static std::map<std::pair<int, int>, std::weak_ptr<const CreatureMeshes>> cache;
    const std::pair<int, int> key{static_cast<int>(kind), static_cast<int>(m.scale * 1000.0f + 0.5f)};
    if (auto it = cache.find(key); it != cache.end())
        if (std::shared_ptr<const CreatureMeshes> alive = it->second.lock()) return alive;
    std::shared_ptr<const CreatureMeshes> built = BuildFor(kind, m);
    cache[key] = built;
    return built;
}

}  // namespace content

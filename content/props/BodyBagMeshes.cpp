#include "content/props/BodyBagMeshes.h"

#include "content/character/PoseSketch.h"
#include "content/props/PropPieces.h"
#include "engine/render/Primitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace content {
namespace {

using engine::Primitives;

// Metres, in the stretcher's space.
/// The canvas's top: the bag lies on it, about knee height, so it shows over the ground's clutter.
constexpr float kCanvasTop = 0.675f;
constexpr float kPoleHeight = 0.66f;
constexpr float kPoleHalfSpan = 0.29f;
constexpr float kPoleHalfLength = 1.13f;
constexpr float kCanvasHalfLength = 0.95f;
constexpr float kLegX = 0.86f;

const glm::vec3 kAluminium{0.46f, 0.47f, 0.46f};
const glm::vec3 kRubber{0.05f, 0.05f, 0.05f};
const glm::vec3 kCanvas{0.19f, 0.21f, 0.12f};
/// The bag: a black with a little olive in it, darker than the canvas under it.
const glm::vec3 kBag{0.075f, 0.08f, 0.06f};
const glm::vec3 kZip{0.50f, 0.50f, 0.47f};
const glm::vec3 kLabel{0.72f, 0.71f, 0.62f};
/// What came out of it: nearly black, a little red where the light catches it.
const glm::vec3 kSpill{0.085f, 0.028f, 0.022f};

/// An ellipsoid `size` across (metres) at `at`, turned by `turn`, as a piece.
PropPiece Blob(const glm::vec3& at, const glm::vec3& size, const glm::vec3& colour = kBag,
               const glm::quat& turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
    static const std::shared_ptr<engine::Mesh> ball = Primitives::Sphere(0.5f, 14, 8);
    return {ball, at, colour, size, turn};
}

/// The zip along the top of the blob at `at` of `size`, from `from` to `to` of its length
/// (-1 to 1), in short strips that follow its curve.
void ZipOver(std::vector<PropPiece>& pieces, const glm::vec3& at, const glm::vec3& size, float from, float to) {
    constexpr int kStrips = 4;
    const glm::vec2 half(size.x * 0.5f, size.y * 0.5f);
    auto top = [&](float u) { return glm::vec2(at.x + u * half.x, at.y + half.y * std::sqrt(std::max(0.0f, 1.0f - u * u)) + 0.004f); };
    for (int i = 0; i < kStrips; ++i) {
        const glm::vec2 a = top(from + (to - from) * static_cast<float>(i) / kStrips);
        const glm::vec2 b = top(from + (to - from) * static_cast<float>(i + 1) / kStrips);
        const glm::vec2 d = b - a;
        pieces.push_back({Primitives::Box({glm::length(d) + 0.004f, 0.012f, 0.03f}),
                          {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f},
                          kZip,
                          glm::vec3(1.0f),
                          AboutZ(glm::degrees(std::atan2(d.y, d.x)))});
    }
}

/// A blob of the bag with the zip over its top.
std::vector<PropPiece> Zipped(const glm::vec3& at, const glm::vec3& size, float from = -0.75f, float to = 0.75f) {
    std::vector<PropPiece> pieces{Blob(at, size)};
    ZipOver(pieces, at, size, from, to);
    return pieces;
}

/// `pieces` given in the stretcher's space, as a mesh in the space of `pivot`.
std::shared_ptr<engine::Mesh> AroundPivot(const char* name, const glm::vec3& pivot, std::vector<PropPiece> pieces) {
    for (PropPiece& p : pieces) p.at -= pivot;
    return MergePieces(name, pieces);
}

std::shared_ptr<engine::Mesh> StretcherMesh() {
    std::vector<PropPiece> pieces;
    for (const float z : {-kPoleHalfSpan, kPoleHalfSpan}) {
        pieces.push_back(Bar({-kPoleHalfLength, kPoleHeight, z}, {kPoleHalfLength, kPoleHeight, z}, 0.019f, kAluminium));
        // The canvas is sewn round the poles; the handles' grips stick out at both ends.
        pieces.push_back(Bar({-kCanvasHalfLength, kPoleHeight, z}, {kCanvasHalfLength, kPoleHeight, z}, 0.026f, kCanvas));
        for (const float end : {-1.0f, 1.0f}) {
            pieces.push_back(
                Bar({end * (kPoleHalfLength - 0.15f), kPoleHeight, z}, {end * (kPoleHalfLength + 0.01f), kPoleHeight, z}, 0.024f, kRubber));
            // Legs, a little splayed, with rubber feet; the folding hinge in the pole's middle.
            const glm::vec3 foot(end * kLegX, 0.0f, z * 1.1f);
            pieces.push_back(Bar(foot, {end * kLegX, kPoleHeight - 0.015f, z}, 0.017f, kAluminium));
            pieces.push_back({Primitives::Cylinder(0.026f, 0.03f, 8), foot + glm::vec3(0.0f, 0.015f, 0.0f), kRubber});
        }
        pieces.push_back(Bar({-0.035f, kPoleHeight, z}, {0.035f, kPoleHeight, z}, 0.03f, kAluminium * 0.6f));
        // The brace along each side, low between the legs.
        pieces.push_back(Bar({-kLegX, 0.2f, z * 1.07f}, {kLegX, 0.2f, z * 1.07f}, 0.012f, kAluminium));
    }
    for (const float end : {-1.0f, 1.0f}) {
        // The spreader bar under the canvas and the brace between the legs.
        pieces.push_back(
            Bar({end * kLegX, kPoleHeight - 0.03f, -kPoleHalfSpan}, {end * kLegX, kPoleHeight - 0.03f, kPoleHalfSpan}, 0.014f, kAluminium));
        pieces.push_back(Bar({end * kLegX, 0.2f, -kPoleHalfSpan * 1.07f}, {end * kLegX, 0.2f, kPoleHalfSpan * 1.07f}, 0.012f, kAluminium));
    }
    pieces.push_back(
        {Primitives::Box({2.0f * kCanvasHalfLength, 0.012f, 2.0f * kPoleHalfSpan}), {0.0f, kCanvasTop - 0.006f, 0.0f}, kCanvas});
    return MergePieces("Stretcher", pieces);
}

std::vector<BodyBagPart> BagParts() {
    const float y0 = kCanvasTop;
    std::vector<BodyBagPart> parts;
    auto add = [&](const char* name, glm::vec3 pivot, float along, float twist, float shake, std::vector<PropPiece> pieces) {
        parts.push_back({name, pivot, AroundPivot(name, pivot, std::move(pieces)), along, twist, shake});
    };
    auto with = [](std::vector<PropPiece> pieces, std::initializer_list<PropPiece> more) {
        pieces.insert(pieces.end(), more);
        return pieces;
    };
    // The flat bottom spread on the canvas, and the bag's sleeve the body fills: they barely turn.
    add("Bottom", {0.0f, y0 + 0.06f, 0.0f}, 0.5f, 0.12f, 0.35f,
        {Blob({0.0f, y0 + 0.04f, 0.0f}, {1.98f, 0.08f, 0.56f}), Blob({0.0f, y0 + 0.08f, 0.0f}, {1.86f, 0.15f, 0.44f})});
    // Toes up: the bag tents over two feet, with the name tag tied on at the end.
    add("Feet", {-0.80f, y0 + 0.09f, 0.0f}, 0.0f, 0.7f, 1.0f,
        with(Zipped({-0.80f, y0 + 0.12f, 0.0f}, {0.16f, 0.22f, 0.30f}),
             {Blob({-0.84f, y0 + 0.05f, 0.0f}, {0.30f, 0.10f, 0.44f}),
              Blob({-0.80f, y0 + 0.13f, -0.075f}, {0.14f, 0.22f, 0.12f}),
              Blob({-0.80f, y0 + 0.13f, 0.075f}, {0.14f, 0.22f, 0.12f}),
              {Primitives::Box({0.10f, 0.006f, 0.07f}), {-0.93f, y0 + 0.115f, 0.12f}, kLabel, glm::vec3(1.0f), AboutX(-25.0f)}}));
    add("Legs", {-0.45f, y0 + 0.08f, 0.0f}, 0.25f, 0.8f, 0.8f,
        with(Zipped({-0.45f, y0 + 0.08f, 0.0f}, {0.80f, 0.17f, 0.44f}, -0.75f, 0.8f),
             {Blob({-0.45f, y0 + 0.09f, -0.085f}, {0.60f, 0.15f, 0.17f}), Blob({-0.45f, y0 + 0.09f, 0.085f}, {0.60f, 0.15f, 0.17f})}));
    add("Hips", {-0.08f, y0 + 0.10f, 0.0f}, 0.5f, 1.0f, 0.9f, Zipped({-0.08f, y0 + 0.10f, 0.0f}, {0.58f, 0.20f, 0.50f}, -0.7f, 0.7f));
    add("Chest", {0.25f, y0 + 0.11f, 0.0f}, 0.7f, 0.9f, 1.0f, Zipped({0.25f, y0 + 0.11f, 0.0f}, {0.62f, 0.23f, 0.54f}, -0.75f, 0.75f));
    // The shoulders are the bag's widest part; the neck narrows it before the head.
    add("Shoulders", {0.50f, y0 + 0.10f, 0.0f}, 0.85f, 1.0f, 0.9f, Zipped({0.50f, y0 + 0.10f, 0.0f}, {0.36f, 0.20f, 0.58f}, -0.4f, 0.6f));
    add("Head", {0.80f, y0 + 0.10f, 0.0f}, 1.0f, 0.8f, 1.0f,
        with(Zipped({0.80f, y0 + 0.12f, 0.0f}, {0.26f, 0.22f, 0.24f}, -0.9f, 0.6f),
             {Blob({0.66f, y0 + 0.08f, 0.0f}, {0.12f, 0.15f, 0.30f}),
              Blob({0.87f, y0 + 0.05f, 0.0f}, {0.26f, 0.10f, 0.40f}),
              {Primitives::Box({0.05f, 0.01f, 0.026f}), {0.90f, y0 + 0.215f, 0.03f}, kZip, glm::vec3(1.0f), AboutZ(-30.0f)}}));
    return parts;
}

std::shared_ptr<engine::Mesh> TattersMesh() {
    const float y0 = kCanvasTop;
    std::vector<PropPiece> pieces{
        // The spill soaking the canvas, under the shreds.
        Blob({0.05f, y0 + 0.004f, 0.0f}, {1.5f, 0.01f, 0.54f}, kSpill),
    };
    // Flattened, torn pieces of the bag, each turned its own way.
    const std::array<glm::vec4, 7> shreds{{
        {-0.78f, 0.02f, 0.34f, 15.0f},
        {-0.42f, -0.06f, 0.40f, -30.0f},
        {-0.05f, 0.05f, 0.46f, 55.0f},
        {0.30f, -0.04f, 0.42f, -10.0f},
        {0.62f, 0.06f, 0.36f, 40.0f},
        {0.84f, -0.03f, 0.26f, -60.0f},
        {0.12f, 0.12f, 0.22f, 80.0f},
    }};
    for (const glm::vec4& s : shreds)
        pieces.push_back(Blob({s.x, y0 + 0.02f, s.y}, {s.z, 0.02f, s.z * 0.7f}, kBag, AboutY(s.w) * AboutZ(4.0f)));
    // Limp flaps hanging over the poles, two on each side.
    const std::array<glm::vec4, 4> flaps{
        {{-0.6f, -1.0f, 62.0f, 20.0f}, {0.15f, -1.0f, 75.0f, -15.0f}, {-0.2f, 1.0f, 70.0f, 10.0f}, {0.55f, 1.0f, 58.0f, -25.0f}}};
    for (const glm::vec4& f : flaps)
        pieces.push_back(
            Blob({f.x, y0 - 0.045f, f.y * (kPoleHalfSpan + 0.045f)}, {0.26f, 0.012f, 0.17f}, kBag, AboutY(f.w) * AboutX(f.y * f.z)));
    // A scrap of the zip still joining two of them.
    pieces.push_back({Primitives::Box({0.5f, 0.012f, 0.022f}), {0.2f, y0 + 0.03f, 0.03f}, kZip, glm::vec3(1.0f), AboutY(12.0f)});
    return MergePieces("BodyBagTatters", pieces);
}

std::shared_ptr<const BodyBagMeshes> Build() {
    auto m = std::make_shared<BodyBagMeshes>();
    m->stretcher = StretcherMesh();
    m->bag = BagParts();
    m->bagCentre = {0.0f, kCanvasTop + 0.13f, 0.0f};
    m->bagSize = {2.0f, 0.32f, 0.62f};
    m->hazeVolume = Primitives::Capsule(0.42f, 2.3f, 14, 4);
    m->tatters = TattersMesh();
    m->pool = MergePieces("BodyBagPool", {{Primitives::Cylinder(0.5f, 0.004f, 20), glm::vec3(0.0f), kSpill, {1.6f, 1.0f, 0.9f}},
                                          {Primitives::Cylinder(0.2f, 0.004f, 12), {0.55f, 0.0f, 0.3f}, kSpill, {1.0f, 1.0f, 0.8f}}});
    return m;
}

}  // namespace

std::shared_ptr<const BodyBagMeshes> SharedBodyBagMeshes() {
    // Kept for the whole run, as the primitives' shared meshes are: the still stretcher is built
    // with the yard and the twisting one nights later, and they must draw the very same meshes.
    static const std::shared_ptr<const BodyBagMeshes> meshes = Build();
    return meshes;
}

}  // namespace content

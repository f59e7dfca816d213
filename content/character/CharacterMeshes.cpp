#include "content/character/CharacterMeshes.h"

#include "content/character/PoseSketch.h"
#include "engine/render/Primitives.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace content {
namespace {

using engine::Mesh;
using engine::Primitives;

/// One primitive placed in a joint's space. Few segments: a figure is a few dozen pixels tall
/// from the tower and 150 of them are drawn every frame.
struct Piece {
    std::shared_ptr<Mesh> mesh;
    glm::vec3 at{0.0f};
    glm::vec3 colour{1.0f};
    glm::vec3 scale{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The primitives of one level of detail: the far level has half the segments round and along,
/// which no one can tell apart at a few pixels a limb; the farthest a quarter, three-sided limbs
/// and none of the small details (nose, buttons, pouches, the hood's lining), at a pixel or two a
/// limb.
struct Shapes {
    /// 1: as seen up close; 2: the far stand-ins; 4: the farthest ones.
    int divisor = 1;

    /// Whether pieces smaller than a pixel at this level's distance are built at all.
    bool Details() const { return divisor < 4; }
    int Around(int segments, int fewest = 4) const { return std::max(segments / divisor, fewest); }
    int Along(int rings) const { return std::max(rings / divisor, 1); }

    std::shared_ptr<Mesh> Box(const glm::vec3& size) const { return Primitives::Box(size); }
    /// `mesh` where this level keeps small details, else none (Build leaves the piece out).
    std::shared_ptr<Mesh> Detail(std::shared_ptr<Mesh> mesh) const { return Details() ? std::move(mesh) : nullptr; }
    std::shared_ptr<Mesh> Capsule(float radius, float height) const {
        return Primitives::Capsule(radius, std::max(height, 2.0f * radius), Around(8, Details() ? 4 : 3), Along(2));
    }
    std::shared_ptr<Mesh> Ball(float radius) const { return Primitives::Sphere(radius, Around(12), std::max(Along(8), 2)); }
    std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 12) const {
        return Primitives::Cylinder(radius, height, Around(segments));
    }
    std::shared_ptr<Mesh> Cone(float radius, float height) const { return Primitives::Cone(radius, height, Around(14)); }
};

std::shared_ptr<const Mesh> Build(std::string name, const std::vector<Piece>& pieces) {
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

glm::vec3 Shade(const glm::vec3& colour, float factor) {
    return glm::clamp(colour * factor, glm::vec3(0.0f), glm::vec3(1.0f));
}

/// A hood: a shell round the head, open at the face, lined inside so the opening never shows the
/// sky through the back of the hood (not at the farthest level, where the opening is a pixel).
std::shared_ptr<const Mesh> Hood(const Shapes& shapes, float radius, const glm::vec3& at, const glm::vec3& colour) {
    // The farthest level keeps the far level's ball (fewer segments would close the opening) but
    // drops the lining.
    const Shapes ballShapes{std::min(shapes.divisor, 2)};
    const std::shared_ptr<Mesh> ball = Primitives::Sphere(radius, ballShapes.Around(12), ballShapes.Along(9));
    const int sides = shapes.Details() ? 2 : 1;
    auto hood = std::make_shared<Mesh>("Hood");
    std::vector<engine::MeshVertex>& vertices = hood->MutableVertices();
    std::vector<std::uint32_t>& indices = hood->MutableIndices();
    const auto& source = ball->Vertices();
    const auto& triangles = ball->Indices();
    const glm::u8vec4 outer(glm::u8vec3(glm::round(colour * 255.0f)), 255);
    const glm::u8vec4 inner(glm::u8vec3(glm::round(Shade(colour, 0.35f) * 255.0f)), 255);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const glm::vec3 centre =
            (source[triangles[t]].position + source[triangles[t + 1]].position + source[triangles[t + 2]].position) /
            (3.0f * radius);
        // The face opening: the front of the ball from the chin to the brow.
        if (centre.z > 0.42f && centre.y > -0.80f && centre.y < 0.50f) continue;
        for (int side = 0; side < sides; ++side) {
            for (int corner = 0; corner < 3; ++corner) {
                engine::MeshVertex v = source[triangles[t + static_cast<std::size_t>(corner)]];
                if (side == 1) {
                    v.position *= 0.94f;
                    v.normal = -v.normal;
                }
                v.position = v.position * glm::vec3(1.0f, 1.06f, 1.06f) + at;
                v.color = side == 0 ? outer : inner;
                indices.push_back(static_cast<std::uint32_t>(vertices.size()));
                vertices.push_back(v);
            }
        }
    }
    hood->OrientTrianglesToNormals();
    hood->MarkChanged();
    return hood;
}

/// A shell round the head built on a grid of latitudes and longitudes (the longitude 0 faces the
/// figure's front, +Z), whose cells `colourAt` colours or leaves open (a negative red), so the
/// edges of bands and openings run along the grid's lines. Lined inside in a darker shade so an
/// opening never shows the sky through the far side (not at the farthest level, where an opening
/// is a pixel); `stretch` shapes the ball to the head. `rows` and `columns` are the near level's.
std::shared_ptr<Mesh> GridShell(const Shapes& shapes, std::string name, float radius, const glm::vec3& at, const glm::vec3& stretch,
                                int rows, int columns,
                                const std::function<glm::vec3(float latitude, float longitude)>& colourAt) {
    const int along = std::max(rows / std::min(shapes.divisor, 2), 4);
    const int around = std::max(columns / std::min(shapes.divisor, 2), 8);
    const int sides = shapes.Details() ? 2 : 1;
    auto shell = std::make_shared<Mesh>(std::move(name));
    std::vector<engine::MeshVertex>& vertices = shell->MutableVertices();
    std::vector<std::uint32_t>& indices = shell->MutableIndices();
    auto direction = [](float latitude, float longitude) {
        const float phi = glm::radians(latitude);
        const float theta = glm::radians(longitude);
        return glm::vec3(std::sin(theta) * std::cos(phi), std::sin(phi), std::cos(theta) * std::cos(phi));
    };
    for (int row = 0; row < along; ++row)
        for (int column = 0; column < around; ++column) {
            const float lat0 = -90.0f + 180.0f * static_cast<float>(row) / static_cast<float>(along);
            const float lat1 = -90.0f + 180.0f * static_cast<float>(row + 1) / static_cast<float>(along);
            const float lon0 = -180.0f + 360.0f * static_cast<float>(column) / static_cast<float>(around);
            const float lon1 = -180.0f + 360.0f * static_cast<float>(column + 1) / static_cast<float>(around);
            const glm::vec3 colour = colourAt(0.5f * (lat0 + lat1), 0.5f * (lon0 + lon1));
            if (colour.r < 0.0f) continue;
            const glm::vec3 corners[4] = {direction(lat0, lon0), direction(lat0, lon1), direction(lat1, lon1), direction(lat1, lon0)};
            for (int side = 0; side < sides; ++side) {
                const float inset = side == 1 ? 0.94f : 1.0f;
                const glm::u8vec4 tint(glm::u8vec3(glm::round((side == 1 ? Shade(colour, 0.35f) : colour) * 255.0f)), 255);
                const auto first = static_cast<std::uint32_t>(vertices.size());
                for (const glm::vec3& d : corners) {
                    engine::MeshVertex v;
                    v.position = d * radius * inset * stretch + at;
                    v.normal = side == 1 ? -d : d;
                    v.color = tint;
                    vertices.push_back(v);
                }
                for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(first + i);
            }
        }
    shell->OrientTrianglesToNormals();
    shell->MarkChanged();
    return shell;
}

constexpr glm::vec3 kOpening{-1.0f};

using Key = std::tuple<std::vector<float>, int>;

Key KeyOf(const CharacterLook& look, Outfit outfit) {
    std::vector<float> values{look.height, look.build};
    for (const glm::vec3* c : {&look.clothing, &look.trousers, &look.shoes, &look.skin})
        for (int i = 0; i < 3; ++i) values.push_back((*c)[i]);
    return {values, static_cast<int>(outfit)};
}

std::shared_ptr<FigureMeshes> BuildMeshes(const CharacterLook& look, Outfit outfit, const Shapes& shapes) {
    const BodyMeasures m = BodyMeasures::For(look.height, look.build);
    const float s = m.scale;
    const float w = m.build;
    const glm::vec3 coat = look.clothing;
    const glm::vec3 legs = look.trousers;
    const glm::vec3 skin = look.skin;
    const bool uniform = outfit == Outfit::Uniform;
    const bool longCoat = outfit == Outfit::LongCoat;
    auto f = std::make_shared<FigureMeshes>();

    // Torso. The evacuation coat reaches over the hips; the guard wears a vest and a belt.
    std::vector<Piece> hips{{shapes.Box(glm::vec3(0.34f * w, 0.20f, 0.22f) * s), glm::vec3(0.0f, -0.03f, 0.0f) * s, coat}};
    if (uniform) {
        hips.push_back({shapes.Box(glm::vec3(0.355f * w, 0.05f, 0.235f) * s), glm::vec3(0.0f, 0.05f, 0.0f) * s, look.shoes});
        hips.push_back(
            {shapes.Box(glm::vec3(0.07f, 0.08f, 0.05f) * s), glm::vec3(0.12f * w, 0.0f, 0.11f) * s, Shade(coat, 0.6f)});
    } else if (longCoat) {
        // The skirt of the coat flares from the waist to the shins; the legs show only below it.
        const float skirt = m.hipsHeight - 0.30f * s;
        hips.push_back({shapes.Cone(0.30f * s * w, skirt * 1.5f), glm::vec3(0.0f, -skirt + skirt * 0.75f, 0.0f), coat});
    } else {
        hips.push_back(
            {shapes.Box(glm::vec3(0.36f * w, 0.12f, 0.235f) * s), glm::vec3(0.0f, -0.13f, 0.0f) * s, Shade(coat, 0.92f)});
    }
    f->clothing[kHips] = Build("Hips", hips);
    f->clothing[kSpine] =
        Build("Waist", {{shapes.Box(glm::vec3(0.31f * w, 0.20f, 0.20f) * s), glm::vec3(0.0f, 0.07f, 0.0f) * s, coat}});
    std::vector<Piece> chest{
        {shapes.Box(glm::vec3(0.39f * w, 0.25f, 0.22f) * s), glm::vec3(0.0f, 0.09f, 0.0f) * s, coat},
        {shapes.Capsule(0.075f * s, 0.47f * s * w), glm::vec3(0.0f, 0.17f, -0.005f) * s, coat, glm::vec3(1.0f), AboutZ(90.0f)},
    };
    if (uniform) {
        const glm::vec3 vest = Shade(coat, 0.7f);
        chest.push_back({shapes.Box(glm::vec3(0.41f * w, 0.22f, 0.25f) * s), glm::vec3(0.0f, 0.07f, 0.0f) * s, vest});
        for (float x : {-0.09f, 0.0f, 0.09f})
            chest.push_back({shapes.Detail(shapes.Box(glm::vec3(0.07f, 0.08f, 0.04f) * s)), glm::vec3(x * w, 0.02f, 0.135f) * s,
                             Shade(coat, 0.5f)});
    } else if (longCoat) {
        // The high collar stands round the neck and turns with it. So the neck wears clothing
        // over skin: the kit's main renderer for this figure, whose hat is a mask that may come off.
        f->clothing[kNeck] = Build("HighCollar", {{shapes.Cylinder(0.10f * s, 0.14f * s),
                                                   glm::vec3(0.0f, 0.25f * s - m.chestLength, -0.01f * s), Shade(coat, 1.3f)}});
    } else {
        // A paler strip down the coat's front where it buttons: shows which way a figure faces.
        chest.push_back(
            {shapes.Detail(shapes.Box(glm::vec3(0.05f, 0.24f, 0.02f) * s)), glm::vec3(0.0f, 0.08f, 0.11f) * s, Shade(coat, 1.35f)});
        // The coat's collar, where the hood is sewn on: the neck wears clothing over skin, so the
        // neck is the kit's main renderer for this figure (its head gear may come off).
        f->clothing[kNeck] = Build("Collar", {{shapes.Cylinder(0.085f * s, 0.06f * s), glm::vec3(0.0f, -0.01f * s, -0.005f * s),
                                               Shade(coat, 0.85f)}});
    }
    f->clothing[kChest] = Build("Chest", chest);

    // Limbs. Left and right share their meshes.
    const auto upperArm =
        Build("UpperArm", {{shapes.Capsule(0.058f * s * w, 0.33f * s), glm::vec3(0.0f, -0.14f, 0.0f) * s, coat}});
    const auto forearm =
        Build("Forearm", {{shapes.Capsule(0.05f * s * w, 0.29f * s), glm::vec3(0.0f, -0.12f, 0.0f) * s, coat}});
    const auto hand = Build("Hand", {{shapes.Capsule(0.045f * s, 0.17f * s), glm::vec3(0.0f, -0.075f, 0.0f) * s, skin,
                                      glm::vec3(1.0f, 1.0f, 0.75f)}});
    const auto thigh = Build("Thigh", {{shapes.Capsule(0.08f * s * w, 0.47f * s), glm::vec3(0.0f, -0.20f, 0.0f) * s, legs}});
    const auto shin = Build("Shin", {{shapes.Capsule(0.06f * s * w, 0.43f * s), glm::vec3(0.0f, -0.19f, 0.0f) * s, legs}});
    const auto foot =
        Build("Foot", {{shapes.Box(glm::vec3(0.10f * w, 0.08f, 0.25f) * s), glm::vec3(0.0f, -0.045f, 0.05f) * s, look.shoes}});
    for (int side = 0; side < 2; ++side) {
        f->clothing[kArm[side]] = upperArm;
        f->clothing[kForearm[side]] = forearm;
        f->body[kHand[side]] = hand;
        f->clothing[kThigh[side]] = thigh;
        f->clothing[kShin[side]] = shin;
        f->clothing[kFoot[side]] = foot;
    }

    // Head and neck. The nose shows where a head is turned when zoomed in.
    const float hc = m.headCentre;
    const float hr = m.headRadius;
    f->body[kNeck] = Build("Neck", {{shapes.Capsule(0.05f * s, 0.16f * s), glm::vec3(0.0f, 0.03f, 0.0f) * s, skin}});
    f->body[kHead] = Build("Head", {
                                       {shapes.Ball(hr), glm::vec3(0.0f, hc, 0.005f * s), skin, glm::vec3(0.9f, 1.1f, 1.0f)},
                                       {shapes.Detail(shapes.Box(glm::vec3(0.03f, 0.045f, 0.04f) * s)),
                                        glm::vec3(0.0f, hc - 0.005f * s, 0.1f * s), Shade(skin, 0.9f)},
                                   });

    switch (outfit) {
        case Outfit::EvacuationCoat:
            f->headCovering = Hood(shapes, hr + 0.028f * s, {0.0f, hc + 0.012f * s, -0.018f * s}, Shade(coat, 0.85f));
            f->faceCovering =
                Build("Respirator", {
                                        {shapes.Box(glm::vec3(0.14f, 0.075f, 0.06f) * s),
                                         glm::vec3(0.0f, hc - 0.045f * s, 0.085f * s), glm::vec3(0.16f, 0.17f, 0.18f)},
                                        {shapes.Detail(shapes.Cylinder(0.032f * s, 0.05f * s)), glm::vec3(0.0f, hc - 0.05f * s, 0.12f * s),
                                         glm::vec3(0.10f, 0.10f, 0.11f), glm::vec3(1.0f), AboutX(90.0f)},
                                    });
            break;
        case Outfit::Uniform:
            f->headCovering =
                Build("Helmet", {
                                    {shapes.Ball(hr + 0.03f * s), glm::vec3(0.0f, hc + 0.035f * s, -0.005f * s),
                                     Shade(coat, 0.85f), glm::vec3(1.05f, 0.82f, 1.12f)},
                                    {shapes.Cylinder(0.155f * s, 0.014f * s), glm::vec3(0.0f, hc + 0.01f * s, 0.0f),
                                     Shade(coat, 0.75f), glm::vec3(1.0f, 1.0f, 1.1f)},
                                });
            break;
        case Outfit::LongCoat:
            f->headCovering =
                Build("WideHat",
                      {
                          {shapes.Cylinder(0.25f * s, 0.016f * s, 20), glm::vec3(0.0f, hc + 0.07f * s, 0.0f), coat},
                          {shapes.Cylinder(0.115f * s, 0.14f * s), glm::vec3(0.0f, hc + 0.14f * s, 0.0f), coat},
                          {shapes.Cylinder(0.118f * s, 0.025f * s), glm::vec3(0.0f, hc + 0.09f * s, 0.0f), Shade(coat, 3.0f)},
                      });
            break;
    }
    // Replacements of the head covering for the two look anomalies: both show from far away as a
    // pale shape where every other evacuee shows a hood and a dark respirator, and from behind and
    // the sides as pale bands over the bare head, where every other evacuee shows the back of its
    // hood: in the night vision device, cold bands across a warm head where a hood is all cold.
    const glm::vec3 mask(0.95f, 0.94f, 0.90f);
    std::vector<Piece> blank{
        {shapes.Cylinder(0.155f * s, 0.025f * s, 20), glm::vec3(0.0f, hc + 0.01f * s, hr + 0.015f * s), mask, glm::vec3(1.0f, 1.0f, 1.2f),
         AboutX(90.0f)},
        {shapes.Ball(0.045f * s), glm::vec3(-0.06f * s, hc + 0.035f * s, hr + 0.03f * s), glm::vec3(0.01f), glm::vec3(1.0f, 1.4f, 0.45f)},
        {shapes.Ball(0.045f * s), glm::vec3(0.06f * s, hc + 0.035f * s, hr + 0.03f * s), glm::vec3(0.01f), glm::vec3(1.0f, 1.4f, 0.45f)},
    };
    // The mask's ties: a wide strap round the head at the eyes, behind the disc's rim, and one
    // over the crown from the disc's top to the back of the head.
    blank.push_back({GridShell(shapes, "MaskStraps", hr * 1.05f, {0.0f, hc + 0.005f * s, 0.0f}, {0.92f, 1.1f, 1.02f}, 16, 24,
                               [mask](float latitude, float longitude) {
                                   const float back = std::abs(longitude);
                                   const bool round = latitude > 0.0f && latitude < 34.0f && back > 55.0f;
                                   const bool crown = latitude > 0.0f && (back > 160.0f || (back < 20.0f && latitude > 50.0f));
                                   return round || crown ? mask : kOpening;
                               })});
    f->blankFace = Build("BlankFace", blank);
    // The wrapped head: turns of bandage round a swollen head, close over the face and the crown,
    // loose round the back and sides, where the head shows between them.
    const glm::vec3 bandage(0.88f, 0.85f, 0.76f);
    const glm::vec3 band(0.70f, 0.66f, 0.56f);
    f->bandagedHead = GridShell(shapes, "BandagedHead", hr * 1.32f, {0.0f, hc + 0.02f * s, 0.0f}, {1.0f, 1.06f, 1.0f}, 16, 24,
                                [&](float latitude, float longitude) {
                                    // Rows of 11.25 degrees from the bottom; every third one a gap.
                                    const int row = static_cast<int>((latitude + 90.0f) / 11.25f);
                                    if (latitude < -56.0f) return kOpening;
                                    if (std::abs(longitude) < 70.0f || latitude > 56.0f) return bandage;
                                    if (row % 3 == 2) return kOpening;
                                    return row % 6 < 3 ? bandage : band;
                                });

    if (uniform) {
        const glm::vec3 metal(0.07f, 0.07f, 0.075f);
        const glm::vec3 wood(0.22f, 0.14f, 0.08f);
        f->rifle =
            Build("Rifle", {
                               {shapes.Box(glm::vec3(0.05f, 0.08f, 0.34f) * s), glm::vec3(0.0f, 0.05f, 0.08f) * s, metal},
                               {shapes.Box(glm::vec3(0.045f, 0.11f, 0.26f) * s), glm::vec3(0.0f, 0.02f, -0.21f) * s, wood},
                               {shapes.Box(glm::vec3(0.055f, 0.06f, 0.22f) * s), glm::vec3(0.0f, 0.04f, 0.34f) * s, wood},
                               {shapes.Cylinder(0.014f * s, 0.30f * s, 8), glm::vec3(0.0f, 0.06f, 0.58f) * s, metal,
                                glm::vec3(1.0f), AboutX(90.0f)},
                               {shapes.Box(glm::vec3(0.035f, 0.15f, 0.06f) * s), glm::vec3(0.0f, -0.05f, 0.16f) * s, metal,
                                glm::vec3(1.0f), AboutX(-15.0f)},
                               {shapes.Box(glm::vec3(0.035f, 0.09f, 0.045f) * s), glm::vec3(0.0f, -0.03f, 0.0f), metal},
                           });
    }
    return f;
}

/// Hands each mesh of `near` its stand-in from `far`, drawn below `belowPixelsPerMetre`; both sets
/// were just built and are not shared yet, so their meshes may still be changed.
void LinkStandIns(FigureMeshes& near, const FigureMeshes& far, float belowPixelsPerMetre) {
    auto link = [belowPixelsPerMetre](const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Mesh>& stand) {
        if (mesh && stand) std::const_pointer_cast<Mesh>(mesh)->SetLowDetail(stand, belowPixelsPerMetre);
    };
    for (int j = 0; j < kKitJointCount; ++j) {
        link(near.body[j], far.body[j]);
        link(near.clothing[j], far.clothing[j]);
    }
    link(near.headCovering, far.headCovering);
    link(near.faceCovering, far.faceCovering);
    link(near.blankFace, far.blankFace);
    link(near.bandagedHead, far.bandagedHead);
    link(near.rifle, far.rifle);
}

}  // namespace

std::shared_ptr<const FigureMeshes> KitMeshes(const CharacterLook& look, Outfit outfit) {
    // Meshes live while some figure uses them; a look asked for again later is rebuilt.
    static std::map<Key, std::weak_ptr<const FigureMeshes>> cache;
    const Key key = KeyOf(look, outfit);
    if (auto it = cache.find(key); it != cache.end())
        if (std::shared_ptr<const FigureMeshes> alive = it->second.lock()) return alive;
    std::shared_ptr<FigureMeshes> f = BuildMeshes(look, outfit, Shapes{1});
    const std::shared_ptr<FigureMeshes> far = BuildMeshes(look, outfit, Shapes{2});
    LinkStandIns(*far, *BuildMeshes(look, outfit, Shapes{4}), kFarthestPixelsPerMetre);
    LinkStandIns(*f, *far, kFarPixelsPerMetre);
    cache[key] = f;
    return f;
}

}  // namespace content

#include "content/props/SignEyeMeshes.h"

#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace content::sign_eye {
namespace {

using engine::Mesh;
using engine::MeshVertex;

constexpr float kPi = glm::pi<float>();

glm::u8vec4 Paint(const glm::vec3& c) {
    const glm::vec3 b = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return {static_cast<std::uint8_t>(b.x), static_cast<std::uint8_t>(b.y), static_cast<std::uint8_t>(b.z), 255};
}

/// 0..1 from integer coordinates: the same on every machine.
float Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

/// Smooth value noise in -1..1 with features about one unit apart.
float Noise(const glm::vec2& p, std::uint32_t seed) {
    const glm::vec2 cell = glm::floor(p);
    const glm::vec2 f = p - cell;
    const glm::vec2 u = f * f * (3.0f - 2.0f * f);
    const int x = static_cast<int>(cell.x);
    const int y = static_cast<int>(cell.y);
    const float a = Hash(x, y, seed), b = Hash(x + 1, y, seed), c = Hash(x, y + 1, seed), d = Hash(x + 1, y + 1, seed);
    return 2.0f * glm::mix(glm::mix(a, b, u.x), glm::mix(c, d, u.x), u.y) - 1.0f;
}

/// Angle from `a` to `b` in -pi..pi.
float AngleBetween(float a, float b) { return std::remainder(b - a, 2.0f * kPi); }

/// Triangles of a grid of `rows` + 1 by `cols` vertices (vertex i * cols + j); with `wrap` the
/// last column joins the first.
void GridTriangles(Mesh& mesh, int rows, int cols, bool wrap) {
    std::vector<std::uint32_t>& out = mesh.MutableIndices();
    const int spans = wrap ? cols : cols - 1;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < spans; ++j) {
            const auto at = [cols](int r, int c) { return static_cast<std::uint32_t>(r * cols + c % cols); };
            out.insert(out.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
}

/// Smooth normals turned so that vertex `reference` faces `outward`, and the triangles wound to
/// face the way their normals do. One vertex decides for the whole sheet: a rolled lip has parts
/// that face back towards the eye.
void FaceOutward(Mesh& mesh, std::size_t reference, const glm::vec3& outward) {
    mesh.RecalculateNormals();
    if (glm::dot(mesh.Vertices()[reference].normal, outward) < 0.0f)
        for (MeshVertex& v : mesh.MutableVertices()) v.normal = -v.normal;
    mesh.OrientTrianglesToNormals();
    mesh.MarkChanged();
}

/// A vein on the eyeball: from the back (polar angle `from`, degrees) towards the iris to `to`,
/// around the pole at `azimuth` (radians), wandering as it goes.
struct ScleraVein {
    float azimuth;
    float from;
    float to;
    float wander;
    float width;  // degrees at its thick end
};

glm::vec3 EyeballColour(float polarDegrees, float azimuth, const std::vector<ScleraVein>& veins) {
    const float t = polarDegrees;
    if (t < kPupilDegrees) return {0.02f, 0.015f, 0.015f};
    if (t < kIrisDegrees + 1.5f) {
        // A dark brown iris in fine radial streaks, a paler ring round the pupil and a near-black
        // rim where it meets the white.
        const float streak = 0.5f + 0.5f * Noise({azimuth * 9.0f, t * 0.15f}, 11u);
        glm::vec3 iris = glm::mix(glm::vec3(0.17f, 0.09f, 0.04f), glm::vec3(0.36f, 0.22f, 0.08f), streak);
        if (t < kPupilDegrees + 3.0f) iris = glm::mix(glm::vec3(0.45f, 0.3f, 0.1f), iris, (t - kPupilDegrees) / 3.0f);
        const float rim = glm::smoothstep(kIrisDegrees - 6.0f, kIrisDegrees, t);
        iris = glm::mix(iris, glm::vec3(0.05f, 0.03f, 0.02f), rim);
        if (t < kIrisDegrees) return iris;
        return glm::mix(iris, glm::vec3(0.85f, 0.8f, 0.72f), (t - kIrisDegrees) / 1.5f);
    }
    // The white: yellowed, flushing pink towards the back, and bloodshot.
    glm::vec3 white = glm::mix(glm::vec3(0.93f, 0.9f, 0.8f), glm::vec3(0.86f, 0.55f, 0.5f), glm::smoothstep(45.0f, 100.0f, t));
    white *= 1.0f - 0.05f * Noise({azimuth * 4.0f, t * 0.1f}, 12u);
    const float sinPolar = std::sin(glm::radians(t));
    float blood = 0.0f;
    for (const ScleraVein& v : veins) {
        if (t > v.from || t < v.to) continue;
        const float along = (v.from - t) / (v.from - v.to);
        const float centre = v.azimuth + v.wander * std::sin(glm::radians(t) * 9.0f + v.azimuth * 3.0f) * along;
        const float offset = glm::degrees(std::abs(AngleBetween(centre, azimuth))) * sinPolar;
        const float width = v.width * (1.0f - 0.75f * along);
        if (offset < width) blood = std::max(blood, (1.0f - offset / width) * (1.0f - 0.5f * along));
    }
    return glm::mix(white, glm::vec3(0.62f, 0.08f, 0.08f), std::min(1.0f, blood * 1.4f));
}

std::vector<ScleraVein> ScleraVeins() {
    std::vector<ScleraVein> veins;
    constexpr int kVeins = 18;
    for (int k = 0; k < kVeins; ++k) {
        const float azimuth = 2.0f * kPi * (static_cast<float>(k) + 0.8f * Hash(k, 1, 5u)) / kVeins;
        veins.push_back({azimuth, 105.0f, 34.0f + 28.0f * Hash(k, 2, 5u), 0.08f + 0.1f * Hash(k, 3, 5u), 2.2f + 1.6f * Hash(k, 4, 5u)});
        // Every other vein forks half way.
        if (k % 2 == 0)
            veins.push_back({azimuth + 0.25f * (Hash(k, 5, 5u) - 0.5f), 75.0f, 48.0f + 15.0f * Hash(k, 6, 5u), 0.18f, 1.6f});
    }
    return veins;
}

/// The lid's cross-section from its tucked inner edge round the lip and back over the swelling:
/// angle round the hinge from the lid's edge (radians; negative overhangs the opening) and height
/// above the eyeball as a share of kLidSwelling.
constexpr std::array<glm::vec2, 11> kLidSection{{
    {0.02f, 0.04f},
    {-0.05f, 0.12f},
    {-0.085f, 0.3f},
    {-0.09f, 0.5f},
    {-0.07f, 0.7f},
    {-0.02f, 0.88f},
    {0.12f, 1.0f},
    {0.45f, 0.95f},
    {0.9f, 0.75f},
    {1.3f, 0.5f},
    {1.7f, 0.25f},
}};

/// The lid's section sampled `per` times between control points (Catmull-Rom).
std::vector<glm::vec2> LidSection(int per) {
    std::vector<glm::vec2> out;
    const int n = static_cast<int>(kLidSection.size());
    for (int i = 0; i + 1 < n; ++i) {
        const glm::vec2 p0 = kLidSection[static_cast<std::size_t>(std::max(i - 1, 0))];
        const glm::vec2 p1 = kLidSection[static_cast<std::size_t>(i)];
        const glm::vec2 p2 = kLidSection[static_cast<std::size_t>(i + 1)];
        const glm::vec2 p3 = kLidSection[static_cast<std::size_t>(std::min(i + 2, n - 1))];
        for (int s = 0; s < per; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(per);
            const float t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 + (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3));
        }
    }
    out.push_back(kLidSection.back());
    return out;
}

}  // namespace

std::shared_ptr<Mesh> EyeballMesh(float radius) {
    constexpr int kRings = 60;     // pole to pole
    constexpr int kSegments = 96;  // round the pole
    auto mesh = std::make_shared<Mesh>("SignEyeball");
    const std::vector<ScleraVein> veins = ScleraVeins();
    std::vector<MeshVertex>& vertices = mesh->MutableVertices();
    for (int i = 0; i <= kRings; ++i) {
        // Rings crowd towards the front, where the iris and the pupil are drawn.
        const float u = static_cast<float>(i) / kRings;
        const float polar = kPi * u * (0.55f + 0.45f * u);
        for (int j = 0; j < kSegments; ++j) {
            const float azimuth = 2.0f * kPi * static_cast<float>(j) / kSegments;
            MeshVertex v;
            v.normal = {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)};
            v.position = v.normal * radius;
            v.uv = {static_cast<float>(j) / kSegments, u};
            v.color = Paint(EyeballColour(glm::degrees(polar), azimuth, veins));
            vertices.push_back(v);
        }
    }
    GridTriangles(*mesh, kRings, kSegments, true);
    mesh->OrientTrianglesToNormals();
    mesh->MarkChanged();
    return mesh;
}

std::shared_ptr<Mesh> EyelidMesh(float eyeRadius, bool upper) {
    constexpr int kAlong = 40;  // corner to corner
    auto mesh = std::make_shared<Mesh>(upper ? "SignEyeUpperLid" : "SignEyeLowerLid");
    const std::vector<glm::vec2> section = LidSection(4);
    const int across = static_cast<int>(section.size());
    const float side = upper ? 1.0f : -1.0f;
    std::vector<MeshVertex>& vertices = mesh->MutableVertices();
    // Rows run corner to corner, columns across the lid from its tucked edge over the swelling.
    for (int i = 0; i <= kAlong; ++i) {
        const float a = kPi * static_cast<float>(i) / kAlong;
        const float sinA = std::sin(a);
        // Puffiest in the middle, thin where the lids meet in the corners.
        const float swell = 0.25f + 0.75f * std::pow(sinA, 0.6f);
        for (int j = 0; j < across; ++j) {
            const float b = section[static_cast<std::size_t>(j)].x;
            const float lift = section[static_cast<std::size_t>(j)].y;
            const float r = eyeRadius + 0.012f + kLidSwelling * lift * swell;
            MeshVertex v;
            v.position = r * glm::vec3(std::cos(a), side * sinA * std::sin(b), sinA * std::cos(b));
            v.uv = {static_cast<float>(i) / kAlong, static_cast<float>(j) / static_cast<float>(across - 1)};
            // Wet red where it rolls over onto the eye, blotched flesh over the swelling.
            const float blotch = Noise({a * 5.0f, b * 6.0f + (upper ? 0.0f : 17.0f)}, 21u);
            glm::vec3 flesh = glm::mix(glm::vec3(0.9f, 0.62f, 0.56f), glm::vec3(0.72f, 0.36f, 0.34f), 0.5f + 0.5f * blotch);
            const float rim = 1.0f - glm::smoothstep(0.35f, 0.8f, lift) * glm::smoothstep(-0.1f, 0.1f, b);
            flesh = glm::mix(flesh, glm::vec3(0.66f, 0.14f, 0.15f), rim * 0.9f);
            v.color = Paint(flesh);
            vertices.push_back(v);
        }
    }
    GridTriangles(*mesh, kAlong, across, false);
    // The top of the swelling in the middle of the lid faces away from the eye.
    const std::size_t top = static_cast<std::size_t>((kAlong / 2) * across + across - 8);
    FaceOutward(*mesh, top, vertices[top].position);
    return mesh;
}

std::shared_ptr<Mesh> GrowthMesh(const glm::vec2& radii, float height) {
    constexpr int kRings = 22;
    constexpr int kSegments = 72;
    auto mesh = std::make_shared<Mesh>("SignEyeGrowth");
    // Dark veins running out from the eye to the ragged edge.
    std::vector<std::pair<float, float>> veins;  // azimuth, width (radians at the middle)
    for (int k = 0; k < 11; ++k)
        veins.emplace_back(2.0f * kPi * (static_cast<float>(k) + 0.7f * Hash(k, 7, 9u)) / 11.0f, 0.05f + 0.05f * Hash(k, 8, 9u));
    std::vector<MeshVertex>& vertices = mesh->MutableVertices();
    for (int i = 0; i <= kRings; ++i) {
        const float rho = static_cast<float>(i) / kRings;
        for (int j = 0; j < kSegments; ++j) {
            const float azimuth = 2.0f * kPi * static_cast<float>(j) / kSegments;
            const float ragged = 1.0f + 0.13f * std::sin(3.0f * azimuth + 0.7f) + 0.07f * std::sin(7.0f * azimuth + 2.1f) +
                                 0.05f * std::sin(11.0f * azimuth + 0.3f);
            const glm::vec2 flat = radii * (rho * ragged) * glm::vec2(std::cos(azimuth), std::sin(azimuth));
            const float lumps = Noise(flat * 5.0f, 31u) * 0.6f + Noise(flat * 11.0f, 32u) * 0.4f;
            const float dome = std::pow(std::max(0.0f, 1.0f - rho * rho), 1.3f);
            MeshVertex v;
            v.position = {flat, 0.004f + height * dome * (1.0f + 0.22f * lumps)};
            v.uv = {static_cast<float>(j) / kSegments, rho};
            // Swollen flesh, angrier towards the edge, which pales into the board it grows from.
            glm::vec3 flesh = glm::mix(glm::vec3(0.86f, 0.56f, 0.5f), glm::vec3(0.68f, 0.3f, 0.3f), glm::smoothstep(0.45f, 0.85f, rho));
            flesh *= 1.0f + 0.12f * lumps;
            float vein = 0.0f;
            for (const auto& [at, width] : veins) {
                const float centre = at + 0.12f * std::sin(rho * 9.0f + at * 5.0f);
                const float off = std::abs(AngleBetween(centre, azimuth)) * (0.3f + rho);
                const float w = width * (1.2f - 0.6f * rho);
                if (off < w) vein = std::max(vein, 1.0f - off / w);
            }
            flesh = glm::mix(flesh, glm::vec3(0.32f, 0.05f, 0.1f), std::min(1.0f, vein * 1.5f) * glm::smoothstep(0.2f, 0.4f, rho));
            if (Noise(flat * 14.0f, 33u) > 0.55f) flesh = glm::mix(flesh, glm::vec3(0.85f, 0.78f, 0.55f), 0.6f);  // pustules
            flesh = glm::mix(flesh, glm::vec3(0.7f, 0.6f, 0.52f), glm::smoothstep(0.88f, 1.0f, rho));
            v.color = Paint(flesh);
            vertices.push_back(v);
        }
    }
    GridTriangles(*mesh, kRings, kSegments, true);
    FaceOutward(*mesh, static_cast<std::size_t>(kRings / 2 * kSegments), glm::vec3(0, 0, 1));
    return mesh;
}

std::shared_ptr<Mesh> VeinsMesh(const glm::vec2& centre, const glm::vec2& radii, const glm::vec2& faceHalfSize) {
    auto mesh = std::make_shared<Mesh>("SignEyeVeins");
    const auto tube = engine::Primitives::Cylinder(1.0f, 1.0f, 6);
    constexpr float kStep = 0.07f;  // metres a segment
    const auto onFace = [&](const glm::vec2& p) { return std::abs(p.x) < faceHalfSize.x - 0.04f && std::abs(p.y) < faceHalfSize.y - 0.04f; };
    // A vein: a wandering line of flattened tube segments, thinning to its tip; may fork once.
    std::function<void(glm::vec2, float, float, float, int, int)> grow = [&](glm::vec2 at, float heading, float thickness, float length,
                                                                             int seed, int depth) {
        const int steps = static_cast<int>(length / kStep);
        for (int s = 0; s < steps; ++s) {
            heading += 0.5f * Noise({static_cast<float>(s) * 0.35f, static_cast<float>(seed)}, 41u);
            const glm::vec2 next = at + kStep * glm::vec2(std::cos(heading), std::sin(heading));
            if (!onFace(next)) return;
            const float r = thickness * (1.0f - 0.7f * static_cast<float>(s) / static_cast<float>(steps));
            glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f * (at + next), 0.6f * r));
            m = glm::rotate(m, heading - 0.5f * kPi, glm::vec3(0, 0, 1));
            m = glm::scale(m, glm::vec3(r, kStep + r, 0.6f * r));
            mesh->Append(*tube, m, glm::vec4(1.0f));
            if (depth == 0 && s == steps / 2)
                grow(next, heading + (Hash(seed, 9, 3u) > 0.5f ? 0.7f : -0.7f), r * 0.7f, length * 0.5f, seed + 100, 1);
            at = next;
        }
    };
    constexpr int kVeins = 9;
    for (int k = 0; k < kVeins; ++k) {
        const float azimuth = 2.0f * kPi * (static_cast<float>(k) + 0.6f * Hash(k, 1, 7u)) / kVeins;
        const glm::vec2 out(std::cos(azimuth), std::sin(azimuth));
        grow(centre + radii * out * 0.85f, azimuth, 0.026f + 0.012f * Hash(k, 2, 7u), 0.45f + 0.6f * Hash(k, 3, 7u), k, 0);
    }
    mesh->SetColor({0.36f, 0.07f, 0.1f, 1.0f});
    return mesh;
}

}  // namespace content::sign_eye

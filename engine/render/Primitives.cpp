/*
 * Generates the basic shapes as indexed triangle meshes centred on the origin. Each shape function
 * describes its surface to a Builder as grids, profiles turned about Y, or discs, with explicit
 * normals. Finish() then settles the winding from those normals, which is why the shapes can emit
 * triangles in either order but must give normals that point outwards. Create() builds a new mesh
 * on each call, while Shared() builds one per type and hands out that same mesh afterwards.
 */
#include "engine/render/Primitives.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kTau = glm::two_pi<float>();

/// Builder of flat and revolved surfaces; triangle order is fixed afterwards from the normals.
class Builder {
public:
    explicit Builder(const char* name) : m_Mesh(std::make_shared<Mesh>(name)) {}

    // Returns the new vertex's index for use in Triangle(). The colour keeps its white default.
    std::uint32_t Vertex(const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
        m_Mesh->MutableVertices().push_back({p, n, uv});
        return static_cast<std::uint32_t>(m_Mesh->Vertices().size() - 1);
    }
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        auto& idx = m_Mesh->MutableIndices();
        idx.insert(idx.end(), {a, b, c});
    }
    // Corners go round the edge in order; the quad is split along a to c.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    /// A grid over a rectangle with normal `n`: corners `origin`, origin + u, origin + v.
    void Grid(const glm::vec3& origin, const glm::vec3& u, const glm::vec3& v, const glm::vec3& n, int cellsU, int cellsV) {
        // Starting from the current vertex count lets several surfaces share one mesh. Both cell
        // counts must be at least 1, as they are divisors below.
        const auto base = static_cast<std::uint32_t>(m_Mesh->Vertices().size());
        for (int j = 0; j <= cellsV; ++j)
            for (int i = 0; i <= cellsU; ++i) {
                const float s = static_cast<float>(i) / static_cast<float>(cellsU);
                const float t = static_cast<float>(j) / static_cast<float>(cellsV);
                // v = 0 is the top row of a texture: the far end of `v`.
                Vertex(origin + u * s + v * t, n, {s, 1.0f - t});
            }
        const auto row = static_cast<std::uint32_t>(cellsU + 1);
        for (int j = 0; j < cellsV; ++j)
            for (int i = 0; i < cellsU; ++i) {
                // Vertices lie row by row, cellsU + 1 to a row. With 2 cells across, a row has 3,
                // so the second cell of the first row is base plus 1, 2, 5, 4.
                const std::uint32_t a = base + static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
                Quad(a, a + 1, a + row + 1, a + row);
            }
    }
    /// A surface of revolution about Y through profile points (radius, y) with their normals
    /// given in (radial, y).
    void Revolve(const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int segments, float vStart,
                 float vEnd) {
        const auto base = static_cast<std::uint32_t>(m_Mesh->Vertices().size());
        const auto rows = static_cast<std::uint32_t>(profile.size());
        // One column more than there are segments: the last repeats the first column's positions
        // but has u = 1, so the texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 radial(std::sin(a), 0.0f, std::cos(a));
            for (std::uint32_t r = 0; r < rows; ++r) {
                const glm::vec2 p = profile[r];
                const glm::vec2 n = normals[r];
                const float t = rows > 1 ? static_cast<float>(r) / static_cast<float>(rows - 1) : 0.0f;
                // A profile given bottom to top with vStart 0 and vEnd 1 gets v = 1 at the bottom
                // and 0 at the top. v advances by row, not by distance along the profile.
                Vertex(radial * p.x + glm::vec3(0, p.y, 0), glm::normalize(radial * n.x + glm::vec3(0, n.y, 0)),
                       {static_cast<float>(s) / static_cast<float>(segments), 1.0f - (vStart + (vEnd - vStart) * t)});
            }
        }
        for (int s = 0; s < segments; ++s)
            for (std::uint32_t r = 0; r + 1 < rows; ++r) {
                const std::uint32_t a = base + static_cast<std::uint32_t>(s) * rows + r;
                const std::uint32_t b = a + rows;
                // Skip the degenerate half of quads at a pole.
                if (profile[r].x > 1e-6f || profile[r + 1].x > 1e-6f) {
                    // With the pole at row r, a and b are the same point, so the triangle with a +
                    // 1 and b + 1 remains; with it at row r + 1, those two coincide instead. The
                    // tolerance is needed because the sine of a float pi is not exactly zero.
                    if (profile[r].x <= 1e-6f) Triangle(a, a + 1, b + 1);
                    else if (profile[r + 1].x <= 1e-6f) Triangle(a, a + 1, b);
                    else Quad(a, a + 1, b + 1, b);
                }
            }
    }
    /// A flat disc at height y facing up or down.
    void Disc(float radius, float y, bool up, int segments) {
        const glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
        // The disc has its own centre and rim vertices, so its flat normal does not mix with that
        // of an adjoining side and the edge stays sharp.
        const std::uint32_t centre = Vertex({0, y, 0}, n, {0.5f, 0.5f});
        const auto first = static_cast<std::uint32_t>(m_Mesh->Vertices().size());
        for (int s = 0; s <= segments; ++s) {
            const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
            Vertex({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        for (int s = 0; s < segments; ++s)
            Triangle(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>(s) + 1);
    }

    // Call once, last: the mesh is moved out and the builder is left without one. MarkChanged()
    // follows the reordering so that it covers the final triangles.
    std::shared_ptr<Mesh> Finish() {
        m_Mesh->OrientTrianglesToNormals();
        m_Mesh->MarkChanged();
        return std::move(m_Mesh);
    }

private:
    std::shared_ptr<Mesh> m_Mesh;
};

int AtLeast(int value, int minimum) { return std::max(value, minimum); }

}  // namespace

std::shared_ptr<Mesh> Primitives::Box(const glm::vec3& size) {
    Builder b("Box");
    const glm::vec3 h = size * 0.5f;
    struct Face {
        glm::vec3 n, u, v;
    };
    // Each face gets four vertices of its own, 24 in total, because a corner needs three different
    // normals.
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        // Multiplying by the half size picks the matching axis. For size (2, 4, 6) the +X face has
        // centre (1, 0, 0), u (0, 0, 3) and v (0, 2, 0), so its grid starts at (1, -2, -3).
        const glm::vec3 c = f.n * h;
        const glm::vec3 u = f.u * h;
        const glm::vec3 v = f.v * h;
        b.Grid(c - u - v, u * 2.0f, v * 2.0f, f.n, 1, 1);
    }
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Plane(const glm::vec2& size, int cells) {
    Builder b("Plane");
    cells = AtLeast(cells, 1);
    b.Grid({-size.x * 0.5f, 0, -size.y * 0.5f}, {size.x, 0, 0}, {0, 0, size.y}, {0, 1, 0}, cells, cells);
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Quad(const glm::vec2& size) {
    Builder b("Quad");
    // Faces -Z, towards a viewer looking along +Z.
    b.Grid({-size.x * 0.5f, -size.y * 0.5f, 0}, {size.x, 0, 0}, {0, size.y, 0}, {0, 0, -1}, 1, 1);
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Sphere(float radius, int segments, int rings) {
    Builder b("Sphere");
    segments = AtLeast(segments, 3);
    // Two rings are the least that enclose a volume: pole, equator, pole.
    rings = AtLeast(rings, 2);
    std::vector<glm::vec2> profile;
    std::vector<glm::vec2> normals;
    for (int r = 0; r <= rings; ++r) {
        const float a = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom pole
        // On a sphere about the origin the normal is also the direction to the point, so one
        // vector scaled by the radius serves both lists.
        const glm::vec2 n(std::sin(a), -std::cos(a));
        profile.push_back(n * radius);
        normals.push_back(n);
    }
    b.Revolve(profile, normals, segments, 0.0f, 1.0f);
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Capsule(float radius, float height, int segments, int rings) {
    Builder b("Capsule");
    segments = AtLeast(segments, 3);
    rings = AtLeast(rings, 1);
    // Half the length of the straight part. Height counts the caps: radius 0.5 and height 2 leave
    // half = 0.5. A height under twice the radius gives 0, which makes a sphere of that radius.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    std::vector<glm::vec2> profile;
    std::vector<glm::vec2> normals;
    for (int r = 0; r <= rings; ++r) {  // bottom cap, pole to equator
        const float a = glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec2 n(std::sin(a), -std::cos(a));
        profile.push_back(n * radius - glm::vec2(0, half));
        normals.push_back(n);
    }
    // The equator appears again, raised by half. The rows between the two equators form the
    // straight wall, and their equal sideways normals keep the joins smooth.
    for (int r = 0; r <= rings; ++r) {  // top cap, equator to pole
        const float a = glm::half_pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
        const glm::vec2 n(std::cos(a), std::sin(a));
        profile.push_back(n * radius + glm::vec2(0, half));
        normals.push_back(n);
    }
    b.Revolve(profile, normals, segments, 0.0f, 1.0f);
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Cylinder(float radius, float height, int segments) {
    Builder b("Cylinder");
    segments = AtLeast(segments, 3);
    const float h = height * 0.5f;
    b.Revolve({{radius, -h}, {radius, h}}, {{1, 0}, {1, 0}}, segments, 0.0f, 1.0f);
    b.Disc(radius, h, true, segments);
    b.Disc(radius, -h, false, segments);
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Cone(float radius, float height, int segments) {
    Builder b("Cone");
    segments = AtLeast(segments, 3);
    const float h = height * 0.5f;
    // Perpendicular to the side, which runs by (-radius, height): radius 3 and height 4 give (0.8,
    // 0.6). The tip is repeated for each column with that column's normal, so shading follows the
    // side right up to it.
    const glm::vec2 slant = glm::normalize(glm::vec2(height, radius));
    b.Revolve({{radius, -h}, {0.0f, h}}, {slant, slant}, segments, 0.0f, 1.0f);
    b.Disc(radius, -h, false, segments);
    return b.Finish();
}

std::shared_ptr<Mesh> Primitives::Create(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Box: return Box();
        case PrimitiveType::Plane: return Plane(glm::vec2(10.0f), 10);
        case PrimitiveType::Quad: return Quad();
        case PrimitiveType::Sphere: return Sphere();
        case PrimitiveType::Capsule: return Capsule();
        case PrimitiveType::Cylinder: return Cylinder();
        case PrimitiveType::Cone: return Cone();
    }
    // Reached for a value outside the cases above.
    return Box();
}

// Built on first use and kept until the process ends, so the returned reference stays valid. Edits
// through it show up for each holder of the mesh; use Create() for one to change. The type's value
// is the array index and must stay below 7.
const std::shared_ptr<Mesh>& Primitives::Shared(PrimitiveType type) {
    static std::array<std::shared_ptr<Mesh>, 7>* meshes = new std::array<std::shared_ptr<Mesh>, 7>();
    auto& slot = (*meshes)[static_cast<std::size_t>(type)];
    if (!slot) slot = Create(type);
    return slot;
}

}  // namespace engine

/*
 * Edits a mesh's vertices and indices in memory: normals, winding, colours, and transformed copies
 * of other meshes. Indices are read in threes, and an incomplete last triple is ignored. Geometry
 * edits raise the version; MarkChanged() also refits the bounds, while edits that leave positions
 * alone skip that scan. ForDetail() follows the links set by SetLowDetail() to choose which mesh
 * to draw.
 */
#include "engine/render/Mesh.h"

#include "engine/render/GpuGarbage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Ids count upwards and are not handed out again, so releasing a dead mesh's id cannot hit a newer
// mesh.
std::uint64_t g_NextMeshId = 1;

glm::u8vec4 ToBytes(const glm::vec4& c) {
    // The cast truncates, so adding 0.5 rounds to nearest: 0.5 gives 128 and 1.0 gives 255.5, cut
    // to 255. Clamping first keeps the cast within a byte.
    const glm::vec4 v = glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f;
    return glm::u8vec4(static_cast<std::uint8_t>(v.r), static_cast<std::uint8_t>(v.g), static_cast<std::uint8_t>(v.b),
                       static_cast<std::uint8_t>(v.a));
}

}  // namespace

Mesh::Mesh(std::string name) : m_Name(std::move(name)), m_Id(g_NextMeshId++) {}

// No GL call here: a mesh may die without a context (tests, statics at exit).
Mesh::~Mesh() { GpuGarbage::Release(GpuGarbage::Kind::Mesh, m_Id); }

void Mesh::MarkChanged() {
    ++m_Version;
    // Without vertices the scan below would leave its inverted starting limits as the bounds.
    if (m_Vertices.empty()) {
        m_Bounds = {};
        return;
    }
    glm::vec3 lo(std::numeric_limits<float>::max());
    glm::vec3 hi(std::numeric_limits<float>::lowest());
    for (const MeshVertex& v : m_Vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    m_Bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    for (MeshVertex& v : m_Vertices) v.normal = glm::vec3(0.0f);
    for (std::size_t i = 0; i + 2 < m_Indices.size(); i += 3) {
        MeshVertex& a = m_Vertices[m_Indices[i]];
        MeshVertex& b = m_Vertices[m_Indices[i + 1]];
        MeshVertex& c = m_Vertices[m_Indices[i + 2]];
        // Clockwise front faces: (b - a) x (c - a) points out.
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area, so larger triangles weigh more
        // in a shared vertex's normal.
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (MeshVertex& v : m_Vertices) {
        const float len = glm::length(v.normal);
        // Unused vertices and sums that cancel out have no direction to normalise; they get +Y
        // instead of a division by zero.
        v.normal = len > 1e-12f ? v.normal / len : glm::vec3(0, 1, 0);
    }
    ++m_Version;
}

// Swapping two corners reverses a triangle whose face points against the sum of its vertex
// normals. The normals must therefore be set beforehand; a zero dot product leaves the winding as
// it is.
void Mesh::OrientTrianglesToNormals() {
    for (std::size_t i = 0; i + 2 < m_Indices.size(); i += 3) {
        const MeshVertex& a = m_Vertices[m_Indices[i]];
        const MeshVertex& b = m_Vertices[m_Indices[i + 1]];
        const MeshVertex& c = m_Vertices[m_Indices[i + 2]];
        const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0.0f) std::swap(m_Indices[i + 1], m_Indices[i + 2]);
    }
    ++m_Version;
}

void Mesh::SetColor(const glm::vec4& color) {
    const glm::u8vec4 bytes = ToBytes(color);
    for (MeshVertex& v : m_Vertices) v.color = bytes;
    ++m_Version;
}

void Mesh::Append(const Mesh& other, const glm::mat4& matrix, const glm::vec4& color) {
    AppendWithoutBounds(other, matrix, color);
    MarkChanged();
}

// Leaves version and bounds untouched, so the caller must finish with MarkChanged(). Merge() does
// so once after the last part, instead of rescanning all vertices for each.
void Mesh::AppendWithoutBounds(const Mesh& other, const glm::mat4& matrix, const glm::vec4& color) {
    const auto base = static_cast<std::uint32_t>(m_Vertices.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // turns normal (1, 1, 0) into (0.5, 1, 0), still at right angles to the stretched edge (2, -1,
    // 0).
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
    // A mirroring matrix turns the winding inside out.
    const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
    m_Vertices.reserve(m_Vertices.size() + other.m_Vertices.size());
    for (const MeshVertex& v : other.m_Vertices) {
        MeshVertex out = v;
        out.position = glm::vec3(matrix * glm::vec4(v.position, 1.0f));
        const glm::vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        out.normal = len > 1e-12f ? n / len : v.normal;
        out.color = ToBytes(glm::vec4(v.color) / 255.0f * color);
        m_Vertices.push_back(out);
    }
    m_Indices.reserve(m_Indices.size() + other.m_Indices.size());
    for (std::size_t i = 0; i + 2 < other.m_Indices.size(); i += 3) {
        m_Indices.push_back(base + other.m_Indices[i]);
        // With base 10, triangle 0, 1, 2 becomes 10, 11, 12, or 10, 12, 11 when mirrored, so its
        // front stays outside.
        m_Indices.push_back(base + other.m_Indices[mirrored ? i + 2 : i + 1]);
        m_Indices.push_back(base + other.m_Indices[mirrored ? i + 1 : i + 2]);
    }
}

std::shared_ptr<Mesh> Mesh::Merge(std::span<const MeshPart> parts, std::string name) {
    auto merged = std::make_shared<Mesh>(std::move(name));
    for (const MeshPart& part : parts)
        if (part.mesh) merged->AppendWithoutBounds(*part.mesh, part.matrix, part.color);
    merged->MarkChanged();
    return merged;
}

void Mesh::SetLowDetail(std::shared_ptr<const Mesh> mesh, float belowPixelsPerMetre) {
    m_LowDetail = std::move(mesh);
    m_LowDetailBelow = m_LowDetail ? belowPixelsPerMetre : 0.0f;
}

const Mesh& Mesh::ForDetail(float pixelsPerMetre) const {
    const Mesh* mesh = this;
    // Chains are two or three long; the bound keeps a mistaken loop from hanging the frame.
    for (int step = 0; step < 8 && mesh->m_LowDetail && pixelsPerMetre < mesh->m_LowDetailBelow; ++step) mesh = mesh->m_LowDetail.get();
    return *mesh;
}

}  // namespace engine

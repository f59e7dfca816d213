#include "engine/render/MergedGeometry.h"

#include "engine/render/Gl.h"
#include "engine/render/GpuResources.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// Row `r` of `m` (glm stores columns).
glm::vec4 Row(const glm::mat4& m, int r) { return {m[0][r], m[1][r], m[2][r], m[3][r]}; }

/// The homogeneous point that `viewProjection` maps to clip x = y = w = 0: the vector e with
/// dot(e, v) = det(row 0; row 1; row 3; v) for every v.
glm::vec4 LinesOfSightCentre(const glm::mat4& viewProjection) {
    const glm::vec4 r0 = Row(viewProjection, 0), r1 = Row(viewProjection, 1), r3 = Row(viewProjection, 3);
    auto minor = [&](int a, int b, int c) {
        return glm::dot(glm::vec3(r0[a], r0[b], r0[c]), glm::cross(glm::vec3(r1[a], r1[b], r1[c]), glm::vec3(r3[a], r3[b], r3[c])));
    };
    return {-minor(1, 2, 3), minor(0, 2, 3), -minor(0, 1, 3), minor(0, 1, 2)};
}

/// The sign that makes dot(n, eye.xyz - a * eye.w) positive for the triangles the driver takes as
/// front faces (clockwise on screen, see Renderer), found on a reference triangle: the driver's
/// test is the sign of the triangle's clip-space determinant, which for any triangle is that dot
/// product times a constant of the view.
float FrontSign(const glm::mat4& viewProjection, const glm::vec4& eye) {
    const glm::vec4 r0 = Row(viewProjection, 0), r1 = Row(viewProjection, 1), r3 = Row(viewProjection, 3);
    const glm::vec3 origin = eye.w != 0.0f ? glm::vec3(eye) / eye.w : glm::vec3(0.0f);
    const glm::vec3 kReference[][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& corners : kReference) {
        glm::vec3 clip[3];
        glm::vec3 p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = origin + corners[i];
            const glm::vec4 h(p[i], 1.0f);
            clip[i] = glm::vec3(glm::dot(r0, h), glm::dot(r1, h), glm::dot(r3, h));
        }
        // Counter-clockwise on screen is positive.
        const float screen = glm::dot(clip[0], glm::cross(clip[1], clip[2]));
        const float facing = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), glm::vec3(eye) - p[0] * eye.w);
        if (std::abs(screen) < 1e-12f || std::abs(facing) < 1e-6f) continue;
        return (screen < 0.0f) == (facing > 0.0f) ? 1.0f : -1.0f;
    }
    return 1.0f;
}

/// Grows `v` to hold at least `size`, geometrically; never shrinks.
template <typename T>
void Reserve(std::vector<T>& v, std::size_t size) {
    if (v.size() < size) v.resize(std::max(size, v.size() * 2));
}

}  // namespace

MergedGeometry::MergedGeometry(const GpuResources& resources) {
    glGenBuffers(1, &m_VertexBuffer);
    glGenBuffers(1, &m_IndexBuffer);
    m_VertexArray = resources.MakeVertexArray(m_VertexBuffer, m_IndexBuffer);
    glBindVertexArray(0);
}

MergedGeometry::~MergedGeometry() {
    glDeleteVertexArrays(1, &m_VertexArray);
    const GLuint buffers[] = {m_VertexBuffer, m_IndexBuffer};
    glDeleteBuffers(2, buffers);
}

void MergedGeometry::Clear(const glm::mat4& viewProjection, const glm::vec3& cameraPosition) {
    m_VertexCount = 0;
    m_IndexCount = 0;
    m_SourceCount = 0;
    m_Rewritten = 0;
    // Where clip x, y and w are all 0: the point every line of sight passes through (at infinity
    // for an orthographic view). A perspective camera's is its position, taken as given so that
    // turning the camera keeps every instance's triangles.
    const glm::vec4 centre = LinesOfSightCentre(viewProjection);
    const float along = glm::length(glm::vec3(centre));
    if (std::abs(centre.w) > 1e-6f * along) m_Eye = glm::vec4(cameraPosition, 1.0f);
    else m_Eye = glm::vec4(glm::vec3(centre) / std::max(along, 1e-30f), 0.0f);
    m_FrontSign = FrontSign(viewProjection, m_Eye);
}

std::uint32_t MergedGeometry::Append(const Mesh& mesh, const glm::mat4& model, const glm::vec4& tint, CullMode cull) {
    const std::vector<MeshVertex>& vertices = mesh.Vertices();
    const std::vector<std::uint32_t>& indices = mesh.Indices();
    const std::uint32_t base = m_VertexCount;
    const std::uint32_t first = m_IndexCount;
    m_VertexCount += static_cast<std::uint32_t>(vertices.size());
    const Source source{mesh.Id(), mesh.Version(), base, first, model, glm::clamp(tint, 0.0f, 1.0f), m_Eye, cull};
    // The same instance in the same place of the stream as in the last frame: its vertices and
    // indices are still there.
    if (m_SourceCount < m_Written.size() && m_Written[m_SourceCount].source == source) {
        m_IndexCount += m_Written[m_SourceCount++].indices;
        return first;
    }
    ++m_Rewritten;
    m_Uploaded = false;
    Reserve(m_Vertices, m_VertexCount);
    Reserve(m_Indices, std::size_t{first} + indices.size());
    // As the vertex stage does for an instance: normals by the inverse transpose of rotation times
    // scale, without an inverse (left unnormalised; the shaders normalise).
    const glm::vec3 x(model[0]), y(model[1]), z(model[2]), w(model[3]);
    const glm::vec3 inverseScale2 = 1.0f / glm::max(glm::vec3(glm::dot(x, x), glm::dot(y, y), glm::dot(z, z)), glm::vec3(1e-12f));
    const glm::vec3 nx = x * inverseScale2.x, ny = y * inverseScale2.y, nz = z * inverseScale2.z;
    const glm::vec4 t = source.tint;
    MeshVertex* out = m_Vertices.data() + base;
    for (const MeshVertex& v : vertices) {
        out->position = x * v.position.x + y * v.position.y + z * v.position.z + w;
        out->normal = nx * v.normal.x + ny * v.normal.y + nz * v.normal.z;
        out->uv = v.uv;
        const glm::vec4 c = glm::vec4(v.color) * t + 0.5f;
        out->color = glm::u8vec4(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g), static_cast<std::uint8_t>(c.b),
                                 static_cast<std::uint8_t>(c.a));
        ++out;
    }
    const MeshVertex* placed = m_Vertices.data() + base;
    std::uint32_t* index = m_Indices.data() + first;
    // Turned away by more than about half a degree: far past any difference in rounding between
    // this test and the driver's, so the driver would have culled it too.
    constexpr float kMargin2 = 1e-4f;
    const glm::vec3 eye(m_Eye);
    const float keepSign = cull == CullMode::Back ? m_FrontSign : -m_FrontSign;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::uint32_t i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (cull != CullMode::Off) {
            const glm::vec3& a = placed[i0].position;
            const glm::vec3 n = glm::cross(placed[i1].position - a, placed[i2].position - a);
            const glm::vec3 toEye = eye - a * m_Eye.w;
            const float facing = keepSign * glm::dot(n, toEye);
            if (facing < 0.0f && facing * facing > kMargin2 * glm::dot(n, n) * glm::dot(toEye, toEye)) continue;
        }
        *index++ = base + i0;
        *index++ = base + i1;
        *index++ = base + i2;
    }
    const auto written = static_cast<std::uint32_t>(index - (m_Indices.data() + first));
    m_IndexCount += written;
    Reserve(m_Written, std::size_t{m_SourceCount} + 1);
    m_Written[m_SourceCount++] = {source, written};
    return first;
}

void MergedGeometry::Upload() {
    // A stream cut short keeps every instance it has, but must not draw past its end: the counts
    // decide as much as the instances.
    if (m_Uploaded && m_UploadedVertices == m_VertexCount && m_UploadedIndices == m_IndexCount) return;
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{m_VertexCount} * sizeof(MeshVertex)), m_Vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{m_IndexCount} * sizeof(std::uint32_t)), m_Indices.data(),
                 GL_STREAM_DRAW);
    m_Uploaded = true;
    m_UploadedVertices = m_VertexCount;
    m_UploadedIndices = m_IndexCount;
}

void MergedGeometry::Bind() const { glBindVertexArray(m_VertexArray); }

}  // namespace engine

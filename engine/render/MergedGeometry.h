#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class GpuResources;

/// The vertices of a camera frame's merged draws: instances of small meshes transformed on this
/// thread into world space, one stream for the frame, drawn from a vertex array of the same layout
/// as every mesh's (so the driver's vertex code is the same). Their instance record is the
/// identity, carries the draw's emission and, per channel, the largest of its instances' colours;
/// each vertex colour holds its instance's colour over that (8 bits a channel, as meshes have).
///
/// What stands still costs nothing: an instance appended where the previous frame had the same
/// mesh, placement and tint keeps the vertices written then, and a stream that did not change at
/// all is not sent again. Owns its GL objects; needs the renderer's context current.
class MergedGeometry {
public:
    explicit MergedGeometry(const GpuResources& resources);
    ~MergedGeometry();
    MergedGeometry(const MergedGeometry&) = delete;
    MergedGeometry& operator=(const MergedGeometry&) = delete;

    /// Starts the next stream, for a camera at `cameraPosition` seeing through `viewProjection`.
    void Clear(const glm::mat4& viewProjection, const glm::vec3& cameraPosition);
    bool Empty() const { return m_IndexCount == 0; }
    /// Appends `mesh` placed by `model` and tinted by `tint` (its instance's colour over the
    /// draw's, each channel 0 to 1); returns the first index written. The triangles `cull` takes
    /// away and that are turned away from the camera (or towards it) by clearly more than the
    /// driver's rounding are left out here: the driver would cull them after shading their vertices.
    std::uint32_t Append(const Mesh& mesh, const glm::mat4& model, const glm::vec4& tint, CullMode cull);
    std::uint32_t IndexCount() const { return m_IndexCount; }
    std::uint32_t VertexCount() const { return m_VertexCount; }
    /// Instances of this stream whose vertices were written again (not kept from the last frame).
    std::uint32_t Rewritten() const { return m_Rewritten; }

    /// Sends the stream to its buffers if it changed since the last upload (a fresh store: the
    /// previous frame's draws may still read the old one).
    void Upload();
    void Bind() const;

private:
    /// What an appended instance was made from, to know the next frame's same instance.
    struct Source {
        std::uint64_t mesh = 0;
        std::uint64_t version = 0;
        std::uint32_t firstVertex = 0;
        std::uint32_t firstIndex = 0;
        glm::mat4 model{1.0f};
        glm::vec4 tint{1.0f};
        glm::vec4 eye{0.0f};
        CullMode cull = CullMode::Off;

        bool operator==(const Source&) const = default;
    };
    struct Written {
        Source source;
        /// Indices of the triangles kept.
        std::uint32_t indices = 0;
    };

    /// The camera as a homogeneous point: its position (w 1), or the direction it looks from (w 0,
    /// orthographic). A triangle with outward normal n at a is turned towards it where
    /// m_FrontSign * dot(n, eye.xyz - a * eye.w) is positive.
    glm::vec4 m_Eye{0.0f, 0.0f, 0.0f, 1.0f};
    float m_FrontSign = 1.0f;
    // Sized to the largest stream so far; the counts say how much is this stream's.
    std::vector<MeshVertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    std::vector<Written> m_Written;
    std::uint32_t m_VertexCount = 0;
    std::uint32_t m_IndexCount = 0;
    std::uint32_t m_SourceCount = 0;
    std::uint32_t m_Rewritten = 0;
    /// What the buffers hold; false once the stream differs.
    bool m_Uploaded = false;
    std::uint32_t m_UploadedVertices = 0;
    std::uint32_t m_UploadedIndices = 0;
    std::uint32_t m_VertexBuffer = 0;
    std::uint32_t m_IndexBuffer = 0;
    std::uint32_t m_VertexArray = 0;
};

}  // namespace engine

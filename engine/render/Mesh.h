#pragma once

#include "engine/render/Bounds.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// 36 bytes; the layout the GPU reads as is.
struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    /// Multiplied with the material's base colour; merged meshes keep each part's colour here.
    glm::u8vec4 color{255, 255, 255, 255};
};

class Mesh;

/// One piece of a merged mesh: a source mesh placed by `matrix` and tinted by `color`.
struct MeshPart {
    const Mesh* mesh = nullptr;
    glm::mat4 matrix{1.0f};
    glm::vec4 color{1.0f};
};

/// Triangles kept on the CPU and uploaded by the renderer when first drawn or after they changed.
/// Front faces wind clockwise seen from outside (the game's left-handed view). Shared between
/// renderers with std::shared_ptr: instancing groups draws by mesh, so objects that look alike
/// should share one. Main thread only.
class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    const std::string& Name() const { return m_Name; }
    /// Unique for the life of the process, never reused: renderers keep their GPU copies under it
    /// and drop them when the mesh dies (see GpuGarbage).
    std::uint64_t Id() const { return m_Id; }

    const std::vector<MeshVertex>& Vertices() const { return m_Vertices; }
    const std::vector<std::uint32_t>& Indices() const { return m_Indices; }
    /// Edit, then MarkChanged().
    std::vector<MeshVertex>& MutableVertices() { return m_Vertices; }
    std::vector<std::uint32_t>& MutableIndices() { return m_Indices; }
    /// Recomputes the bounds and schedules an upload.
    void MarkChanged();
    std::uint64_t Version() const { return m_Version; }

    const Bounds& GetBounds() const { return m_Bounds; }
    std::size_t TriangleCount() const { return m_Indices.size() / 3; }

    /// Smooth normals from the triangles (shared vertices average their faces).
    void RecalculateNormals();
    /// Swaps the winding of every triangle whose face disagrees with its vertices' normals, so
    /// generators may emit triangles in either order.
    void OrientTrianglesToNormals();
    void SetColor(const glm::vec4& color);
    /// Appends `other` placed by `matrix` (normals by its inverse transpose) and tinted by `color`.
    void Append(const Mesh& other, const glm::mat4& matrix = glm::mat4(1.0f), const glm::vec4& color = glm::vec4(1.0f));
    /// One mesh of all parts: a whole figure drawn as one instance.
    static std::shared_ptr<Mesh> Merge(std::span<const MeshPart> parts, std::string name = "Merged");

    /// A cheaper stand-in (fewer triangles, the same shape) that the renderer draws instead where
    /// the view shows fewer than `belowPixelsPerMetre` pixels per metre at the object: far away,
    /// or seen wide. The stand-in may have its own. Null removes it.
    void SetLowDetail(std::shared_ptr<const Mesh> mesh, float belowPixelsPerMetre);
    const std::shared_ptr<const Mesh>& LowDetail() const { return m_LowDetail; }
    float LowDetailBelow() const { return m_LowDetailBelow; }
    /// The mesh to draw at `pixelsPerMetre`: this one or a stand-in down its chain.
    const Mesh& ForDetail(float pixelsPerMetre) const;

private:
    void AppendWithoutBounds(const Mesh& other, const glm::mat4& matrix, const glm::vec4& color);

    std::string m_Name;
    std::uint64_t m_Id;
    std::vector<MeshVertex> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
    Bounds m_Bounds;
    std::uint64_t m_Version = 1;
    std::shared_ptr<const Mesh> m_LowDetail;
    float m_LowDetailBelow = 0.0f;
};

}  // namespace engine

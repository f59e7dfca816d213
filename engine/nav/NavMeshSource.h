#pragma once

#include "engine/core/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

struct NavMeshGeometry;

enum class NavMeshSourceKind {
    /// Ground agents walk on (where its slope allows).
    Walkable,
    /// Blocks walking: walls, crates, the tower's legs.
    Obstacle,
};

/// Geometry that a navmesh build (NavWorld::Build) takes from the scene: a box, or triangles, in
/// its object's local space, read at build time through the object's world transform. Only
/// enabled sources on active objects count; moving one afterwards changes nothing until the next
/// build.
///
/// An obstacle box is solid: nothing under or inside it is walkable. Obstacle triangles block only
/// where their surfaces are; give a closed obstacle a box (or several) for its volume.
class NavMeshSource final : public Component {
public:
    /// A box of `size` metres (full edge lengths) around `center`.
    NavMeshSource(NavMeshSourceKind kind, const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
    /// Triangles, three indices each. A face's corners run clockwise seen from its front (the
    /// engine's +X right, +Y up, +Z forward): ground seen from above.
    NavMeshSource(NavMeshSourceKind kind, std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);

    NavMeshSourceKind Kind() const { return m_Kind; }
    void SetKind(NavMeshSourceKind kind) { m_Kind = kind; }
    bool IsBox() const { return m_IsBox; }
    const glm::vec3& Size() const { return m_Size; }
    const glm::vec3& Center() const { return m_Center; }
    void SetBox(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);

    /// Appends this source's world-space triangles (and an obstacle box's volume).
    void CollectGeometry(NavMeshGeometry& geometry) const;

private:
    NavMeshSourceKind m_Kind;
    bool m_IsBox;
    glm::vec3 m_Size{1.0f};
    glm::vec3 m_Center{0.0f};
    std::vector<glm::vec3> m_Vertices;
    std::vector<std::uint32_t> m_Indices;
};

}  // namespace engine

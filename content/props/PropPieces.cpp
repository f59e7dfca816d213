/*
 * Builds prop geometry from coloured, placed primitives and bakes it into a single mesh. A bar or
 * a ring is made first, as a piece or as a mesh to put in one, and the merge then applies each
 * piece's transform and colour. Nothing is kept between calls.
 */
#include "content/props/PropPieces.h"

#include "engine/render/Primitives.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace content {

std::shared_ptr<engine::Mesh> MergePieces(std::string name, const std::vector<PropPiece>& pieces) {
    std::vector<engine::MeshPart> parts;
    parts.reserve(pieces.size());
    for (const PropPiece& p : pieces) {
        // A piece without a mesh is skipped, so an empty list still reaches the merge, with no
        // parts.
        if (!p.mesh) continue;
        const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), p.at) * glm::mat4_cast(p.turn), p.scale);
        // The part borrows a raw pointer; `pieces` keeps the mesh alive until the merge returns.
        parts.push_back({p.mesh.get(), m, glm::vec4(p.colour, 1.0f)});
    }
    return engine::Mesh::Merge(parts, std::move(name));
}

std::shared_ptr<engine::Mesh> Ring(float radius, float thickness, int around, int tube) {
    around = std::max(around, 3);
    tube = std::max(tube, 3);
    auto mesh = std::make_shared<engine::Mesh>("Ring");
    std::vector<engine::MeshVertex>& vertices = mesh->MutableVertices();
    std::vector<std::uint32_t>& indices = mesh->MutableIndices();
    const float twoPi = glm::two_pi<float>();
    // Both loops run one past the end, doubling the seam vertices so that uv reaches 1 there
    // instead of wrapping back to 0. The defaults, 16 by 6, give 17 * 7 = 119 vertices.
    for (int i = 0; i <= around; ++i) {
        const float a = twoPi * static_cast<float>(i) / static_cast<float>(around);
        const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        for (int j = 0; j <= tube; ++j) {
            const float b = twoPi * static_cast<float>(j) / static_cast<float>(tube);
            const glm::vec3 normal = out * std::cos(b) + glm::vec3(0.0f, std::sin(b), 0.0f);
            engine::MeshVertex v;
            v.position = out * radius + normal * thickness;
            v.normal = normal;
            v.uv = {static_cast<float>(i) / static_cast<float>(around), static_cast<float>(j) / static_cast<float>(tube)};
            vertices.push_back(v);
        }
    }
    const auto at = [tube](int i, int j) { return static_cast<std::uint32_t>(i * (tube + 1) + j); };
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            indices.insert(indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            indices.insert(indices.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // Wound either way above: each triangle is turned to face along its vertices' normals.
    mesh->OrientTrianglesToNormals();
    mesh->MarkChanged();
    return mesh;
}

PropPiece Bar(const glm::vec3& from, const glm::vec3& to, float radius, const glm::vec3& colour, int segments) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    glm::quat turn(1.0f, 0.0f, 0.0f, 0.0f);
    if (length > 1e-6f) {
        const glm::vec3 u = d / length;
        const float c = glm::dot(glm::vec3(0, 1, 0), u);
        // Near straight down, 1 + c and the cross product both approach zero and cannot be
        // normalised, so a half turn about X is used.
        if (c < -0.9999f) {
            turn = glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
        } else {
            const glm::vec3 axis = glm::cross(glm::vec3(0, 1, 0), u);
            // Normalising (1 + cos, axis * sin) gives the half-angle quaternion without
            // trigonometry: towards +X, (1, 0, 0, -1) becomes -90 degrees about Z.
            turn = glm::normalize(glm::quat(1.0f + c, axis.x, axis.y, axis.z));
        }
    }
    // Coincident ends keep the identity turn and get a 1 mm cylinder rather than a flat one.
    return {engine::Primitives::Cylinder(radius, std::max(length, 1e-3f), segments), (from + to) * 0.5f, colour, glm::vec3(1.0f), turn};
}

}  // namespace content

#include "engine/nav/NavMeshSource.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshGeometry.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace engine {
namespace {

// Corners of the unit cube: bit 0 is +X, bit 1 is +Y, bit 2 is +Z.
glm::vec3 Corner(int i) { return {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f}; }

// Twelve triangles, each wound so that Recast's normal (cross(b - a, c - a)) points out of the box.
constexpr std::array<int, 36> kBoxTriangles = {
    2, 7, 3, 2, 6, 7,  // +Y (top)
    0, 1, 5, 0, 5, 4,  // -Y
    1, 3, 7, 1, 7, 5,  // +X
    0, 4, 6, 0, 6, 2,  // -X
    4, 5, 7, 4, 7, 6,  // +Z
    0, 2, 3, 0, 3, 1,  // -Z
};

/// Convex hull of points in the xz plane (monotone chain), as x, y, z triplets for Recast.
std::vector<float> Outline(std::array<glm::vec2, 8> points) {
    std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    auto cross = [](const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::array<glm::vec2, 16> hull{};
    int k = 0;
    for (const glm::vec2& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        const glm::vec2& p = points[static_cast<std::size_t>(i)];
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p) <= 0.0f) --k;
        hull[k++] = p;
    }
    std::vector<float> outline;
    for (int i = 0; i < k - 1; ++i) outline.insert(outline.end(), {hull[i].x, 0.0f, hull[i].y});
    return outline;
}

}  // namespace

NavMeshSource::NavMeshSource(NavMeshSourceKind kind, const glm::vec3& size, const glm::vec3& center)
    : m_Kind(kind), m_IsBox(true), m_Size(glm::abs(size)), m_Center(center) {}

NavMeshSource::NavMeshSource(NavMeshSourceKind kind, std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices)
    : m_Kind(kind), m_IsBox(false) {
    SetMesh(std::move(vertices), std::move(indices));
}

void NavMeshSource::SetBox(const glm::vec3& size, const glm::vec3& center) {
    m_IsBox = true;
    m_Size = glm::abs(size);
    m_Center = center;
    m_Vertices.clear();
    m_Indices.clear();
}

void NavMeshSource::SetMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    m_IsBox = false;
    m_Vertices = std::move(vertices);
    m_Indices = std::move(indices);
    // Content data, but built by our own code: a bad index is a bug in the builder.
    assert(m_Indices.size() % 3 == 0);
    const auto count = static_cast<std::uint32_t>(m_Vertices.size());
    if (m_Indices.size() % 3 != 0 ||
        std::any_of(m_Indices.begin(), m_Indices.end(), [count](std::uint32_t i) { return i >= count; })) {
        Log::Error("NavMeshSource: mesh with {} vertices has bad triangle indices; ignored", count);
        m_Indices.clear();
    }
}

void NavMeshSource::CollectGeometry(NavMeshGeometry& geometry) const {
    const glm::mat4 toWorld = GetTransform().LocalToWorldMatrix();
    const int base = geometry.VertexCount();
    std::vector<int>& triangles =
        m_Kind == NavMeshSourceKind::Walkable ? geometry.walkableTriangles : geometry.obstacleTriangles;
    auto addVertex = [&](const glm::vec3& local) {
        const glm::vec3 world(toWorld * glm::vec4(local, 1.0f));
        geometry.vertices.insert(geometry.vertices.end(), {world.x, world.y, world.z});
        return world;
    };

    // A negative scale mirrors the shape and turns every face inside out; swap two corners back.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0.0f;
    auto addTriangle = [&](int a, int b, int c) {
        if (mirrored) std::swap(b, c);
        triangles.insert(triangles.end(), {base + a, base + b, base + c});
    };

    if (m_IsBox) {
        std::array<glm::vec2, 8> footprint{};
        float minY = 1e30f, maxY = -1e30f;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 world = addVertex(m_Center + Corner(i) * m_Size);
            footprint[static_cast<std::size_t>(i)] = {world.x, world.z};
            minY = std::min(minY, world.y);
            maxY = std::max(maxY, world.y);
        }
        for (std::size_t i = 0; i < kBoxTriangles.size(); i += 3)
            addTriangle(kBoxTriangles[i], kBoxTriangles[i + 1], kBoxTriangles[i + 2]);
        if (m_Kind == NavMeshSourceKind::Obstacle) geometry.volumes.push_back({Outline(footprint), minY, maxY});
        return;
    }
    for (const glm::vec3& v : m_Vertices) addVertex(v);
    for (std::size_t i = 0; i + 2 < m_Indices.size(); i += 3)
        addTriangle(static_cast<int>(m_Indices[i]), static_cast<int>(m_Indices[i + 1]), static_cast<int>(m_Indices[i + 2]));
}

}  // namespace engine

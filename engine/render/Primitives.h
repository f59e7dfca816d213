#pragma once

#include "engine/render/Mesh.h"

#include <memory>

namespace engine {

enum class PrimitiveType { Box, Plane, Quad, Sphere, Capsule, Cylinder, Cone };

/// Mesh generators, centred on the origin, +Y up. Sizes are in metres; segment counts are clamped
/// to at least 3 around and 1 along.
class Primitives {
public:
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
    /// Lies in XZ facing +Y; `cells` squares along each side. Lighting is per pixel, so one cell
    /// looks the same as many; more only help culling and shaders that bend vertices.
    static std::shared_ptr<Mesh> Plane(const glm::vec2& size = glm::vec2(10.0f), int cells = 1);
    /// Lies in XY facing -Z: seen from a camera looking along +Z, +X is to the right (text, sprites).
    /// Texture v = 0 is the top of the image on every primitive, as for the UI.
    static std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    /// Along Y; `height` includes both caps (at least 2 * radius).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 20, int rings = 8);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
    /// Base at y = -height/2, apex at +height/2.
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);

    /// One process-wide mesh per type at the default sizes, so everything built from the same
    /// primitive shares a mesh and instances together.
    static const std::shared_ptr<Mesh>& Shared(PrimitiveType type);
    static std::shared_ptr<Mesh> Create(PrimitiveType type);
};

}  // namespace engine

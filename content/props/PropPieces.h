#pragma once

#include "engine/render/Mesh.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace content {

/// One primitive placed in a prop's space: moved to `at`, turned by `turn`, scaled by `scale`
/// (in its own axes, before the turn) and tinted `colour` through its vertex colours.
struct PropPiece {
    std::shared_ptr<const engine::Mesh> mesh;
    glm::vec3 at{0.0f};
    glm::vec3 colour{1.0f};
    glm::vec3 scale{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The pieces as one mesh, each in its own colour: drawn with a white material, a whole prop is
/// one instance instead of one per piece.
std::shared_ptr<engine::Mesh> MergePieces(std::string name, const std::vector<PropPiece>& pieces);

/// A ring round +Y through the origin: `radius` to the middle of the tube, `thickness` the tube's
/// radius (metres); `around` segments round the ring, `tube` round the tube (at least 3 each).
std::shared_ptr<engine::Mesh> Ring(float radius, float thickness, int around = 16, int tube = 6);

/// A bar from `from` to `to` (a cylinder of `radius`), as a piece.
PropPiece Bar(const glm::vec3& from, const glm::vec3& to, float radius, const glm::vec3& colour, int segments = 8);

}  // namespace content

#pragma once

#include "engine/render/Bounds.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

class Material;
class Mesh;

/// One mesh instance to draw this frame, as a drawable hands it to the renderer. Pointers live
/// for the frame only.
struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 emission{0.0f};
    Bounds worldBounds;
    int layer = 0;
    /// Items of one drawable share it, so transparent sorting keeps them together and they batch
    /// (particles of one system).
    std::uint64_t group = 0;
    /// Point used to sort transparent items by distance; normally the bounds centre.
    glm::vec3 sortPoint{0.0f};
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>

namespace engine {

/// What each instance of a batch carries to the vertex stage (attributes kAttribInstanceModel to
/// kAttribInstanceEmission of ShaderLibrary, stepped once per instance).
struct DrawInstance {
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 emission{0.0f};

    /// Points the bound vertex array's instance attributes at `buffer` from instance `first` on.
    static void PointAttributes(std::uint32_t buffer, std::size_t first);
    /// Enables the bound vertex array's instance attributes, stepped once per instance.
    static void EnableAttributes();
};

}  // namespace engine

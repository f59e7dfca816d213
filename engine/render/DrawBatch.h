#pragma once

#include <cstdint>

namespace engine {

class Material;
class Mesh;

/// One draw of a camera's queue or a pass: instances of one mesh, or (merged) the instances of
/// several small meshes transformed on this thread into one stream of vertices, with one material
/// state and one set of lights.
struct DrawBatch {
    /// Null for a merged draw.
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    /// The instance records it reads, `count` from `first` (a merged draw reads one).
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    /// The lights it is shaded with: bits over the frame's lights (see FrameLights).
    std::uint32_t lights = 0;
    /// Lit per vertex: far stand-ins a few pixels across.
    bool perVertex = false;
    /// Sum of the instances' shares of the image (bounds radius over distance, squared).
    float coverage = 0.0f;
    /// Drawn with the generic light variant of its shader (a warm-up draw).
    bool generic = false;
    /// Mesh instances it draws: `count`, or the items merged into it.
    std::uint32_t instances = 0;
    /// Of every instance together.
    std::uint64_t vertices = 0;
    std::uint64_t triangles = 0;
    /// A merged draw's range of the merged indices (see MergedGeometry).
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;

    bool Merged() const { return mesh == nullptr; }
};

}  // namespace engine

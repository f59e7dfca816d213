#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// Meshes and textures that died, for the renderers that may hold a GPU copy of them. Destructors
/// may run without a GL context, so they only queue their unique id here, once for each live
/// renderer; each renderer deletes its copy, if it has one, at its next frame (GpuResources). A
/// renderer that goes takes its queue along: its shutdown freed every copy it held. Main thread
/// only.
class GpuGarbage {
public:
    enum class Kind { Mesh, Texture };
    struct Entry {
        std::uint32_t owner;
        Kind kind;
        /// Mesh::Id or Texture::Id.
        std::uint64_t id;
    };

    /// The mesh or texture of `id` died.
    static void Release(Kind kind, std::uint64_t id);
    /// Removes and returns the entries of `owner`.
    static void Take(std::uint32_t owner, std::vector<Entry>& out);

    /// A live renderer registers so deaths are queued for it.
    static std::uint32_t RegisterOwner();
    static void UnregisterOwner(std::uint32_t owner);
    static bool IsLive(std::uint32_t owner);
};

}  // namespace engine

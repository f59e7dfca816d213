#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// GPU names whose CPU owners (a Texture, a Mesh) died. Destructors may run without a GL context,
/// so they only queue the name here; the renderer that made it deletes it at its next frame or at
/// its shutdown. Names of a renderer that no longer exists are not queued: its shutdown freed them.
/// Main thread only.
class GpuGarbage {
public:
    enum class Kind { Texture, Buffer, VertexArray };
    struct Entry {
        std::uint32_t owner;
        Kind kind;
        std::uint32_t name;
    };

    /// `owner` is the serial of the renderer that created the name (0: none, nothing queued).
    static void Release(std::uint32_t owner, Kind kind, std::uint32_t name);
    /// Removes and returns the entries of `owner`.
    static void Take(std::uint32_t owner, std::vector<Entry>& out);

    /// A live renderer registers its serial so names it made are queued, not dropped.
    static std::uint32_t RegisterOwner();
    static void UnregisterOwner(std::uint32_t owner);
    static bool IsLive(std::uint32_t owner);
};

}  // namespace engine

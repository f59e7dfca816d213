#pragma once

#include "engine/render/GpuGarbage.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Mesh;
class Texture;

/// The GPU copies of the meshes and textures a renderer draws, kept under each one's unique id
/// (Mesh::Id, Texture::Id) and uploaded when first drawn or after they changed; and the kind of
/// every GL texture the renderer made, for DrawVariants. A mesh or texture that dies queues its id
/// in GpuGarbage and its copy goes at the next CollectGarbage; every other copy goes with this
/// object, which must be destroyed while the renderer's context is current. Main thread only.
class GpuResources {
public:
    struct MeshCopy {
        std::uint32_t vertexArray = 0;
        std::uint32_t vertexBuffer = 0;
        std::uint32_t indexBuffer = 0;
        std::uint32_t indexCount = 0;
        std::uint64_t version = 0;
    };

    /// With a base instance every vertex array reads its instance attributes from
    /// `instanceSource`, pointed once when the array is made (0: pointed per draw instead).
    explicit GpuResources(std::uint32_t instanceSource);
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    /// The copy of `mesh`, made or uploaded again now if needed; its vertex array is bound.
    const MeshCopy& BindMesh(const Mesh& mesh);
    /// The GL texture holding `texture`, uploaded now if needed; 1x1 white for an empty one.
    std::uint32_t TextureName(const Texture& texture);
    std::uint32_t WhiteTexture() const { return m_WhiteTexture; }

    /// Deletes the copies of the meshes and textures that died since the last call.
    void CollectGarbage();
    /// For tests and statistics: the copy held for a mesh or texture id, if any (0 or null: none).
    const MeshCopy* FindMesh(std::uint64_t meshId) const;
    std::uint32_t FindTexture(std::uint64_t textureId) const;
    std::size_t MeshCount() const { return m_Meshes.size(); }
    std::size_t TextureCount() const { return m_Textures.size(); }

    /// The kind (DrawVariants::TextureKind) of a GL texture this renderer made; 0: not one of ours.
    std::uint32_t KindOf(std::uint32_t name) const;
    void SetKind(std::uint32_t name, std::uint32_t kind) { m_TextureKinds[name] = kind; }
    void ForgetKind(std::uint32_t name) { m_TextureKinds.erase(name); }

    /// Makes a vertex array for MeshVertex data in `vertexBuffer` and indices in `indexBuffer`,
    /// with the instance attributes enabled (and pointed at the instance source): the one layout
    /// every object draw uses, so the driver compiles each program's vertex code once. Leaves it
    /// bound.
    std::uint32_t MakeVertexArray(std::uint32_t vertexBuffer, std::uint32_t indexBuffer) const;

private:
    struct TextureCopy {
        std::uint32_t name = 0;
        std::uint64_t version = 0;
    };

    void DeleteMesh(MeshCopy& copy);

    std::uint32_t m_Owner;
    std::uint32_t m_InstanceSource;
    std::uint32_t m_WhiteTexture = 0;
    std::unordered_map<std::uint64_t, MeshCopy> m_Meshes;
    std::unordered_map<std::uint64_t, TextureCopy> m_Textures;
    std::unordered_map<std::uint32_t, std::uint32_t> m_TextureKinds;
    std::vector<GpuGarbage::Entry> m_Garbage;
};

}  // namespace engine

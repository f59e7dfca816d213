/*
 * Creates GL objects for meshes and textures on demand and uploads again only when the source's
 * version differs from the one last uploaded. The constructor registers for death notices before
 * any copy exists, CollectGarbage turns those notices into GL deletions, and the destructor
 * deletes the remaining copies and unregisters. A texture's kind is recorded at upload and erased
 * together with its name, so the two tables must be changed together. Several calls change GL
 * bindings, so callers cannot rely on earlier ones surviving.
 */
#include "engine/render/GpuResources.h"

#include "engine/render/DrawInstance.h"
#include "engine/render/DrawVariants.h"
#include "engine/render/Gl.h"
#include "engine/render/Mesh.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument of glVertexAttribPointer
// as a byte offset into that buffer, hence the cast.
const void* BufferOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

GpuResources::GpuResources(std::uint32_t instanceSource) : m_Owner(GpuGarbage::RegisterOwner()), m_InstanceSource(instanceSource) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_WhiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_WhiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
    // incomplete. The wrap mode stays at GL's default, repeat, which is what the kind recorded
    // below says.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_TextureKinds[m_WhiteTexture] = DrawVariants::TextureKind(1, 1, DrawVariants::kRepeat);
}

GpuResources::~GpuResources() {
    for (auto& [id, copy] : m_Meshes) DeleteMesh(copy);
    for (auto& [id, copy] : m_Textures) glDeleteTextures(1, &copy.name);
    glDeleteTextures(1, &m_WhiteTexture);
    GpuGarbage::UnregisterOwner(m_Owner);
}

void GpuResources::DeleteMesh(MeshCopy& copy) {
    glDeleteVertexArrays(1, &copy.vertexArray);
    const GLuint buffers[] = {copy.vertexBuffer, copy.indexBuffer};
    glDeleteBuffers(2, buffers);
    // Zeroed names mark the copy as not made, which is the state BindMesh tests for.
    copy = {};
}

void GpuResources::CollectGarbage() {
    // Take appends, so entries left from the previous call would otherwise be handled twice. An id
    // with no copy here is normal: deaths are queued for every live renderer, whether or not it
    // drew the object.
    m_Garbage.clear();
    GpuGarbage::Take(m_Owner, m_Garbage);
    for (const GpuGarbage::Entry& e : m_Garbage) {
        if (e.kind == GpuGarbage::Kind::Mesh) {
            if (auto it = m_Meshes.find(e.id); it != m_Meshes.end()) {
                DeleteMesh(it->second);
                m_Meshes.erase(it);
            }
        } else if (auto it = m_Textures.find(e.id); it != m_Textures.end()) {
            glDeleteTextures(1, &it->second.name);
            // GL may hand a deleted name out again, and a stale kind would then describe the wrong
            // texture. This must come before the erase below, which destroys the entry the name is
            // read from.
            m_TextureKinds.erase(it->second.name);
            m_Textures.erase(it);
        }
    }
}

const GpuResources::MeshCopy* GpuResources::FindMesh(std::uint64_t meshId) const {
    const auto it = m_Meshes.find(meshId);
    return it == m_Meshes.end() ? nullptr : &it->second;
}

std::uint32_t GpuResources::FindTexture(std::uint64_t textureId) const {
    const auto it = m_Textures.find(textureId);
    return it == m_Textures.end() ? 0u : it->second.name;
}

std::uint32_t GpuResources::KindOf(std::uint32_t name) const {
    const auto it = m_TextureKinds.find(name);
    return it == m_TextureKinds.end() ? 0u : it->second;
}

std::uint32_t GpuResources::MakeVertexArray(std::uint32_t vertexBuffer, std::uint32_t indexBuffer) const {
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The element buffer binding is stored in the bound vertex array, so the array has to be bound
    // first. The GL_ARRAY_BUFFER binding is not; each glVertexAttribPointer call captures it
    // instead, so the vertex buffer must be bound before those calls.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(ShaderLibrary::kAttribPosition);
    glVertexAttribPointer(ShaderLibrary::kAttribPosition, 3, GL_FLOAT, GL_FALSE, kStride, BufferOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(ShaderLibrary::kAttribNormal);
    glVertexAttribPointer(ShaderLibrary::kAttribNormal, 3, GL_FLOAT, GL_FALSE, kStride, BufferOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(ShaderLibrary::kAttribUv);
    glVertexAttribPointer(ShaderLibrary::kAttribUv, 2, GL_FLOAT, GL_FALSE, kStride, BufferOffset(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(ShaderLibrary::kAttribColor);
    // Normalised, so the shader sees bytes 0 to 255 as 0.0 to 1.0.
    glVertexAttribPointer(ShaderLibrary::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride, BufferOffset(offsetof(MeshVertex, color)));
    DrawInstance::EnableAttributes();
    // Mesa compiles a program's vertex code for the layout of the vertex arrays it is drawn from,
    // and a vertex array whose attributes were re-pointed more than four times gets a layout of
    // its own: pointed once here, every array has the same layout.
    if (m_InstanceSource) DrawInstance::PointAttributes(m_InstanceSource, 0);
    return vertexArray;
}

const GpuResources::MeshCopy& GpuResources::BindMesh(const Mesh& mesh) {
    // Inserts an empty copy for an id not seen before. The map is node-based, so the returned
    // reference survives later insertions and ends when CollectGarbage erases the entry.
    MeshCopy& copy = m_Meshes[mesh.Id()];
    if (copy.vertexArray == 0) {
        glGenBuffers(1, &copy.vertexBuffer);
        glGenBuffers(1, &copy.indexBuffer);
        copy.vertexArray = MakeVertexArray(copy.vertexBuffer, copy.indexBuffer);
    } else {
        glBindVertexArray(copy.vertexArray);
    }
    if (copy.version != mesh.Version()) {
        glBindBuffer(GL_ARRAY_BUFFER, copy.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(MeshVertex)), mesh.Vertices().data(),
                     GL_STATIC_DRAW);
        // Goes to this mesh's index buffer without a bind, because the vertex array bound above
        // carries that binding. Unbinding or switching the array before this point would send the
        // indices elsewhere. Both buffers keep their names, so the attribute pointers stay right
        // after a new upload.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)),
                     mesh.Indices().data(), GL_STATIC_DRAW);
        copy.indexCount = static_cast<std::uint32_t>(mesh.Indices().size());
        copy.version = mesh.Version();
    }
    return copy;
}

std::uint32_t GpuResources::TextureName(const Texture& texture) {
    // Returns before the map is touched, so an empty texture gets no entry.
    if (texture.Width() <= 0 || texture.Height() <= 0) return m_WhiteTexture;
    TextureCopy& copy = m_Textures[texture.Id()];
    if (copy.name == 0) glGenTextures(1, &copy.name);
    // The texture is bound, on the active unit, only when an upload is due; callers must bind the
    // returned name themselves.
    if (copy.version != texture.Version()) {
        glBindTexture(GL_TEXTURE_2D, copy.name);
        // Rows are tightly packed. At the default alignment of 4, an Alpha8 image 5 texels wide
        // would be read as 8 bytes per row, skewing the image and running past its end.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const bool alpha = texture.GetFormat() == Texture::Format::Alpha8;
        // Rows go up top row first, so v = 0 is the top of the image for the UI and for meshes.
        glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, texture.Width(), texture.Height(), 0, alpha ? GL_RED : GL_RGBA,
                     GL_UNSIGNED_BYTE, texture.Pixels().data());
        if (alpha) {
            // Coverage reads as white with alpha, so one shader draws text and images.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        // Filter and wrap are set only during an upload, so a change to either reaches GL together
        // with a new version.
        const GLint filter = texture.m_Filtered ? GL_LINEAR : GL_NEAREST;
        const GLint wrap = texture.m_Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        copy.version = texture.Version();
        // Recorded anew at each upload, since the size, format, filter or wrap may have changed
        // while the GL name stayed the same.
        m_TextureKinds[copy.name] = DrawVariants::TextureKind(texture);
    }
    return copy.name;
}

}  // namespace engine

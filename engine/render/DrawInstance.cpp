/*
 * Lays out the per-instance vertex attributes for instanced draws: the four columns of the model
 * matrix, then colour and emission, all read from one interleaved buffer of DrawInstance records.
 */
#include "engine/render/DrawInstance.h"

#include "engine/render/Gl.h"
#include "engine/render/ShaderLibrary.h"

namespace engine {
namespace {

/// An offset into the bound buffer as GL's attribute calls take it.
const void* BufferOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

// GL notes the buffer bound to GL_ARRAY_BUFFER at each pointer call, so the bind has to come
// first. The start instance is folded into the offsets: records are 96 bytes, so `first` = 10 puts
// column 2 at 960 + 32 = 992.
void DrawInstance::PointAttributes(std::uint32_t buffer, std::size_t first) {
    constexpr auto kStride = static_cast<GLsizei>(sizeof(DrawInstance));
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const std::size_t base = first * sizeof(DrawInstance);
    for (int column = 0; column < 4; ++column)
        glVertexAttribPointer(static_cast<GLuint>(ShaderLibrary::kAttribInstanceModel + column), 4, GL_FLOAT, GL_FALSE, kStride,
                              BufferOffset(base + static_cast<std::size_t>(column) * sizeof(glm::vec4)));
    glVertexAttribPointer(ShaderLibrary::kAttribInstanceColor, 4, GL_FLOAT, GL_FALSE, kStride,
                          BufferOffset(base + offsetof(DrawInstance, color)));
    glVertexAttribPointer(ShaderLibrary::kAttribInstanceEmission, 4, GL_FLOAT, GL_FALSE, kStride,
                          BufferOffset(base + offsetof(DrawInstance, emission)));
}

void DrawInstance::EnableAttributes() {
    // A mat4 takes four consecutive locations; colour and emission must follow directly at +4 and
    // +5.
    for (int i = 0; i < 6; ++i) {
        const auto location = static_cast<GLuint>(ShaderLibrary::kAttribInstanceModel + i);
        glEnableVertexAttribArray(location);
        glVertexAttribDivisor(location, 1);
    }
}

}  // namespace engine

/*
 * Draws a finished overlay list in one pass over its commands. The constructor records the vertex
 * layout once in a vertex array; Draw() then sets the program and blend state, uploads the list's
 * vertices and indices whole, and issues one indexed draw for each command that has something to
 * show. Texture and scissor change between commands, while the buffers stay bound throughout.
 * Without depth testing, the order of the commands decides what covers what.
 */
#include "engine/render/OverlayRenderer.h"

#include "engine/render/DrawPrograms.h"
#include "engine/render/FrameStats.h"
#include "engine/render/Gl.h"
#include "engine/render/GlStateCache.h"
#include "engine/render/GpuResources.h"
#include "engine/render/OverlayList.h"
#include "engine/render/ShaderProperty.h"

#include <cstddef>

namespace engine {
namespace {

// With a buffer bound, GL reads these pointer arguments as byte offsets into it.
const void* BufferOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

OverlayRenderer::OverlayRenderer(GlStateCache& state, DrawPrograms& programs, GpuResources& resources, FrameStats& stats)
    : m_State(state), m_Programs(programs), m_Resources(resources), m_Stats(stats) {
    glGenVertexArrays(1, &m_VertexArray);
    glGenBuffers(1, &m_VertexBuffer);
    glGenBuffers(1, &m_IndexBuffer);
    // The vertex array must be bound first: it records the index buffer binding. Each attribute
    // pointer captures the array buffer bound at that moment, so the vertex buffer has to be bound
    // before them.
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(OverlayVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(OverlayVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(OverlayVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, BufferOffset(offsetof(OverlayVertex, color)));
    glBindVertexArray(0);
}

OverlayRenderer::~OverlayRenderer() {
    const GLuint buffers[] = {m_VertexBuffer, m_IndexBuffer};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &m_VertexArray);
}

void OverlayRenderer::Draw(const OverlayList& list, glm::ivec2 size) {
    if (list.Empty()) return;
    ShaderProgram* program = m_Programs.Cache().GetBuiltIn(ProgramCache::BuiltIn::Overlay);
    if (!program) return;
    m_State.UseProgram(program->Name());
    static const int kScreen = ShaderProperty::Id("u_ScreenSize");
    // glUniform2f writes to the program in use, so this must follow UseProgram().
    for (const ShaderProgram::Uniform& u : program->Uniforms())
        if (u.propertyId == kScreen) glUniform2f(u.location, static_cast<float>(size.x), static_cast<float>(size.y));
    m_State.SetBlend(BlendMode::Alpha);
    m_State.SetCull(CullMode::Off);
    m_State.SetDepth(false, false);
    glBindVertexArray(m_VertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Vertices().size() * sizeof(OverlayVertex)), list.Vertices().data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.Indices().size() * sizeof(std::uint32_t)), list.Indices().data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const OverlayCommand& cmd : list.Commands()) {
        if (cmd.indexCount == 0) continue;
        const std::uint32_t texture = cmd.texture ? m_Resources.TextureName(*cmd.texture) : m_Resources.WhiteTexture();
        glBindTexture(GL_TEXTURE_2D, texture);
        // Width alone decides whether to clip. A positive width with no height clips everything
        // away, so that command is skipped. Otherwise y is flipped: in a target 1080 high, a clip
        // at y 100 and 50 high starts at 1080 - 100 - 50 = 930 from the bottom.
        if (cmd.clip.z > 0) {
            if (cmd.clip.w <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // The list's clip is top-left based; GL's scissor counts from the bottom.
            glScissor(cmd.clip.x, size.y - cmd.clip.y - cmd.clip.w, cmd.clip.z, cmd.clip.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // firstIndex counts indices but GL wants bytes: the second quad starts at index 6, byte
        // 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       BufferOffset(static_cast<std::size_t>(cmd.firstIndex) * sizeof(std::uint32_t)));
        m_Programs.Record({program->Name(), static_cast<std::uint8_t>(BlendMode::Alpha), false, false, 0,
                           DrawVariants::AddTexture(0, m_Resources.KindOf(texture))},
                          "Overlay");
        ++m_Stats.drawCalls;
        m_Stats.triangles += cmd.indexCount / 3;
    }
    // The last command may have left the scissor on, which would also cut later draws and clears.
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace engine

/*
 * Records rendering commands for later execution. Each call fills the fields its operation uses,
 * leaves the others at their defaults and appends one Command, so the order of calls is the order
 * of execution. Names are turned into ids while recording. Materials are held as plain pointers
 * that the caller must keep alive, whereas a CPU texture is shared.
 */
#include "engine/render/CommandBuffer.h"

#include "engine/render/ShaderProperty.h"

namespace engine {

// The description is stored as given; a width or height of 0 or less is worked out from the
// camera's frame when the command runs.
void CommandBuffer::GetTemporaryRT(std::string_view name, const RenderTextureDesc& desc) {
    Command c{Op::GetTemporary};
    c.target = RenderTargetId::Temporary(name);
    c.desc = desc;
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::ReleaseTemporaryRT(std::string_view name) {
    Command c{Op::ReleaseTemporary};
    c.target = RenderTargetId::Temporary(name);
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::SetRenderTarget(RenderTargetId target) {
    Command c{Op::SetTarget};
    c.target = target;
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::ClearRenderTarget(bool depth, bool color, const glm::vec4& colorValue) {
    Command c{Op::Clear};
    c.clearDepth = depth;
    c.clearColor = color;
    c.value = colorValue;
    m_Commands.push_back(std::move(c));
}

// Without a material the command becomes a plain copy and `pass` has no effect.
void CommandBuffer::Blit(RenderTargetId source, RenderTargetId destination, const Material* material, int pass) {
    Command c{Op::Blit};
    c.source = source;
    c.target = destination;
    c.material = material;
    c.pass = pass;
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::DrawFullScreen(const Material& material, int pass) {
    Command c{Op::DrawFullScreen};
    c.material = &material;
    c.pass = pass;
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::DrawRenderers(std::uint32_t layerMask, RenderQueueRange queues, const Material* overrideMaterial) {
    Command c{Op::DrawRenderers};
    c.layerMask = layerMask;
    c.queues = queues;
    c.material = overrideMaterial;
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::ConfineToRenderers(std::uint32_t layerMask, RenderQueueRange queues, int paddingPixels) {
    Command c{Op::ConfineToRenderers};
    c.layerMask = layerMask;
    c.queues = queues;
    c.padding = paddingPixels;
    m_Commands.push_back(std::move(c));
}

// Clamping keeps the rectangle inside the target: (-0.2, 0, 1.5, 1) becomes (0, 0, 1, 1). Corners
// given in reverse are not swapped, and such a rectangle draws nothing.
void CommandBuffer::ConfineToRect(const glm::vec4& rect) {
    Command c{Op::ConfineToRect};
    c.value = glm::clamp(rect, 0.0f, 1.0f);
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::ClearConfine() { m_Commands.push_back(Command{Op::ClearConfine}); }

// The target is stored as the source, because later draws read from it.
void CommandBuffer::SetGlobalTexture(std::string_view name, RenderTargetId target) {
    Command c{Op::SetGlobalTexture};
    c.nameId = ShaderProperty::Id(name);
    c.source = target;
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::SetGlobalTexture(std::string_view name, std::shared_ptr<const Texture> texture) {
    Command c{Op::SetGlobalCpuTexture};
    c.nameId = ShaderProperty::Id(name);
    // The command's share keeps the texture alive until the buffer is cleared.
    c.texture = std::move(texture);
    m_Commands.push_back(std::move(c));
}

void CommandBuffer::SetGlobalVector(std::string_view name, const glm::vec4& value) {
    Command c{Op::SetGlobalVector};
    c.nameId = ShaderProperty::Id(name);
    c.value = value;
    m_Commands.push_back(std::move(c));
}

}  // namespace engine

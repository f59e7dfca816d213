/*
 * Runs the passes of one event and carries out the commands they record. RunPasses lets each
 * matching pass fill the shared command buffer, then Execute walks it in order, handing work to
 * the render targets, shader globals, batcher and drawer. Two pieces of state last between
 * commands: m_Target, the target last set, and the confinement, a rectangle in fractions of a
 * target that limits blits and full-screen draws through the scissor. BeginConfined and
 * EndConfined bracket each such draw, and ScreenBounds computes the rectangle from objects in
 * view.
 */
#include "engine/render/CommandExecutor.h"

#include "engine/core/Log.h"
#include "engine/render/BatchDrawer.h"
#include "engine/render/CameraDrawList.h"
#include "engine/render/CameraFrame.h"
#include "engine/render/DrawBatcher.h"
#include "engine/render/FrameStats.h"
#include "engine/render/FrameUniforms.h"
#include "engine/render/Gl.h"
#include "engine/render/GlStateCache.h"
#include "engine/render/InstanceBuffers.h"
#include "engine/render/RenderPassQueue.h"
#include "engine/render/RenderTargets.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"

#include <algorithm>

namespace engine {

CommandExecutor::CommandExecutor(RenderTargets& targets, ShaderGlobals& globals, GlStateCache& state, DrawBatcher& batcher,
                                 BatchDrawer& drawer, InstanceBuffers& instances, FrameUniforms& uniforms, FrameStats& stats)
    : m_Targets(targets), m_Globals(globals), m_State(state), m_Batcher(batcher), m_Drawer(drawer), m_Instances(instances),
      m_Uniforms(uniforms), m_Stats(stats) {}

void CommandExecutor::RunPasses(const RenderPassQueue& passes, RenderPassEvent event, const CameraFrame& frame, const CameraDrawList& list,
                                std::uint32_t allLights, std::uint64_t frameNumber) {
    bool ran = false;
    for (RenderPass* pass : passes.Passes()) {
        if (pass->Event() != event) continue;
        // One buffer serves all passes, so the previous pass's commands must go before the next
        // records.
        m_Commands.Clear();
        pass->Execute(m_Commands, frame);
        Execute(m_Commands, frame, list, allLights, frameNumber);
        // A confinement ends with its pass.
        m_Confined = false;
        ++m_Stats.passes;
        ran = true;
    }
    // Passes may leave another target bound, so the camera's target and the frame's uniforms are
    // bound again for the draws that follow. This happens once per event, not between its passes,
    // and is skipped when none ran.
    if (ran) {
        m_Targets.BindCamera();
        m_Uniforms.Bind();
    }
}

void CommandExecutor::Execute(const CommandBuffer& commands, const CameraFrame& frame, const CameraDrawList& list, std::uint32_t allLights,
                              std::uint64_t frameNumber) {
    using Op = CommandBuffer::Op;
    for (const CommandBuffer::Command& c : commands.Commands()) {
        switch (c.op) {
            case Op::GetTemporary: {
                RenderTextureDesc desc = c.desc;
                // A downsample below 1 counts as 1. For a 1920x1080 frame a downsample of 2 gives
                // 960x540, and the floor of 1 pixel keeps tiny frames from asking for an empty
                // texture. A size given explicitly is not divided.
                const int divisor = std::max(desc.downsample, 1);
                if (desc.width <= 0) desc.width = std::max(1, frame.size.x / divisor);
                if (desc.height <= 0) desc.height = std::max(1, frame.size.y / divisor);
                m_Targets.Acquire(c.target.nameId, desc, frameNumber);
                break;
            }
            case Op::ReleaseTemporary: m_Targets.Release(c.target.nameId); break;
            case Op::SetTarget:
                m_Targets.Bind(c.target);
                m_Target = c.target;
                break;
            case Op::Clear: {
                GLbitfield bits = 0;
                if (c.clearColor) {
                    glClearColor(c.value.r, c.value.g, c.value.b, c.value.a);
                    bits |= GL_COLOR_BUFFER_BIT;
                }
                if (c.clearDepth) {
                    // GL clears depth only while depth writes are enabled, and an earlier draw may
                    // have turned them off. Going through the cache keeps its record in step with
                    // GL.
                    m_State.SetDepth(true, true);
                    bits |= GL_DEPTH_BUFFER_BIT;
                }
                m_Targets.Clear(bits);
                break;
            }
            case Op::Blit: {
                if (!c.material) {
                    // The scissor limits what a framebuffer blit writes.
                    if (!BeginConfined(c.target)) break;
                    if (m_Targets.Copy(c.source, c.target)) ++m_Stats.drawCalls;
                    EndConfined();
                    break;
                }
                // With nothing to draw, leaves before fetching the source, which for the camera
                // target would cost a copy.
                if (m_Confined && m_Confine.x >= m_Confine.z) break;
                // Fetched before the destination is bound, so that a blit of the camera target
                // onto itself reads a copy of the image drawn so far.
                const std::uint32_t source = m_Targets.SourceTexture(c.source);
                if (!source) {
                    Log::Error("Renderer: blit from the unknown temporary '{}'", ShaderProperty::Name(c.source.nameId));
                    break;
                }
                m_Targets.Bind(c.target);
                // Remembered because a later DrawFullScreen names no target, yet its confinement
                // is a fraction of that target's rectangle.
                m_Target = c.target;
                if (!BeginConfined(c.target)) break;
                m_Drawer.DrawFullScreen(*c.material, ShaderProperty::MainTex(), source, c.pass);
                EndConfined();
                break;
            }
            case Op::DrawFullScreen:
                if (!BeginConfined(m_Target)) break;
                // The id -1 and texture 0 mean that no sampler is overridden.
                m_Drawer.DrawFullScreen(*c.material, -1, 0, c.pass);
                EndConfined();
                break;
            case Op::ConfineToRenderers:
                m_Confined = true;
                // Computed once, when the command runs; the blits and draws after it reuse the
                // rectangle, each scaled to its own target.
                m_Confine = ScreenBounds(frame, list, c.layerMask, c.queues, c.padding);
                break;
            case Op::ConfineToRect:
                m_Confined = true;
                m_Confine = c.value;
                break;
            case Op::ClearConfine: m_Confined = false; break;
            case Op::DrawRenderers: {
                // Collects indices in the list's sorted order, opaque before transparent, so
                // blending still happens over finished opaque surfaces.
                m_Selected.clear();
                const std::vector<DrawItem>& items = list.Items();
                auto select = [&](std::span<const std::uint32_t> order) {
                    for (std::uint32_t i : order)
                        if (c.layerMask & (1u << (static_cast<unsigned>(items[i].layer) & 31u))) m_Selected.push_back(i);
                };
                if (c.queues != RenderQueueRange::Transparent) select(list.Opaque());
                if (c.queues != RenderQueueRange::Opaque) select(list.Transparent());
                // Drawn by base instance, every instance is read from the one buffer the vertex
                // arrays point at: the pass's go after the camera's, which its later batches still read.
                m_Batcher.BuildPass(list, m_Selected, c.material, m_Instances.BaseInstance(), allLights);
                const std::uint32_t buffer = m_Instances.Pass();
                // Must follow BuildPass, which produces the records, and precede the draw that
                // reads them.
                m_Instances.Upload(buffer, m_Batcher.PassInstances());
                m_Drawer.Draw(m_Batcher.PassBatches(), buffer, c.material);
                break;
            }
            case Op::SetGlobalTexture:
                // A target without a texture leaves the global as it was.
                if (const std::uint32_t texture = m_Targets.SourceTexture(c.source)) m_Globals.SetTexture(c.nameId, texture);
                break;
            case Op::SetGlobalCpuTexture: m_Globals.SetImage(c.nameId, c.texture); break;
            case Op::SetGlobalVector: m_Globals.SetVector(c.nameId, c.value); break;
        }
    }
}

// Returns false when the confinement leaves no pixels, and the caller must then skip its draw.
// After true the caller must call EndConfined, or the scissor would go on cutting later draws and
// clears.
bool CommandExecutor::BeginConfined(RenderTargetId target) {
    if (!m_Confined) return true;
    if (m_Confine.x >= m_Confine.z || m_Confine.y >= m_Confine.w) return false;
    const glm::ivec4 rect = m_Targets.RectOf(target);
    const glm::vec2 size(rect.z, rect.w);
    // Rounds outwards so that partly covered pixels are kept: 0.25 to 0.501 of 100 pixels becomes
    // 25 to 51.
    const glm::ivec2 from = glm::ivec2(glm::floor(glm::vec2(m_Confine.x, m_Confine.y) * size));
    const glm::ivec2 to = glm::ivec2(glm::ceil(glm::vec2(m_Confine.z, m_Confine.w) * size));
    if (to.x <= from.x || to.y <= from.y) return false;
    glEnable(GL_SCISSOR_TEST);
    // The rectangle's own corner is added because the camera's viewport need not start at the
    // target's origin.
    glScissor(rect.x + from.x, rect.y + from.y, to.x - from.x, to.y - from.y);
    return true;
}

void CommandExecutor::EndConfined() {
    // The flag cannot change between the two calls, so the scissor is switched off exactly when
    // BeginConfined switched it on.
    if (m_Confined) glDisable(GL_SCISSOR_TEST);
}

glm::vec4 CommandExecutor::ScreenBounds(const CameraFrame& frame, const CameraDrawList& list, std::uint32_t layerMask,
                                        RenderQueueRange queues, int padding) const {
    const glm::mat4 viewProjection = frame.projection * frame.view;
    // Starts inside out, at the opposite edges, so that the first corner pulls both in. An object
    // wholly to the right, at 2 to 3, leaves low at 1 and high at 3, which without padding clamps
    // to an empty rectangle.
    glm::vec2 low(1.0f);
    glm::vec2 high(-1.0f);
    bool any = false;
    const std::vector<DrawItem>& items = list.Items();
    auto take = [&](std::span<const std::uint32_t> order) {
        for (std::uint32_t i : order) {
            const DrawItem& item = items[i];
            if (!(layerMask & (1u << (static_cast<unsigned>(item.layer) & 31u)))) continue;
            any = true;
            for (int corner = 0; corner < 8; ++corner) {
                // The three bits of the corner number choose the signs: corner 5 is +x, -y, +z.
                const glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
                const glm::vec4 clip = viewProjection * glm::vec4(item.worldBounds.center + sign * item.worldBounds.extents, 1.0f);
                // Dividing by a w near 0 or negative would throw the point far off or mirror it,
                // so such a corner widens the bounds to the whole image instead.
                if (clip.w <= 1e-4f) {
                    // Reaching behind the camera: it may cover anything.
                    low = glm::vec2(-1.0f);
                    high = glm::vec2(1.0f);
                    continue;
                }
                const glm::vec2 ndc = glm::vec2(clip) / clip.w;
                low = glm::min(low, ndc);
                high = glm::max(high, ndc);
            }
        }
    };
    if (queues != RenderQueueRange::Transparent) take(list.Opaque());
    if (queues != RenderQueueRange::Opaque) take(list.Transparent());
    // A rectangle of zero size, which BeginConfined and the blit take as nothing to draw.
    if (!any) return glm::vec4(0.0f);
    // Padding as a fraction of the image, 8 pixels of 1600 being 0.005. It is applied after the
    // change from -1..1 to 0..1, where an edge at -0.5 becomes 0.25.
    const glm::vec2 grow = glm::vec2(static_cast<float>(padding)) / glm::max(glm::vec2(frame.size), glm::vec2(1.0f));
    const glm::vec2 from = glm::clamp(low * 0.5f + 0.5f - grow, 0.0f, 1.0f);
    const glm::vec2 to = glm::clamp(high * 0.5f + 0.5f + grow, 0.0f, 1.0f);
    return {from, to};
}

}  // namespace engine

#pragma once

#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderPass.h"

#include <cstdint>
#include <vector>

namespace engine {

class BatchDrawer;
class CameraDrawList;
class DrawBatcher;
class FrameUniforms;
class GlStateCache;
class InstanceBuffers;
class RenderPassQueue;
class RenderTargets;
class ShaderGlobals;
struct CameraFrame;
struct FrameStats;

/// Runs the pipeline's passes of a camera frame at their events: each pass records its commands,
/// then they are executed in order (targets got, bound, cleared, blitted and released, full-screen
/// draws, the camera's objects drawn again, globals bound).
class CommandExecutor {
public:
    CommandExecutor(RenderTargets& targets, ShaderGlobals& globals, GlStateCache& state, DrawBatcher& batcher, BatchDrawer& drawer,
                    InstanceBuffers& instances, FrameUniforms& uniforms, FrameStats& stats);

    /// The passes of `passes` at `event`; the camera target is bound again after any ran.
    void RunPasses(const RenderPassQueue& passes, RenderPassEvent event, const CameraFrame& frame, const CameraDrawList& list,
                   std::uint32_t allLights, std::uint64_t frameNumber);
    void Execute(const CommandBuffer& commands, const CameraFrame& frame, const CameraDrawList& list, std::uint32_t allLights,
                 std::uint64_t frameNumber);

private:
    RenderTargets& m_Targets;
    ShaderGlobals& m_Globals;
    GlStateCache& m_State;
    DrawBatcher& m_Batcher;
    BatchDrawer& m_Drawer;
    InstanceBuffers& m_Instances;
    FrameUniforms& m_Uniforms;
    FrameStats& m_Stats;
    /// Scissors the current target to the confined part of the image; false when nothing of it
    /// is left (the draw is skipped).
    bool BeginConfined(RenderTargetId target);
    void EndConfined();
    /// The part of the camera's image the objects on `layerMask` in `queues` cover, as fractions
    /// (x0, y0, x1, y1, GL's origin bottom left), `padding` pixels grown; empty when none is seen.
    glm::vec4 ScreenBounds(const CameraFrame& frame, const CameraDrawList& list, std::uint32_t layerMask, RenderQueueRange queues,
                           int padding) const;

    CommandBuffer m_Commands{"Pass"};
    bool m_Confined = false;
    glm::vec4 m_Confine{0.0f};
    RenderTargetId m_Target;
    std::vector<std::uint32_t> m_Selected;
};

}  // namespace engine

#pragma once

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

class DrawPrograms;
class GlStateCache;
class GpuResources;
class OverlayList;
struct FrameStats;

/// Draws overlay lists (the UI) over the frame: screen pixels from the top left, alpha blended, in
/// order, each command with its texture (plain white when none) and scissor. Owns its GL objects;
/// needs the renderer's context current.
class OverlayRenderer {
public:
    OverlayRenderer(GlStateCache& state, DrawPrograms& programs, GpuResources& resources, FrameStats& stats);
    ~OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    /// Into the bound target, laid out in `size` pixels.
    void Draw(const OverlayList& list, glm::ivec2 size);

private:
    GlStateCache& m_State;
    DrawPrograms& m_Programs;
    GpuResources& m_Resources;
    FrameStats& m_Stats;
    std::uint32_t m_VertexArray = 0;
    std::uint32_t m_VertexBuffer = 0;
    std::uint32_t m_IndexBuffer = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>

namespace engine {

class DrawPrograms;
class GlStateCache;
struct FrameStats;
struct RenderSettings;

/// The night sky behind a skybox camera's scene: a dome of directions at infinity coloured from
/// the horizon to the top, and the stars, seeded from the settings (their own sequence, never the
/// game's). Drawn after the opaque queue, where the scene left depth at the far plane. Owns its GL
/// objects; needs the renderer's context current.
class SkyRenderer {
public:
    SkyRenderer(GlStateCache& state, DrawPrograms& programs, FrameStats& stats);
    ~SkyRenderer();
    SkyRenderer(const SkyRenderer&) = delete;
    SkyRenderer& operator=(const SkyRenderer&) = delete;

    /// `viewportHeight`: pixels, for the stars' size.
    void Draw(const RenderSettings& settings, int viewportHeight);

private:
    void BuildDome();
    void PlaceStars(int count, unsigned seed);

    GlStateCache& m_State;
    DrawPrograms& m_Programs;
    FrameStats& m_Stats;
    std::uint32_t m_DomeVertexArray = 0;
    std::uint32_t m_DomeVertexBuffer = 0;
    std::uint32_t m_DomeIndexBuffer = 0;
    int m_DomeIndexCount = 0;
    std::uint32_t m_StarBuffer = 0;
    std::uint32_t m_StarVertexArray = 0;
    int m_StarCount = 0;
    unsigned m_StarSeed = 0;
};

}  // namespace engine

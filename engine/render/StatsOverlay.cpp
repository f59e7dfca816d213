#include "engine/render/StatsOverlay.h"

#include "engine/render/FontAtlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

const OverlayList& StatsOverlay::Build(const FrameStats& stats, double frameMilliseconds, glm::ivec2 screen) {
    m_List.Clear();
    FontAtlas& font = FontAtlas::Default();
    if (!font.Valid()) return m_List;
    m_Text.clear();
    const double fps = frameMilliseconds > 0.0 ? 1000.0 / frameMilliseconds : 0.0;
    fmt::format_to(std::back_inserter(m_Text), "{:.1f} ms  {:.0f} fps\ncpu {:.2f} ms\n{} draws  {} batches\n{} instances  {}k tris\n{} lights  {} passes",
                   frameMilliseconds, fps, stats.cpuMilliseconds, stats.drawCalls, stats.batches, stats.instances,
                   (stats.triangles + 500) / 1000, stats.lights, stats.passes);
    m_Quads.clear();
    const glm::vec2 block = font.Layout(m_Text, FontAtlas::Align::Left, 1.0f, m_Quads);
    const float scale = kLineHeight / font.LineHeight();
    const float margin = 8.0f;
    const glm::vec2 size = block * scale;
    // At the bottom centre: the corners are where a game puts its own controls (a pause button
    // top right, action buttons along the bottom edges), which this must never cover.
    const glm::vec2 box = size + glm::vec2(margin * 2.0f);
    const glm::vec2 origin(std::floor((static_cast<float>(screen.x) - box.x) * 0.5f), static_cast<float>(screen.y) - box.y - margin);
    m_List.AddQuad(origin, origin + size + glm::vec2(margin * 2.0f), {0, 0}, {1, 1}, {0.0f, 0.0f, 0.0f, 0.6f}, nullptr);
    // Layout is relative to the first baseline.
    const glm::vec2 pen = origin + glm::vec2(margin, margin + font.Ascent() * scale);
    for (const FontAtlas::Quad& q : m_Quads)
        m_List.AddQuad(pen + q.min * scale, pen + q.max * scale, q.uvMin, q.uvMax, {0.75f, 1.0f, 0.75f, 1.0f}, font.GetTexture().get());
    return m_List;
}

}  // namespace engine

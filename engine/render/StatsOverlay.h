#pragma once

#include "engine/render/FontAtlas.h"
#include "engine/render/FrameStats.h"
#include "engine/render/OverlayList.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {

/// The F3 panel: frame time and what the frame cost, at the bottom centre, drawn over the UI.
class StatsOverlay {
public:
    /// `frameMilliseconds` is the real time between the last two frames.
    const OverlayList& Build(const FrameStats& stats, double frameMilliseconds, glm::ivec2 screen);

    /// Pixel height of a line of text.
    static constexpr float kLineHeight = 18.0f;

private:
    OverlayList m_List;
    std::string m_Text;
    std::vector<FontAtlas::Quad> m_Quads;
};

}  // namespace engine

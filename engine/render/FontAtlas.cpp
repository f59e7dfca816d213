#include "engine/render/FontAtlas.h"

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {

FontAtlas::FontAtlas(std::vector<FontSource> fonts, int pixelSize)
    : m_Glyphs(std::move(fonts), kPageSize, 1, false), m_PixelSize(m_Glyphs.PixelSizeFor(static_cast<float>(pixelSize))) {}

std::unique_ptr<FontAtlas> FontAtlas::Load(std::vector<FontSource> fonts, float pixelHeight) {
    std::unique_ptr<FontAtlas> atlas(new FontAtlas(std::move(fonts), static_cast<int>(std::lround(pixelHeight))));
    if (atlas->m_Glyphs.FontFor(U'A') < 0 && atlas->m_Glyphs.FontFor(0x4E2D) < 0) {
        Log::Error("FontAtlas: none of its fonts can be read");
        return nullptr;
    }
    const FontLineMetrics metrics = atlas->m_Glyphs.LineMetrics(atlas->m_PixelSize);
    atlas->m_Ascent = metrics.ascent;
    atlas->m_Descent = -metrics.descent;
    atlas->m_LineHeight = metrics.LineHeight();
    // Printable ASCII up front: the page exists from the start (materials take its texture) and
    // the common glyphs sit together at its top.
    for (char32_t c = 0x21; c < 0x7F; ++c) atlas->m_Glyphs.Glyph(c, atlas->m_PixelSize);
    if (atlas->m_Glyphs.PageCount() == 0) {
        Log::Error("FontAtlas: no glyph could be drawn");
        return nullptr;
    }
    atlas->m_Texture = atlas->m_Glyphs.PageTexture(0);
    atlas->m_Valid = true;
    return atlas;
}

FontAtlas& FontAtlas::Default() {
    // Lives until exit; its texture may be referenced by materials held in statics.
    static FontAtlas* atlas = [] {
        std::unique_ptr<FontAtlas> loaded = Load(GlyphAtlas::DefaultFonts(), 48.0f);
        return loaded ? loaded.release() : new FontAtlas({}, 48);
    }();
    return *atlas;
}

glm::vec2 FontAtlas::Layout(std::string_view utf8, Align align, float lineSpacing, std::vector<Quad>& out) {
    if (!Valid()) return glm::vec2(0.0f);
    const float lineStep = m_LineHeight * lineSpacing;
    const float page = static_cast<float>(kPageSize);
    m_CodePoints.clear();
    DecodeUtf8(utf8, m_CodePoints);
    float width = 0.0f;
    int lines = 1;
    float y = 0.0f;
    std::size_t i = 0;
    while (i <= m_CodePoints.size()) {
        // One line at a time, so it can be shifted for its alignment.
        const std::size_t lineStart = out.size();
        float x = 0.0f;
        const AtlasGlyph* previous = nullptr;
        for (; i < m_CodePoints.size() && m_CodePoints[i] != U'\n'; ++i) {
            const AtlasGlyph& g = m_Glyphs.Glyph(m_CodePoints[i], m_PixelSize);
            if (previous) x += m_Glyphs.Kerning(*previous, g, m_PixelSize);
            previous = &g;
            // Only the one page is drawn from; a glyph that found no room there is left out.
            if (g.page == 0 && g.size.x > 0 && g.size.y > 0) {
                const glm::vec2 min(x + static_cast<float>(g.offset.x), y + static_cast<float>(g.offset.y));
                const glm::vec2 uv(g.atlasPosition);
                out.push_back({min, min + glm::vec2(g.size), uv / page, (uv + glm::vec2(g.size)) / page});
            }
            x += g.advance;
        }
        const float shift = align == Align::Left ? 0.0f : align == Align::Center ? -x * 0.5f : -x;
        for (std::size_t q = lineStart; q < out.size(); ++q) {
            out[q].min.x += shift;
            out[q].max.x += shift;
        }
        width = std::max(width, x);
        if (i >= m_CodePoints.size()) break;
        ++i;  // the '\n'
        ++lines;
        y += lineStep;
    }
    return {width, m_Ascent - m_Descent + lineStep * static_cast<float>(lines - 1)};
}

}  // namespace engine

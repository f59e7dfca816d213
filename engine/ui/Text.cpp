/*
 * Lays out a UTF-8 string as glyphs from the atlas and draws them as textured quads. The setters
 * store their input and mark the layout dirty; the work waits until Populate, which calls Layout
 * only if the flag or one of the remembered inputs differs, then adds quads from the cached
 * glyphs. Layout first breaks the glyphs into lines using pen positions, then aligns the lines and
 * turns those positions into quad corners. Both passes work in window pixels, not canvas units.
 */
#include "engine/ui/Text.h"

#include "engine/render/OverlayList.h"
#include "engine/ui/UiDrawContext.h"
#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kTabSpaces = 4;

// U+3000, the full-width space, also lies inside IsCjk's ranges, so a line may break on either
// side of it. The no-break space U+00A0 is in neither test and keeps its neighbours together.
bool IsSpace(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == 0x3000; }

/// Characters that may start or end a line on their own: CJK ideographs, kana, hangul, and the
/// CJK and full-width punctuation around them.
bool IsCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Tab and newline fall in this range too, so Layout has to deal with them separately.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

}  // namespace

void Text::SetText(std::string_view text) {
    if (text == m_Text) return;
    m_Text.assign(text);
    m_Codepoints.clear();
    DecodeUtf8(m_Text, m_Codepoints);
    m_LayoutDirty = true;
}

void Text::SetFontSize(float size) {
    m_FontSize = std::max(size, 0.0f);
    m_LayoutDirty = true;
}

void Text::SetAlignment(TextAlignH horizontal, TextAlignV vertical) {
    m_AlignH = horizontal;
    m_AlignV = vertical;
    m_LayoutDirty = true;
}

void Text::SetWrap(bool wrap) {
    m_Wrap = wrap;
    m_LayoutDirty = true;
}

void Text::SetLineSpacing(float spacing) {
    m_LineSpacing = spacing;
    m_LayoutDirty = true;
}

void Text::FinishLine(std::size_t begin, std::size_t end) {
    float width = 0.0f;
    // Trailing spaces must not push centred or right-aligned text sideways. Spaces between words
    // still count, through the position of the glyph after them.
    for (std::size_t i = begin; i < end; ++i)
        if (!m_Placed[i].space) width = std::max(width, m_Placed[i].position.x + m_Placed[i].glyph.advance);
    m_Lines.push_back({begin, end, width});
}

void Text::Layout(GlyphAtlas& atlas, glm::vec2 box, int pixelSize) {
    m_Placed.clear();
    m_Lines.clear();
    // Empty text has no lines at all, whereas a lone '\n' gives two empty ones.
    if (m_Codepoints.empty()) return;

    const FontLineMetrics metrics = atlas.LineMetrics(pixelSize);
    const float lineHeight = metrics.LineHeight() * m_LineSpacing;
    std::size_t lineBegin = 0;
    std::size_t breakAt = 0;  // a line may start at this index; 0 or <= lineBegin: none yet
    float pen = 0.0f;
    const AtlasGlyph* previous = nullptr;

    for (const char32_t cp : m_Codepoints) {
        if (cp == U'\n') {
            FinishLine(lineBegin, m_Placed.size());
            lineBegin = m_Placed.size();
            pen = 0.0f;
            previous = nullptr;
            continue;
        }
        if (IsControl(cp) && cp != U'\t') continue;

        Placed placed;
        placed.space = IsSpace(cp);
        if (cp == U'\t') {
            placed.glyph = atlas.Glyph(U' ', pixelSize);
            placed.glyph.advance *= kTabSpaces;
        } else {
            placed.glyph = atlas.Glyph(cp, pixelSize);
        }
        const bool cjk = IsCjk(cp);
        // The glyph about to be placed may start a line. If it is also the one that overflows,
        // breakAt equals the size and the plain break below is taken, with nothing to carry.
        if (cjk && m_Placed.size() > lineBegin) breakAt = m_Placed.size();

        float x = pen + (previous ? atlas.Kerning(*previous, placed.glyph, pixelSize) : 0.0f);
        // Spaces may hang past the edge without wrapping. Requiring a glyph already on the line
        // gives each wrapped line at least one, however narrow the box.
        if (m_Wrap && !placed.space && m_Placed.size() > lineBegin && x + placed.glyph.advance > box.x) {
            if (breakAt > lineBegin && breakAt < m_Placed.size()) {
                // Carry the unfinished word over to the next line.
                FinishLine(lineBegin, breakAt);
                // With 20 px glyphs, no kerning and a 100 px box, "aaa bbb" overflows at the
                // second b, at x 100. breakAt is 4 and the shift 80, so the first b moves to 0 and
                // the second goes to 20.
                const float shift = m_Placed[breakAt].position.x;
                for (std::size_t i = breakAt; i < m_Placed.size(); ++i) m_Placed[i].position.x -= shift;
                lineBegin = breakAt;
                pen -= shift;
                x -= shift;
                if (x + placed.glyph.advance > box.x) {  // the carried word alone is too wide
                    FinishLine(lineBegin, m_Placed.size());
                    lineBegin = m_Placed.size();
                    pen = 0.0f;
                    x = 0.0f;
                }
            } else {  // break right here: before this glyph, or inside a word with no break
                FinishLine(lineBegin, m_Placed.size());
                lineBegin = m_Placed.size();
                pen = 0.0f;
                x = 0.0f;
            }
            breakAt = 0;
        }
        placed.position.x = x;
        pen = x + placed.glyph.advance;
        m_Placed.push_back(placed);
        // Points into m_Placed, which the next push_back may reallocate; it is read for kerning
        // before that and replaced right after.
        previous = &m_Placed.back().glyph;
        if (placed.space || cjk) breakAt = m_Placed.size();
    }
    FinishLine(lineBegin, m_Placed.size());

    const auto lines = static_cast<float>(m_Lines.size());
    // Line spacing applies between baselines only: three lines with a line height of 20, ascent 15
    // and descent 5 make 2 * 20 + 20 = 60.
    const float blockHeight = (lines - 1.0f) * lineHeight + metrics.ascent + metrics.descent;
    float top = 0.0f;
    // A block taller than the box gives a negative top and spills out evenly: 60 in a box of 40
    // starts at -10.
    if (m_AlignV == TextAlignV::Middle) top = (box.y - blockHeight) * 0.5f;
    if (m_AlignV == TextAlignV::Bottom) top = box.y - blockHeight;
    for (std::size_t l = 0; l < m_Lines.size(); ++l) {
        const Line& line = m_Lines[l];
        float left = 0.0f;
        if (m_AlignH == TextAlignH::Center) left = (box.x - line.width) * 0.5f;
        if (m_AlignH == TextAlignH::Right) left = box.x - line.width;
        // Whole pixels for the pen origin: glyphs were rasterised for pixel-aligned placement.
        const float baseline = std::round(top + metrics.ascent + static_cast<float>(l) * lineHeight);
        const float start = std::round(left);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            Placed& p = m_Placed[i];
            // Overwrites the pen position with the quad's corner, so this pass can run only once
            // per layout. That is why a mere alignment change redoes the whole layout.
            p.position = {start + std::round(p.position.x) + static_cast<float>(p.glyph.offset.x),
                          baseline + static_cast<float>(p.glyph.offset.y)};
        }
    }
}

void Text::Populate(const UiDrawContext& context) {
    // The object's local scale is left out, so animating it keeps the cached layout valid.
    const glm::vec2 box = context.localSize * context.canvasScale;
    const int pixelSize = context.atlas.PixelSizeFor(m_FontSize * context.canvasScale);
    if (m_LayoutDirty || m_LayoutAtlas != context.atlas.Serial() || m_LayoutBox != box || m_LayoutPixelSize != pixelSize) {
        Layout(context.atlas, box, pixelSize);
        m_LayoutDirty = false;
        m_LayoutAtlas = context.atlas.Serial();
        m_LayoutBox = box;
        m_LayoutPixelSize = pixelSize;
    }
    m_QuadCount = 0;
    const glm::vec4 color = DrawColor(context.alpha);
    // Comes after the layout, so line count and widest line are up to date even for fully
    // transparent text.
    if (color.a <= 0.0f) return;

    const bool unscaled = context.scale == glm::vec2(1.0f);
    // Glyph positions are whole pixels, so an unscaled text needs a whole-pixel origin to stay
    // aligned. Scaled quads would miss the pixel grid anyway.
    const glm::vec2 origin = unscaled ? glm::round(context.screenRect.min) : context.screenRect.min;
    for (const Placed& p : m_Placed) {
        if (p.glyph.page < 0) continue;
        const Texture& page = context.atlas.Page(p.glyph.page);
        const glm::vec2 pageSize(static_cast<float>(page.Width()), static_cast<float>(page.Height()));
        // Atlas pixels become texture coordinates by dividing by the page size: pixel 64 on a page
        // 256 wide is 0.25.
        const glm::vec2 texel(p.glyph.atlasPosition);
        const glm::vec2 size(p.glyph.size);
        // screenRect already includes the scale, so only the offset from its corner is multiplied.
        const glm::vec2 topLeft = origin + context.scale * p.position;
        context.overlay.AddQuad(topLeft, topLeft + context.scale * size, texel / pageSize, (texel + size) / pageSize, color,
                                &page);
        ++m_QuadCount;
    }
}

float Text::WidestLinePixels() const {
    float widest = 0.0f;
    for (const Line& line : m_Lines) widest = std::max(widest, line.width);
    return widest;
}

}  // namespace engine

#pragma once

#include "engine/render/GlyphAtlas.h"
#include "engine/ui/Graphic.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

/// A UTF-8 string drawn from the shared font atlas: one quad per visible character (spaces and
/// control characters draw nothing; code points no font has draw a placeholder box). Glyphs are
/// rasterised at the size they cover on screen, so text stays sharp under canvas scaling; the
/// object's local scale stretches the quads instead (a scale tween does not grow the atlas).
/// Text overflows its rect rather than being cut. The layout is cached and redone only when the
/// string, a setting, the rect's size or the canvas scale changes.
class Text : public Graphic {
public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string_view text);
    /// Em size in canvas units.
    float FontSize() const { return m_FontSize; }
    void SetFontSize(float size);
    TextAlignH AlignH() const { return m_AlignH; }
    TextAlignV AlignV() const { return m_AlignV; }
    void SetAlignment(TextAlignH horizontal, TextAlignV vertical);
    /// On: lines break at spaces and around CJK characters to fit the rect's width; a word wider
    /// than the rect breaks between characters. '\n' always breaks.
    bool Wrap() const { return m_Wrap; }
    void SetWrap(bool wrap);
    /// Multiplies the font's own line height.
    float LineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing);

    /// As of the last draw: lines laid out and quads drawn.
    int LineCount() const { return static_cast<int>(m_Lines.size()); }
    int QuadCount() const { return m_QuadCount; }
    /// As of the last draw: the widest line's advance in window pixels (0 before the first draw),
    /// to compare with the rect's ScreenRect width when a label must fit its plate.
    float WidestLinePixels() const;

protected:
    void Populate(const UiDrawContext& context) override;

private:
    struct Placed {
        AtlasGlyph glyph;
        /// Pen position within its line, then (after layout) the quad's top-left relative to the
        /// rect's top-left, in pixels.
        glm::vec2 position{0.0f};
        bool space = false;  // a break opportunity that never counts towards a line's width
    };
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;
        float width = 0.0f;
    };

    void Layout(GlyphAtlas& atlas, glm::vec2 box, int pixelSize);
    void FinishLine(std::size_t begin, std::size_t end);

    std::string m_Text;
    std::vector<char32_t> m_Codepoints;
    float m_FontSize = 36.0f;
    TextAlignH m_AlignH = TextAlignH::Left;
    TextAlignV m_AlignV = TextAlignV::Top;
    bool m_Wrap = false;
    float m_LineSpacing = 1.0f;

    // The cached layout and what it was made for.
    std::vector<Placed> m_Placed;
    std::vector<Line> m_Lines;
    bool m_LayoutDirty = true;
    std::uint64_t m_LayoutAtlas = 0;
    glm::vec2 m_LayoutBox{-1.0f};
    int m_LayoutPixelSize = 0;
    int m_QuadCount = 0;
};

}  // namespace engine

#pragma once

#include "engine/render/Texture.h"
#include "engine/render/FontFace.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

/// A font file and the face to use in it (TrueType collections hold several).
struct FontSource {
    std::filesystem::path file;
    int faceIndex = 0;
};

/// One glyph at one pixel size as it sits in the atlas.
struct AtlasGlyph {
    /// Page holding the bitmap; -1 when there is nothing to draw (a space, or a full atlas).
    int page = -1;
    /// Top-left texel of the bitmap in its page, and its size in texels (= pixels on screen at
    /// the size it was rasterised for).
    glm::ivec2 atlasPosition{0};
    glm::ivec2 size{0};
    /// Bitmap top-left relative to the pen on the baseline, pixels, y down.
    glm::ivec2 offset{0};
    /// Pen advance in pixels.
    float advance = 0.0f;
    /// Index into the atlas' font list and the glyph index in that face; -1 for the placeholder.
    int face = -1;
    int glyphIndex = 0;
    /// No font has the code point: this is the hollow box drawn instead.
    bool placeholder = false;
};

/// The glyph cache every Text draws from: Alpha8 pages of coverage, filled lazily with the code
/// points and pixel sizes actually drawn. A code point is taken from the first font in the list
/// that has it; fonts are read from disk the first time they are needed. Pages start small, grow
/// in height up to the page size, then further pages are added; placed glyphs never move, so
/// their texel positions stay valid (UVs are texel positions over the page's current size).
/// Main thread only.
class GlyphAtlas {
public:
    static constexpr int kDefaultPageSize = 1024;
    /// 16 pages of 1024 x 1024 is 16 MB of coverage; past that new glyphs draw nothing.
    static constexpr int kMaxPages = 16;
    static constexpr int kMinPixelSize = 4;
    static constexpr int kMaxPixelSize = 256;
    /// Key of the placeholder box in the glyph map: one past the last Unicode code point.
    static constexpr char32_t kPlaceholderCodepoint = 0x110000;

    /// DejaVu Sans for Latin, then WenQuanYi Micro Hei for CJK and everything else.
    static std::vector<FontSource> DefaultFonts();

    /// `pageSize` is the width of every page and the height it may grow to (at least 64); at most
    /// `maxPages` pages (1 to kMaxPages). With `growPages` false every page is made at its full
    /// height, so a glyph's UVs never change (for meshes that keep them).
    explicit GlyphAtlas(std::vector<FontSource> fonts = DefaultFonts(), int pageSize = kDefaultPageSize, int maxPages = kMaxPages,
                        bool growPages = true);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;
    ~GlyphAtlas();

    /// Sizes a glyph is rasterised at: rounded to whole pixels and clamped to what a page holds.
    int PixelSizeFor(float pixels) const;

    /// The glyph for a code point at a pixel size, rasterised on first use. The reference stays
    /// valid for the atlas' life. Code points no font has give the placeholder box.
    const AtlasGlyph& Glyph(char32_t codepoint, int pixelSize);
    const AtlasGlyph& Placeholder(int pixelSize);
    /// Line metrics of the first font that loads (the glyphs of later fonts sit on its baseline).
    FontLineMetrics LineMetrics(int pixelSize);
    /// Kerning between two neighbours, in pixels; 0 unless both come from the same font.
    float Kerning(const AtlasGlyph& left, const AtlasGlyph& right, int pixelSize);
    /// Index of the first font having the code point, or -1.
    int FontFor(char32_t codepoint);

    int PageCount() const { return static_cast<int>(m_Pages.size()); }
    const Texture& Page(int index) const { return *m_Pages[static_cast<std::size_t>(index)].texture; }
    /// The same page, shared with materials that sample it.
    const std::shared_ptr<Texture>& PageTexture(int index) const { return m_Pages[static_cast<std::size_t>(index)].texture; }
    int PageSize() const { return m_PageSize; }
    std::size_t GlyphCount() const { return m_Glyphs.size(); }
    /// Different for every atlas ever made: text layouts cached against one atlas notice another.
    std::uint64_t Serial() const { return m_Serial; }

private:
    struct PageSlot {
        std::shared_ptr<Texture> texture;
        int shelfY = 0;       // top of the shelf being filled
        int shelfHeight = 0;  // tallest glyph on it so far
        int cursorX = 0;      // next free texel on it
    };
    struct FontSlot {
        FontSource source;
        std::unique_ptr<FontFace> font;
        bool tried = false;
    };

    FontFace* LoadedFont(int index);
    /// Finds room for a bitmap; false when the atlas is full.
    bool Allocate(glm::ivec2 size, int& page, glm::ivec2& position);
    bool FitOnPage(PageSlot& page, glm::ivec2 size, glm::ivec2& position);
    void GrowPage(PageSlot& page, int height);
    static std::uint64_t Key(char32_t codepoint, int pixelSize);

    std::vector<FontSlot> m_Fonts;
    std::vector<PageSlot> m_Pages;
    std::unordered_map<std::uint64_t, AtlasGlyph> m_Glyphs;  // node-based: references stay valid
    std::unordered_set<char32_t> m_ReportedMissing;
    int m_PageSize;
    int m_MaxPages;
    bool m_GrowPages;
    std::uint64_t m_Serial;
    bool m_ReportedFull = false;
};

}  // namespace engine

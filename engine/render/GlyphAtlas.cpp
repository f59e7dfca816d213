/*
 * Turns characters into bitmaps packed on shared single-channel texture pages, and remembers the
 * result per character and pixel size. Glyph is the centre: it looks in the cache, finds the first
 * font that has the character, reserves room through Allocate and rasterizes straight into the
 * page. Characters without a font share one box per size from Placeholder. Glyphs are not evicted
 * here, so once the last allowed page is full, new ones keep their metrics but get no bitmap.
 */
#include "engine/render/GlyphAtlas.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr int kMinPageSize = 64;
// Texels left empty to the right of and below every bitmap, so bilinear sampling at a glyph's
// edge never picks up its neighbour.
constexpr int kPadding = 1;

// Gives each atlas a number of its own, starting at 1, even when atlases are made on several
// threads.
std::atomic<std::uint64_t> g_NextSerial{1};

int RoundToInt(float v) { return static_cast<int>(std::lround(v)); }

/// Spaces of every width, which draw nothing whichever font they come from.
bool IsBlank(char32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

}  // namespace

std::vector<FontSource> GlyphAtlas::DefaultFonts() {
    // The order is the priority: the second font is asked only for characters the first lacks.
    return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0}, {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0}};
}

GlyphAtlas::GlyphAtlas(std::vector<FontSource> fonts, int pageSize, int maxPages, bool growPages)
    : m_PageSize(std::max(pageSize, kMinPageSize)), m_MaxPages(std::clamp(maxPages, 1, kMaxPages)), m_GrowPages(growPages),
      m_Serial(g_NextSerial.fetch_add(1)) {
    m_Fonts.reserve(fonts.size());
    // Only the file names are stored here; LoadedFont opens a font when it is first needed.
    for (FontSource& source : fonts) m_Fonts.push_back({std::move(source), nullptr, false});
}

GlyphAtlas::~GlyphAtlas() = default;

int GlyphAtlas::PixelSizeFor(float pixels) const {
    // Half a page at most, so a single huge glyph can't claim a whole page's height.
    const int largest = std::min(kMaxPixelSize, m_PageSize / 2);
    if (!(pixels > 0.0f)) return kMinPixelSize;  // also catches NaN
    // 17.6 becomes 18. The cap before rounding keeps infinity and huge values within what an int
    // can hold.
    return std::clamp(RoundToInt(std::min(pixels, 1.0e6f)), kMinPixelSize, largest);
}

std::uint64_t GlyphAtlas::Key(char32_t codepoint, int pixelSize) {
    // The low 16 bits hold the size and the character sits above them: U+0041 at 16 pixels is
    // 0x410010.
    return (static_cast<std::uint64_t>(codepoint) << 16) | static_cast<std::uint64_t>(pixelSize & 0xFFFF);
}

FontFace* GlyphAtlas::LoadedFont(int index) {
    FontSlot& slot = m_Fonts[static_cast<std::size_t>(index)];
    if (!slot.tried) {
        // Marked before loading, so a missing or broken file is tried once and not again for every
        // character.
        slot.tried = true;
        slot.font = std::make_unique<FontFace>(slot.source.file, slot.source.faceIndex);
    }
    return slot.font->Valid() ? slot.font.get() : nullptr;
}

int GlyphAtlas::FontFor(char32_t codepoint) {
    // Glyph index 0 is a font's missing-glyph entry, so it counts as not found. Fonts after the
    // first match are not opened by this search.
    for (int i = 0; i < static_cast<int>(m_Fonts.size()); ++i)
        if (const FontFace* font = LoadedFont(i); font && font->GlyphIndex(codepoint) != 0) return i;
    return -1;
}

FontLineMetrics GlyphAtlas::LineMetrics(int pixelSize) {
    // The first usable font sets the line for all text, so a character taken from a fallback font
    // doesn't change the line height.
    for (int i = 0; i < static_cast<int>(m_Fonts.size()); ++i)
        if (const FontFace* font = LoadedFont(i)) return font->LineMetrics(static_cast<float>(pixelSize));
    // No font at all: boxes still need somewhere to sit.
    const auto px = static_cast<float>(pixelSize);
    // At 20 pixels this is 16 and 4, which together make up the pixel size.
    return {0.8f * px, 0.2f * px, 0.0f};
}

float GlyphAtlas::Kerning(const AtlasGlyph& left, const AtlasGlyph& right, int pixelSize) {
    // Kerning pairs exist only within one font. Glyphs without a face, such as the placeholder
    // box, get none.
    if (left.face < 0 || left.face != right.face) return 0.0f;
    const FontFace* font = LoadedFont(left.face);
    return font ? font->Kerning(left.glyphIndex, right.glyphIndex, static_cast<float>(pixelSize)) : 0.0f;
}

void GlyphAtlas::GrowPage(PageSlot& page, int height) {
    Texture& texture = *page.texture;
    std::vector<std::uint8_t> old;
    // The swap takes the old texels out before Resize replaces the storage. Only the height grows,
    // so each row keeps its offset and one plain copy puts every glyph back where it was.
    old.swap(texture.MutablePixels());
    texture.Resize(m_PageSize, height, Texture::Format::Alpha8);
    std::memcpy(texture.MutablePixels().data(), old.data(), std::min(old.size(), texture.MutablePixels().size()));
    texture.MarkChanged();
}

bool GlyphAtlas::FitOnPage(PageSlot& page, glm::ivec2 size, glm::ivec2& position) {
    // Works on copies, so a failed fit leaves the page's shelf as it was.
    int shelfY = page.shelfY, shelfHeight = page.shelfHeight, cursorX = page.cursorX;
    // On a page 1024 wide, a cursor at 1000 and a glyph of 40 reach 1040, so the glyph opens a new
    // shelf. That shelf starts below the tallest glyph of the current one.
    if (cursorX + size.x > m_PageSize) {  // start a new shelf below
        shelfY += shelfHeight;
        shelfHeight = 0;
        cursorX = 0;
    }
    if (shelfY + size.y > m_PageSize) return false;
    int height = page.texture->Height();
    while (shelfY + size.y > height) height = std::min(height * 2, m_PageSize);
    if (height != page.texture->Height()) GrowPage(page, height);
    position = {cursorX, shelfY};
    page.shelfY = shelfY;
    // A taller glyph deepens the shelf for everything placed below it.
    page.shelfHeight = std::max(shelfHeight, size.y);
    page.cursorX = cursorX + size.x;
    return true;
}

bool GlyphAtlas::Allocate(glm::ivec2 size, int& page, glm::ivec2& position) {
    const glm::ivec2 padded = size + kPadding;
    if (padded.x > m_PageSize || padded.y > m_PageSize) return false;
    // Only the newest page is tried; space left on earlier pages stays unused.
    if (!m_Pages.empty() && FitOnPage(m_Pages.back(), padded, position)) {
        page = PageCount() - 1;
        return true;
    }
    if (PageCount() >= m_MaxPages) return false;
    PageSlot slot;
    // A growing page starts at an eighth of its full height but no less than the minimum, so 1024
    // starts at 128. A short run of text then doesn't pay for a full page.
    const int height = m_GrowPages ? std::max(kMinPageSize, m_PageSize / 8) : m_PageSize;
    slot.texture = std::make_shared<Texture>(m_PageSize, height, Texture::Format::Alpha8);
    slot.texture->m_Filtered = true;
    slot.texture->m_Repeat = false;
    m_Pages.push_back(std::move(slot));
    page = PageCount() - 1;
    return FitOnPage(m_Pages.back(), padded, position);
}

const AtlasGlyph& GlyphAtlas::Placeholder(int pixelSize) {
    const std::uint64_t key = Key(kPlaceholderCodepoint, pixelSize);
    if (const auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;

    // A hollow box about the size of a capital letter, so a missing glyph is seen, not skipped.
    const auto px = static_cast<float>(pixelSize);
    AtlasGlyph glyph;
    glyph.placeholder = true;
    glyph.size = {std::max(3, RoundToInt(px * 0.5f)), std::max(4, RoundToInt(px * 0.7f))};
    glyph.offset = {std::max(1, RoundToInt(px * 0.06f)), -glyph.size.y};
    // At 16 pixels the box is 8 by 11 with an offset of 1, so the advance is 8 + 2 = 10, with
    // equal space on both sides.
    glyph.advance = static_cast<float>(glyph.size.x + 2 * glyph.offset.x);
    if (Allocate(glyph.size, glyph.page, glyph.atlasPosition)) {
        Texture& texture = *m_Pages[static_cast<std::size_t>(glyph.page)].texture;
        const int thickness = std::max(1, RoundToInt(px / 16.0f));
        for (int y = 0; y < glyph.size.y; ++y)
            for (int x = 0; x < glyph.size.x; ++x) {
                const bool edge =
                    x < thickness || y < thickness || x >= glyph.size.x - thickness || y >= glyph.size.y - thickness;
                const auto index = static_cast<std::size_t>(glyph.atlasPosition.y + y) * static_cast<std::size_t>(m_PageSize) +
                                   static_cast<std::size_t>(glyph.atlasPosition.x + x);
                texture.MutablePixels()[index] = edge ? 255 : 0;
            }
        texture.MarkChanged();
    } else {
        // Page -1 marks a glyph without a bitmap. It is cached like any other, so its size and
        // advance still space the text.
        glyph.page = -1;
    }
    return m_Glyphs.emplace(key, glyph).first->second;
}

const AtlasGlyph& GlyphAtlas::Glyph(char32_t codepoint, int pixelSize) {
    const std::uint64_t key = Key(codepoint, pixelSize);
    if (const auto it = m_Glyphs.find(key); it != m_Glyphs.end()) return it->second;

    AtlasGlyph glyph;
    // Values from the placeholder's code upwards never reach the fonts, so its cache key can't be
    // taken by a real glyph.
    const int face = codepoint < kPlaceholderCodepoint ? FontFor(codepoint) : -1;
    if (face < 0 && IsBlank(codepoint)) {
        // Without a font that has it, a space is still a space, never a box.
        glyph.advance = static_cast<float>(pixelSize) * (codepoint == 0x3000 ? 1.0f : 0.3f);
        return m_Glyphs.emplace(key, glyph).first->second;
    }
    if (face < 0) {
        // The insert succeeds only the first time, so each missing character is logged once,
        // whatever sizes it is asked for in.
        if (m_ReportedMissing.insert(codepoint).second)
            Log::Warning("GlyphAtlas: no font has U+{:04X}; drawing a box", static_cast<std::uint32_t>(codepoint));
        // The copy points at the same texels, so any number of missing characters use the space of
        // one box per size.
        glyph = Placeholder(pixelSize);
        return m_Glyphs.emplace(key, glyph).first->second;
    }

    // FontFor returned this index only because the font loaded, so the pointer can't be null.
    const FontFace& font = *LoadedFont(face);
    const auto px = static_cast<float>(pixelSize);
    glyph.face = face;
    glyph.glyphIndex = font.GlyphIndex(codepoint);
    glyph.advance = font.Advance(glyph.glyphIndex, px);
    const FontFace::Box box = font.BitmapBox(glyph.glyphIndex, px);
    glyph.offset = {box.x0, box.y0};
    // A glyph with an empty box, such as a space, keeps its advance and takes no room on a page.
    if (box.Width() > 0 && box.Height() > 0) {
        glyph.size = {box.Width(), box.Height()};
        if (Allocate(glyph.size, glyph.page, glyph.atlasPosition)) {
            Texture& texture = *m_Pages[static_cast<std::size_t>(glyph.page)].texture;
            // Worked out after Allocate, which may have grown the page and replaced its pixel
            // storage. The page width passed below is the row stride, so the bitmap lands among
            // its neighbours without a copy.
            const auto start = static_cast<std::size_t>(glyph.atlasPosition.y) * static_cast<std::size_t>(m_PageSize) +
                               static_cast<std::size_t>(glyph.atlasPosition.x);
            font.Rasterize(glyph.glyphIndex, px, texture.MutablePixels().data() + start, glyph.size.x, glyph.size.y, m_PageSize);
            texture.MarkChanged();
        } else {
            glyph.page = -1;
            if (!m_ReportedFull) {
                m_ReportedFull = true;
                Log::Error("GlyphAtlas: {} pages are full; new glyphs are not drawn", m_MaxPages);
            }
        }
    }
    // Failures are cached too, so a glyph that found no room is not tried again on each lookup.
    return m_Glyphs.emplace(key, glyph).first->second;
}

}  // namespace engine

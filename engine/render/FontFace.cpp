/*
 * Loads a font file whole and answers glyph queries in pixels through stb_truetype. The
 * constructor sets m_Info only as its last step, so a null m_Info marks each kind of failure, and
 * the public queries test it and return zeros or do nothing. stb_truetype works in font units;
 * Scale turns these into pixels for the requested em size.
 */
#include "engine/render/FontFace.h"

#include "engine/core/Log.h"

#include <stb_truetype.h>

#include <fstream>
#include <system_error>

namespace engine {
namespace {

// Bigger than any font we ship (the CJK collection is about 5 MB); a file beyond it is not read.
constexpr std::uintmax_t kMaxFontFileBytes = 64u * 1024u * 1024u;
// The smallest file whose header stb_truetype can look at without reading past the end.
constexpr std::uintmax_t kMinFontFileBytes = 12;

}  // namespace

FontFace::FontFace(const std::filesystem::path& file, int faceIndex) : m_File(file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The error is tested first because file_size returns the largest possible value when it
    // fails.
    if (error || size < kMinFontFileBytes || size > kMaxFontFileBytes) {
        Log::Warning("FontFace '{}': cannot read the file ({})", file.string(), error ? error.message() : "bad size");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    m_Data.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(m_Data.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        Log::Warning("FontFace '{}': read {} of {} bytes", file.string(), in.gcount(), size);
        m_Data.clear();
        return;
    }
    const int faces = stbtt_GetNumberOfFonts(m_Data.data());
    // A plain font file counts as one face, so only index 0 passes; an index out of range becomes
    // -1 and is reported below.
    const int offset = faceIndex >= 0 && faceIndex < faces ? stbtt_GetFontOffsetForIndex(m_Data.data(), faceIndex) : -1;
    if (offset < 0) {
        Log::Warning("FontFace '{}': no face {} (the file holds {})", file.string(), faceIndex, faces < 0 ? 0 : faces);
        return;
    }
    auto info = std::make_unique<stbtt_fontinfo>();
    if (!stbtt_InitFont(info.get(), m_Data.data(), offset)) {
        Log::Warning("FontFace '{}': face {} is not a font stb_truetype can read", file.string(), faceIndex);
        return;
    }
    m_Info = std::move(info);
}

FontFace::~FontFace() = default;

// Has no null check of its own, so callers test m_Info first. With 2048 units to the em, 48 pixels
// give 48 / 2048, and an advance of 1024 units becomes 24 pixels.
float FontFace::Scale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(m_Info.get(), pixelSize); }

int FontFace::GlyphIndex(char32_t codepoint) const {
    return m_Info ? stbtt_FindGlyphIndex(m_Info.get(), static_cast<int>(codepoint)) : 0;
}

FontLineMetrics FontFace::LineMetrics(float pixelSize) const {
    if (!m_Info) return {};
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(m_Info.get(), &ascent, &descent, &gap);
    const float scale = Scale(pixelSize);
    // stb_truetype gives the descent as negative below the baseline; it is negated to match
    // FontLineMetrics, so -512 units at that scale become 12.
    return {static_cast<float>(ascent) * scale, static_cast<float>(-descent) * scale, static_cast<float>(gap) * scale};
}

float FontFace::Advance(int glyph, float pixelSize) const {
    if (!m_Info) return 0.0f;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(m_Info.get(), glyph, &advance, &bearing);
    return static_cast<float>(advance) * Scale(pixelSize);
}

float FontFace::Kerning(int left, int right, float pixelSize) const {
    if (!m_Info) return 0.0f;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(m_Info.get(), left, right)) * Scale(pixelSize);
}

FontFace::Box FontFace::BitmapBox(int glyph, float pixelSize) const {
    Box box;
    if (!m_Info) return box;
    const float scale = Scale(pixelSize);
    stbtt_GetGlyphBitmapBox(m_Info.get(), glyph, scale, scale, &box.x0, &box.y0, &box.x1, &box.y1);
    return box;
}

// Needs the same pixelSize as the BitmapBox call that gave width and height, or the glyph is cut
// off or leaves room unused. A glyph without an outline, such as a space, has an empty box and
// returns here without touching `out`.
void FontFace::Rasterize(int glyph, float pixelSize, std::uint8_t* out, int width, int height, int stride) const {
    if (!m_Info || width <= 0 || height <= 0) return;
    const float scale = Scale(pixelSize);
    stbtt_MakeGlyphBitmap(m_Info.get(), out, width, height, stride, scale, scale, glyph);
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

struct stbtt_fontinfo;

namespace engine {

/// Vertical metrics at one pixel size, in pixels: ascent above the baseline, descent below it
/// (positive), gap added between lines.
struct FontLineMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineGap = 0.0f;
    float LineHeight() const { return ascent + descent + lineGap; }
};

/// One face of a TrueType file (a .ttf, or one font of a .ttc collection), read whole into
/// memory and parsed by stb_truetype. Sizes are the em size in pixels.
class FontFace {
public:
    /// Reads and parses the file; on failure the font is not Valid() and the reason is logged.
    FontFace(const std::filesystem::path& file, int faceIndex);
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();

    bool Valid() const { return m_Info != nullptr; }
    const std::filesystem::path& File() const { return m_File; }

    /// 0 when the face has no glyph for the code point (or the font is not valid).
    int GlyphIndex(char32_t codepoint) const;
    FontLineMetrics LineMetrics(float pixelSize) const;
    /// Horizontal advance of a glyph, in pixels.
    float Advance(int glyph, float pixelSize) const;
    /// Kerning adjustment between two glyphs of this face, in pixels (usually <= 0).
    float Kerning(int left, int right, float pixelSize) const;

    /// The glyph's bitmap box relative to the pen on the baseline, y down, in whole pixels:
    /// x0, y0 is the top-left corner, x1, y1 one past the bottom-right.
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int Width() const { return x1 - x0; }
        int Height() const { return y1 - y0; }
    };
    Box BitmapBox(int glyph, float pixelSize) const;
    /// Rasterises coverage into `out` (Box size, rows `stride` bytes apart).
    void Rasterize(int glyph, float pixelSize, std::uint8_t* out, int width, int height, int stride) const;

private:
    float Scale(float pixelSize) const;

    std::filesystem::path m_File;
    std::vector<unsigned char> m_Data;  // stb_truetype reads glyphs straight from these bytes
    std::unique_ptr<stbtt_fontinfo> m_Info;
};

}  // namespace engine

#pragma once

#include "engine/render/GlyphAtlas.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

/// Text at one pixel size on one texture, for strings drawn as meshes (signs, scoreboards) and
/// the statistics overlay: the font stack of the UI (Latin, then CJK and the rest), glyphs
/// rasterised on first use into a single page made at its full size, so the UVs of a mesh laid
/// out earlier stay right. Code points no font has draw as a hollow box; once the page is full,
/// new glyphs draw nothing (logged once). Main thread only.
class FontAtlas {
public:
    /// One positioned glyph of a laid-out string, in atlas pixels, y down from the first baseline.
    struct Quad {
        glm::vec2 min;
        glm::vec2 max;
        glm::vec2 uvMin;
        glm::vec2 uvMax;
    };
    enum class Align { Left, Center, Right };

    /// Pixels of the page's side: about 400 glyphs at 48 px.
    static constexpr int kPageSize = 1024;

    /// Null when none of `fonts` can be read (logged).
    static std::unique_ptr<FontAtlas> Load(std::vector<FontSource> fonts, float pixelHeight);
    /// The UI's fonts at 48 px, loaded on first use; empty (draws nothing) if none is installed.
    static FontAtlas& Default();

    bool Valid() const { return m_Valid; }
    const std::shared_ptr<Texture>& GetTexture() const { return m_Texture; }
    float PixelHeight() const { return static_cast<float>(m_PixelSize); }
    float Ascent() const { return m_Ascent; }
    /// Negative: below the baseline.
    float Descent() const { return m_Descent; }
    float LineHeight() const { return m_LineHeight; }

    /// Lays out UTF-8 text with '\n' line breaks; lines aligned about x = 0 (Center), start at
    /// x = 0 (Left) or end there (Right). Returns the size of the block in atlas pixels.
    /// Rasterises the glyphs it has not drawn before.
    glm::vec2 Layout(std::string_view utf8, Align align, float lineSpacing, std::vector<Quad>& out);

private:
    FontAtlas(std::vector<FontSource> fonts, int pixelSize);

    GlyphAtlas m_Glyphs;
    int m_PixelSize;
    bool m_Valid = false;
    std::shared_ptr<Texture> m_Texture;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    float m_LineHeight = 0.0f;
    std::vector<char32_t> m_CodePoints;
};

}  // namespace engine

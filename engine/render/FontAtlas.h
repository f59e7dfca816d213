#pragma once

#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {

/// Glyphs of one TrueType font baked by stb_truetype into an Alpha8 texture (coverage). Holds
/// printable ASCII and Latin-1; code points outside draw as '?'.
class FontAtlas {
public:
    /// A glyph's quad relative to the pen on the baseline, in atlas pixels, y down; uv with
    /// v = 0 at the top of the atlas.
    struct Glyph {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 uvMin{0.0f};
        glm::vec2 uvMax{0.0f};
        float advance = 0.0f;
    };
    /// One positioned glyph of a laid-out string, in atlas pixels, y down from the first baseline.
    struct Quad {
        glm::vec2 min;
        glm::vec2 max;
        glm::vec2 uvMin;
        glm::vec2 uvMax;
    };
    enum class Align { Left, Center, Right };

    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// Null when the file cannot be read or is not a font (logged).
    static std::unique_ptr<FontAtlas> Load(const std::filesystem::path& file, float pixelHeight);
    /// DejaVu Sans at 48 px, loaded on first use; empty (draws nothing) if the font is missing.
    static FontAtlas& Default();

    bool Valid() const { return !m_Glyphs.empty(); }
    const std::shared_ptr<Texture>& GetTexture() const { return m_Texture; }
    float PixelHeight() const { return m_PixelHeight; }
    float Ascent() const { return m_Ascent; }
    /// Negative: below the baseline.
    float Descent() const { return m_Descent; }
    float LineHeight() const { return m_LineHeight; }
    const Glyph* Find(char32_t codePoint) const;

    /// Lays out UTF-8 text with '\n' line breaks; lines aligned about x = 0 (Center), start at
    /// x = 0 (Left) or end there (Right). Returns the size of the block in atlas pixels.
    glm::vec2 Layout(std::string_view utf8, Align align, float lineSpacing, std::vector<Quad>& out) const;

private:
    FontAtlas() = default;

    std::vector<Glyph> m_Glyphs;       // index = code point - kFirst
    std::shared_ptr<Texture> m_Texture;
    float m_PixelHeight = 0.0f;
    float m_Ascent = 0.0f;
    float m_Descent = 0.0f;
    float m_LineHeight = 0.0f;
};

}  // namespace engine

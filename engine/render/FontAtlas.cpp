#include "engine/render/FontAtlas.h"

#include "engine/core/Log.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

constexpr char32_t kFirst = 32;
constexpr char32_t kLast = 255;
constexpr int kAtlasSize = 512;

/// Decodes one code point; malformed bytes come out as U+FFFD, one byte at a time.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::filesystem::path& file, float pixelHeight) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (bytes.empty() || stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)) == 0) {
        Log::Error("Font '{}' cannot be read", file.string());
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->m_PixelHeight = pixelHeight;
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    atlas->m_Ascent = static_cast<float>(ascent) * scale;
    atlas->m_Descent = static_cast<float>(descent) * scale;
    atlas->m_LineHeight = static_cast<float>(ascent - descent + gap) * scale;

    auto texture = std::make_shared<Texture>(kAtlasSize, kAtlasSize, Texture::Format::Alpha8);
    const int count = static_cast<int>(kLast - kFirst + 1);
    std::vector<stbtt_packedchar> packed(static_cast<std::size_t>(count));
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, texture->MutablePixels().data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        Log::Error("Font '{}': cannot start packing", file.string());
        return nullptr;
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    const int ok = stbtt_PackFontRange(&pack, bytes.data(), 0, pixelHeight, static_cast<int>(kFirst), count, packed.data());
    stbtt_PackEnd(&pack);
    if (!ok) Log::Warning("Font '{}': not every glyph fit the {} px atlas", file.string(), kAtlasSize);
    texture->MarkChanged();
    atlas->m_Texture = std::move(texture);

    atlas->m_Glyphs.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        float x = 0.0f;
        float y = 0.0f;
        stbtt_aligned_quad q;
        stbtt_GetPackedQuad(packed.data(), kAtlasSize, kAtlasSize, i, &x, &y, &q, 0);
        Glyph& g = atlas->m_Glyphs[static_cast<std::size_t>(i)];
        g.min = {q.x0, q.y0};
        g.max = {q.x1, q.y1};
        g.uvMin = {q.s0, q.t0};
        g.uvMax = {q.s1, q.t1};
        g.advance = packed[static_cast<std::size_t>(i)].xadvance;
    }
    return atlas;
}

FontAtlas& FontAtlas::Default() {
    // Lives until exit; its texture may be referenced by materials held in statics.
    static FontAtlas* atlas = [] {
        std::unique_ptr<FontAtlas> loaded = Load(kDefaultFont, 48.0f);
        return loaded ? loaded.release() : new FontAtlas();
    }();
    return *atlas;
}

const FontAtlas::Glyph* FontAtlas::Find(char32_t codePoint) const {
    if (m_Glyphs.empty()) return nullptr;
    if (codePoint < kFirst || codePoint > kLast) codePoint = U'?';
    return &m_Glyphs[static_cast<std::size_t>(codePoint - kFirst)];
}

glm::vec2 FontAtlas::Layout(std::string_view utf8, Align align, float lineSpacing, std::vector<Quad>& out) const {
    if (!Valid()) return glm::vec2(0.0f);
    const float lineStep = m_LineHeight * lineSpacing;
    float width = 0.0f;
    int lines = 1;
    float y = 0.0f;
    std::size_t i = 0;
    while (i <= utf8.size()) {
        // One line at a time, so it can be shifted for its alignment.
        const std::size_t lineStart = out.size();
        float x = 0.0f;
        while (i < utf8.size() && utf8[i] != '\n') {
            const char32_t cp = NextCodePoint(utf8, i);
            const Glyph* g = Find(cp);
            if (!g) continue;
            if (g->max.x > g->min.x) out.push_back({{x + g->min.x, y + g->min.y}, {x + g->max.x, y + g->max.y}, g->uvMin, g->uvMax});
            x += g->advance;
        }
        const float shift = align == Align::Left ? 0.0f : align == Align::Center ? -x * 0.5f : -x;
        for (std::size_t q = lineStart; q < out.size(); ++q) {
            out[q].min.x += shift;
            out[q].max.x += shift;
        }
        width = std::max(width, x);
        if (i >= utf8.size()) break;
        ++i;  // the '\n'
        ++lines;
        y += lineStep;
    }
    return {width, m_Ascent - m_Descent + lineStep * static_cast<float>(lines - 1)};
}

}  // namespace engine

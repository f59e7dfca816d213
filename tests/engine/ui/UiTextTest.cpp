/*
 * Drives a Text component through whole UI frames and judges the result by the quads in the
 * overlay and the atlas texels they sample. The fixture puts one label on a canvas; a test changes
 * its text or layout, calls Step so that the overlay catches up, then reads Quads. BoundsOf and
 * TexelRect turn those quads into window pixels and atlas texels, while Advance and Visible work
 * out the expected widths and counts from the string. Two derived fixtures change the UiSystem
 * options, one for tiny atlas pages and one for no usable font.
 */
#include "engine/ui/Text.h"
#include "engine/core/Utf8.h"
#include "tests/engine/ui/UiTest.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace engine;
using ui_test::Quad;
using ui_test::UiTest;

namespace {

/// Text on a 1920 x 1080 window (canvas scale 1, so sizes are pixels): an 800 x 200 rect at the
/// centre, x [560, 1360), y [440, 640), 32-unit type.
class UiTextTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_Canvas = MakeCanvas();
        m_Label = Create("label", m_Canvas);
        m_Rect = m_Label->AddComponent<RectTransform>();
        m_Rect->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
        m_Text = m_Label->AddComponent<Text>();
        m_Text->SetFontSize(32);
        // Three different colour channels, so a swapped or dropped channel shows up when a quad's
        // colour is compared.
        m_Text->SetColor({0.9f, 0.8f, 0.1f, 1.0f});
    }

    /// Sum of the pen advances of a string at 32 px (no kerning).
    float Advance(std::string_view utf8) {
        // The 32 below has to match the SetFontSize call in SetUp, or the wrap widths built from
        // this sum no longer fit the text.
        std::vector<char32_t> cps;
        DecodeUtf8(utf8, cps);
        float sum = 0.0f;
        for (char32_t cp : cps) sum += Ui().Fonts().Glyph(cp, 32).advance;
        return sum;
    }

    // Counts code points, not bytes, above U+0020. Spaces, tabs and newlines fall out, so "Night
    // Checkpoint" has 16 code points and counts 15.
    static int Visible(std::string_view utf8) {
        std::vector<char32_t> cps;
        DecodeUtf8(utf8, cps);
        return static_cast<int>(std::count_if(cps.begin(), cps.end(), [](char32_t c) { return c > U' '; }));
    }

    Object* m_Canvas = nullptr;
    Object* m_Label = nullptr;
    RectTransform* m_Rect = nullptr;
    Text* m_Text = nullptr;
};

struct Bounds {
    // The box starts inside out so that the first quad sets both corners. With no quads it stays
    // that way and its midpoint is 0, which fails the alignment checks instead of passing them by
    // accident.
    glm::vec2 min{1e9f};
    glm::vec2 max{-1e9f};
};

// Window y grows downwards, so the top left corner holds the minimum and the bottom right the
// maximum.
Bounds BoundsOf(const std::vector<Quad>& quads) {
    Bounds b;
    for (const Quad& q : quads) {
        b.min = glm::min(b.min, q.topLeft);
        b.max = glm::max(b.max, q.bottomRight);
    }
    return b;
}

/// The texel rect a quad samples, in its page.
glm::ivec4 TexelRect(const Quad& q) {
    // Returns x, y, width and height, so z and w are sizes and not a second corner. Rounding
    // removes the float error of the UV division: on a page 128 wide, u from 0.25 to 0.375 gives
    // texels 32 to 48, a width of 16. The quad must have a texture.
    const glm::vec2 size(static_cast<float>(q.texture->Width()), static_cast<float>(q.texture->Height()));
    const glm::ivec2 a(glm::round(q.uvTopLeft * size)), b(glm::round(q.uvBottomRight * size));
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

}  // namespace

TEST_F(UiTextTest, EveryVisibleCharacterIsOneQuadWithRealCoverage) {
    struct Case {
        const char* text;
        int latinFromFirstFont;  // how many of the visible characters DejaVu has
    };
    // In the mixed case "Évacués," gives 8 and "13:30" gives 5, hence 13 from the first font; the
    // two ideographs are drawn as well, so 15 quads are expected.
    const Case kCases[] = {
        {"Night Checkpoint", 15},
        {"夜间检查点", 0},
        {"Évacués, 夜间 13:30", 13},
        {"line one\nline two\ttab", 17},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        m_Text->SetText(c.text);
        Step();
        const auto quads = Quads();
        // Stops the test on a wrong count, since the checks per quad would say little about the
        // wrong set of quads.
        ASSERT_EQ(static_cast<int>(quads.size()), Visible(c.text));
        EXPECT_EQ(m_Text->QuadCount(), Visible(c.text));
        for (const Quad& q : quads) {
            ASSERT_NE(q.texture, nullptr);
            EXPECT_EQ(q.texture->GetFormat(), Texture::Format::Alpha8);
            EXPECT_GT(ui_test::CoverageUnder(q), 0) << "the atlas holds the glyph's coverage";
            const glm::ivec4 texels = TexelRect(q);
            // Holds because the canvas scale is 1 here: the glyph is rasterised at the size it is
            // drawn, so nothing is resampled.
            EXPECT_NEAR(q.bottomRight.x - q.topLeft.x, static_cast<float>(texels.z), 1e-3f) << "one texel per pixel";
            EXPECT_NEAR(q.bottomRight.y - q.topLeft.y, static_cast<float>(texels.w), 1e-3f);
            EXPECT_EQ(q.color, glm::vec4(0.9f, 0.8f, 0.1f, 1.0f));
        }
        std::vector<char32_t> cps;
        DecodeUtf8(c.text, cps);
        // FontFor gives the index of the font that supplies a code point, 0 being the first in the
        // list and -1 meaning that no font has it.
        const int fromFirst = static_cast<int>(std::count_if(cps.begin(), cps.end(), [&](char32_t cp) {
            return cp > U' ' && Ui().Fonts().FontFor(cp) == 0;
        }));
        EXPECT_EQ(fromFirst, c.latinFromFirstFont) << "CJK comes from the second font";
    }
}

TEST_F(UiTextTest, ACodePointNoFontHasDrawsAPlaceholderBox) {
    // The \U escape takes exactly eight hex digits, so the final B is a letter of its own and the
    // string is A, U+10FFFD, B.
    m_Text->SetText("A\U0010FFFDB");
    Step();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(Ui().Fonts().FontFor(0x10FFFD), -1);
    const AtlasGlyph& box = Ui().Fonts().Placeholder(32);
    // The page index must be valid before the box's position and size mean anything.
    ASSERT_GE(box.page, 0);
    const glm::ivec4 texels = TexelRect(quads[1]);
    // The middle quad has to sample the shared placeholder itself, not merely something that looks
    // like a box.
    EXPECT_EQ(glm::ivec2(texels.x, texels.y), box.atlasPosition);
    EXPECT_EQ(glm::ivec2(texels.z, texels.w), box.size);
    // A hollow box: solid border, empty inside.
    const Texture& page = *quads[1].texture;
    // Alpha8 pixels are one byte each, stored row by row, hence y * width + x.
    const auto texel = [&](int x, int y) { return page.Pixels()[static_cast<std::size_t>(y * page.Width() + x)]; };
    EXPECT_EQ(texel(texels.x, texels.y), 255);
    // The last texel inside the box is at x + width - 1; without the -1 this would read beyond its
    // border.
    EXPECT_EQ(texel(texels.x + texels.z - 1, texels.y + texels.w - 1), 255);
    EXPECT_EQ(texel(texels.x + texels.z / 2, texels.y + texels.w / 2), 0);
    EXPECT_TRUE(m_Log.Contains("U+10FFFD"));
    // The neighbours are real glyphs, not boxes.
    EXPECT_NE(TexelRect(quads[0]), texels);
    EXPECT_NE(TexelRect(quads[2]), texels);
}

TEST_F(UiTextTest, BrokenUtf8DrawsTheReplacementCharacter) {
    // The literal is split because a hex escape swallows every hex digit after it: "\xFFA" would
    // be one escape. The cut-off pair E5 A4 counts as one error, not two, which makes three quads
    // in all.
    m_Text->SetText("\xFF" "A\xE5\xA4");  // a stray byte, then A, then a cut-off three-byte sequence
    Step();
    const auto quads = Quads();
    ASSERT_EQ(quads.size(), 3u);
    const AtlasGlyph& replacement = Ui().Fonts().Glyph(kReplacementCharacter, 32);
    EXPECT_FALSE(replacement.placeholder) << "the fonts have U+FFFD";
    EXPECT_EQ(glm::ivec2(TexelRect(quads[0]).x, TexelRect(quads[0]).y), replacement.atlasPosition);
    // Both kinds of error, a stray byte and a truncated sequence, end up at the same atlas entry.
    EXPECT_EQ(TexelRect(quads[2]), TexelRect(quads[0]));
}

TEST_F(UiTextTest, TextAlignsInsideItsRect) {
    // Flat capitals with no descenders, so the ink edges stay at fixed distances from the line's
    // ascent and baseline.
    m_Text->SetText("HIH");
    const TextAlignH kH[] = {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right};
    const TextAlignV kV[] = {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom};
    for (TextAlignH h : kH)
        for (TextAlignV v : kV) {
            SCOPED_TRACE(testing::Message() << "h " << static_cast<int>(h) << " v " << static_cast<int>(v));
            m_Text->SetAlignment(h, v);
            Step();
            const Bounds b = BoundsOf(Quads());
            // Letters sit a side bearing in from the edges; capitals below the ascent and on the
            // baseline, a descent above the bottom (about 6 and 7.5 px at 32 px).
            if (h == TextAlignH::Left) {
                // The rect begins at x = 560, and up to 5 pixels are allowed for the side bearing
                // of the H.
                EXPECT_TRUE(b.min.x >= 560 && b.min.x <= 565) << b.min.x;
            }
            if (h == TextAlignH::Right) {
                EXPECT_TRUE(b.max.x <= 1360 && b.max.x >= 1355) << b.max.x;
            }
            if (h == TextAlignH::Center) {
                EXPECT_NEAR((b.min.x + b.max.x) * 0.5f, 960.0f, 2.0f);
            }
            if (v == TextAlignV::Top) {
                // The rect begins at y = 440; capitals about 6 pixels below it land near 446.
                EXPECT_TRUE(b.min.y >= 443 && b.min.y <= 450) << b.min.y;
            }
            if (v == TextAlignV::Bottom) {
                // The rect ends at y = 640; a baseline about 7.5 pixels above it is near 632.5.
                EXPECT_TRUE(b.max.y <= 636 && b.max.y >= 629) << b.max.y;
            }
            if (v == TextAlignV::Middle) {
                // The line is centred, not its ink. With gaps of about 6 above and 7.5 below, the
                // ink centre is some 0.75 pixels above 540, well within the tolerance.
                EXPECT_NEAR((b.min.y + b.max.y) * 0.5f, 540.0f, 3.0f);
            }
        }
}

TEST_F(UiTextTest, WrappingBreaksAtSpacesAroundCjkAndInsideLongWords) {
    struct Case {
        const char* text;
        bool wrap;
        float width;
        int lines;
        int onFirstLine;  // visible characters; -1: whatever fits
    };
    // Fits "Night" and "Checkpoint" alone but not together; fits "Gate " and four ideographs.
    const float kOneWord = std::max(Advance("Night"), Advance("Checkpoint")) + 4.0f;
    // An ideograph advances 32 pixels at this size, so the 2 spare pixels cannot admit a fifth
    // one.
    const float kGateAndFour = Advance("Gate ") + 4 * 32.0f + 2.0f;
    const Case kCases[] = {
        {"Night Checkpoint", true, kOneWord, 2, 5},
        {"Night Checkpoint", false, kOneWord, 1, 15},
        {"夜间检查点夜间检查点", true, 200, 2, 6},  // 32-pixel ideographs: six to a line
        {"Gate 夜间检查点", true, kGateAndFour, 2, 8},
        {"夜间检查Gate", true, 4 * 32.0f + Advance("Ga") + 1.0f, 2, 4},  // a word after ideographs moves whole
        {"Checkpointcheckpointcheckpoint", true, 200, 3, -1},
        {"one\ntwo", false, 800, 2, 3},
        {"", true, 800, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const float width = c.width;
        // The rect stays centred on x = 960 and only its width changes, so 200 spans 860 to 1060.
        m_Rect->SetSizeDelta({width, 200});
        m_Text->SetWrap(c.wrap);
        m_Text->SetText(c.text);
        Step();
        EXPECT_EQ(m_Text->LineCount(), c.lines);
        const auto quads = Quads();
        ASSERT_EQ(static_cast<int>(quads.size()), Visible(c.text));
        // Unwrapped text may run past the rect, and an empty string has no bounds to compare.
        if (c.wrap && !quads.empty()) {
            const Bounds b = BoundsOf(quads);
            EXPECT_GE(b.min.x, 960.0f - width / 2);
            EXPECT_LE(b.max.x, 960.0f + width / 2) << "every line fits the rect";
        }
        // Lines go down the rect: count the distinct rows the quads' baselines sit on.
        std::vector<float> rows;
        for (const Quad& q : quads)
            if (std::none_of(rows.begin(), rows.end(), [&](float r) { return std::abs(r - q.bottomRight.y) < 12.0f; }))
                rows.push_back(q.bottomRight.y);
        EXPECT_EQ(static_cast<int>(rows.size()), c.lines);
        // The empty case expects 0 on its first line but has no row at all, so rows[0] must not be
        // read for it.
        if (c.onFirstLine >= 0 && !rows.empty()) {
            const auto first = std::count_if(quads.begin(), quads.end(),
                                             [&](const Quad& q) { return std::abs(q.bottomRight.y - rows[0]) < 12.0f; });
            EXPECT_EQ(static_cast<int>(first), c.onFirstLine);
        }
    }
}

TEST_F(UiTextTest, LineSpacingMultipliesTheLineHeight) {
    m_Text->SetText("H\nH");
    float gaps[2];
    const float kSpacings[] = {1.0f, 2.0f};
    for (int i = 0; i < 2; ++i) {
        m_Text->SetLineSpacing(kSpacings[i]);
        Step();
        const auto quads = Quads();
        ASSERT_EQ(quads.size(), 2u);
        // Both lines hold the same letter, so its offset within the line cancels out and the
        // difference is the pure line step.
        gaps[i] = quads[1].topLeft.y - quads[0].topLeft.y;
    }
    const FontLineMetrics metrics = Ui().Fonts().LineMetrics(32);
    EXPECT_NEAR(gaps[0], metrics.LineHeight(), 1.0f);
    EXPECT_NEAR(gaps[1], 2.0f * metrics.LineHeight(), 1.0f);
}

TEST_F(UiTextTest, GlyphsAreRasterisedAtTheirSizeOnScreen) {
    m_Text->SetText("H");
    Step();
    const float height1080 = Quads()[0].bottomRight.y - Quads()[0].topLeft.y;
    // A window of 1280 x 720 is two thirds of 1920 x 1080 on both axes, so the canvas scale
    // becomes 2/3.
    SetScreen({1280, 720});
    Step();
    const float height720 = Quads()[0].bottomRight.y - Quads()[0].topLeft.y;
    EXPECT_NEAR(height720, height1080 * 2.0f / 3.0f, 1.0f) << "32 units at scale 2/3: a 21-pixel glyph";
    EXPECT_EQ(TexelRect(Quads()[0]).w, static_cast<int>(height720)) << "drawn one texel per pixel";

    // Counted after the smaller window has been drawn, so its glyph is already in the atlas and
    // any increase would come from the local scale.
    const std::size_t glyphs = Ui().Fonts().GlyphCount();
    m_Rect->SetLocalScale({2, 2});
    Step();
    EXPECT_NEAR(Quads()[0].bottomRight.y - Quads()[0].topLeft.y, 2.0f * height720, 1e-3f);
    EXPECT_EQ(Ui().Fonts().GlyphCount(), glyphs) << "a local scale stretches quads, the atlas stays";
}

namespace {

/// Pages of 128 x 128 texels, so a few dozen glyphs fill several.
class SmallAtlasTest : public UiTextTest {
protected:
    // Starts from the defaults and changes the page size alone, so the usual fonts still load.
    UiSystem::Options UiOptions() const override {
        UiSystem::Options options;
        options.atlasPageSize = 128;
        return options;
    }
};

}  // namespace

TEST_F(SmallAtlasTest, TheAtlasGrowsOnlyWhenNewCodePointsAppear) {
    m_Text->SetText("Watch the gate");
    Step();
    const GlyphAtlas& atlas = Ui().Fonts();
    const std::size_t glyphs = atlas.GlyphCount();
    ASSERT_EQ(atlas.PageCount(), 1);
    // The version reveals writes to the page's pixels that a glyph count would miss, such as the
    // same glyph rasterised again.
    const std::uint64_t version = atlas.Page(0).Version();
    Simulate(0.5);
    EXPECT_EQ(atlas.GlyphCount(), glyphs) << "nothing new drawn, nothing added";
    EXPECT_EQ(atlas.Page(0).Version(), version) << "nor rasterised again";

    // Taken before the long text, while the page is only as tall as a few Latin letters need.
    const int firstHeight = atlas.Page(0).Height();
    // Holds 32 different ideographs. At about 32 pixels each, a page of 128 x 128 has room for
    // roughly 4 x 4 = 16, so one page cannot hold them.
    m_Text->SetText("撤离者在夜里排队等待检查每个人都要看清楚面孔不要放过任何异常的东西");
    m_Text->SetWrap(true);
    Step();
    EXPECT_GT(atlas.GlyphCount(), glyphs);
    EXPECT_GT(atlas.PageCount(), 1) << "full pages are followed by new ones";
    EXPECT_GT(atlas.Page(0).Height(), firstHeight) << "the first page grew before a second was added";
    for (const Quad& q : Quads()) EXPECT_GT(ui_test::CoverageUnder(q), 0) << "each glyph found on its own page";
}

namespace {

/// No font can be read at all.
class NoFontTest : public UiTextTest {
protected:
    UiSystem::Options UiOptions() const override {
        UiSystem::Options options;
        // The assignment replaces the default font list rather than adding to it, which leaves
        // only a path that cannot be opened.
        options.fonts = {{"/nonexistent/night-checkpoint.ttf", 0}};
        return options;
    }
};

}  // namespace

TEST_F(NoFontTest, WithoutAnyFontEveryCharacterIsABox) {
    m_Text->SetText("Hi 夜");
    Step();
    const auto quads = Quads();
    // H, i and the ideograph each get a box; the space draws nothing even without a font.
    ASSERT_EQ(quads.size(), 3u);
    const AtlasGlyph& box = Ui().Fonts().Placeholder(32);
    for (const Quad& q : quads) EXPECT_EQ(glm::ivec2(TexelRect(q).x, TexelRect(q).y), box.atlasPosition);
    EXPECT_TRUE(m_Log.Contains("night-checkpoint.ttf"));
}

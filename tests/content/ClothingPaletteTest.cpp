#include "actors/Observer.h"
#include "content/ColourVision.h"
#include "content/character/CharacterKit.h"
#include "content/character/ClothingPalette.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "tests/scenes/YardPictureFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

using namespace content;

namespace testing_support {
namespace {

// A coat seen small and far must differ from its neighbour's at a glance, not on close study: a
// CIEDE2000 difference of 1 is just seen between large patches side by side, and patches a few
// pixels wide need several times that. 12 is well clear of that for the colours the player
// compares, in white light.
constexpr double kApartInWhiteLight = 12.0;
// Coloured light (the yard's warm lamps, its cold sky and moon) pulls coats towards the light's
// own colour; still twice and more what a small patch needs.
constexpr double kApartInColouredLight = 8.0;
// From the tower at night the yard shows every coat between about L* 4 and 18, so no six coats are
// far apart there (the palette's search found none beyond about 3.6). Twice the difference just
// seen: the standard coats come to about 1 there for the dichromacies.
constexpr double kApartFromTheTower = 2.0;

/// The coats a tinted evacuee can wear that the player must not mistake for a palette coat: the
/// "wrong clothes" anomaly's blue and red.
std::vector<glm::vec4> AnomalyTints() {
    const Observer defaults;
    return {defaults.blueClothing, defaults.redClothing};
}

struct Closest {
    double distance = 1e9;
    int first = -1;
    int second = -1;
};

/// The closest two of `colours` (screen colours) for `vision`, and the closest of them to any of
/// `others` (its index in `others` as `second`).
Closest ClosestPair(std::span<const glm::vec3> colours, ColourVision vision) {
    Closest closest;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j)
            if (const double d = DeltaE2000Seen(colours[i], colours[j], vision); d < closest.distance)
                closest = {d, static_cast<int>(i), static_cast<int>(j)};
    return closest;
}
Closest ClosestToOthers(std::span<const glm::vec3> colours, std::span<const glm::vec3> others, ColourVision vision) {
    Closest closest;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = 0; j < others.size(); ++j)
            if (const double d = DeltaE2000Seen(colours[i], others[j], vision); d < closest.distance)
                closest = {d, static_cast<int>(i), static_cast<int>(j)};
    return closest;
}

std::vector<glm::vec3> Worn(std::span<const glm::vec4> tints, const glm::vec3& light = glm::vec3(1.0f)) {
    std::vector<glm::vec3> out;
    for (const glm::vec4& t : tints) out.push_back(WornCoatColour(t) * light);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The colour science the palette is judged by.

struct PublishedPair {
    CieLab first;
    CieLab second;
    double deltaE;
};

// Sharma, Wu and Dalal (2005), table 1: every pair, chosen by them to reach the formula's corners
// (hue angles on either side of 0 and 180 degrees, the mean hue's wrap, the blue region's rotation
// term, near-greys and near-blacks).
constexpr PublishedPair kSharmaPairs[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColourDifferenceTest, Ciede2000GivesThePublishedDifferencesEitherWayRound) {
    for (std::size_t i = 0; i < std::size(kSharmaPairs); ++i) {
        SCOPED_TRACE(testing::Message() << "pair " << i + 1);
        const PublishedPair& p = kSharmaPairs[i];
        // The published figures have four decimals.
        EXPECT_NEAR(DeltaE2000(p.first, p.second), p.deltaE, 1e-4);
        EXPECT_NEAR(DeltaE2000(p.second, p.first), p.deltaE, 1e-4);
    }
}

TEST(ColourDifferenceTest, TheScreensWhiteGreysAndPrimariesHaveTheirKnownLab) {
    // sRGB under D65, as tabulated for the sRGB primaries.
    const struct {
        glm::vec3 srgb;
        CieLab lab;
    } kKnown[] = {
        {{1.0f, 1.0f, 1.0f}, {100.0, 0.0, 0.0}},         {{0.0f, 0.0f, 0.0f}, {0.0, 0.0, 0.0}},
        {{0.5f, 0.5f, 0.5f}, {53.389, 0.0, 0.0}},        {{1.0f, 0.0f, 0.0f}, {53.241, 80.092, 67.203}},
        {{0.0f, 1.0f, 0.0f}, {87.735, -86.183, 83.179}}, {{0.0f, 0.0f, 1.0f}, {32.297, 79.188, -107.860}},
    };
    for (const auto& k : kKnown) {
        SCOPED_TRACE(testing::Message() << k.srgb.r << " " << k.srgb.g << " " << k.srgb.b);
        const CieLab lab = LabOfSrgb(k.srgb);
        EXPECT_NEAR(lab.L, k.lab.L, 0.02);
        EXPECT_NEAR(lab.a, k.lab.a, 0.02);
        EXPECT_NEAR(lab.b, k.lab.b, 0.02);
    }
}

TEST(ColourVisionTest, GreysLookTheSameToEveryVision) {
    for (const ColourVision vision : kColourVisions)
        for (float level = 0.0f; level <= 1.0f; level += 0.125f) {
            SCOPED_TRACE(testing::Message() << ColourVisionName(vision) << " grey " << level);
            const glm::vec3 seen = SimulateOnScreen(glm::vec3(level), vision);
            EXPECT_NEAR(seen.r, level, 1e-3f);
            EXPECT_NEAR(seen.g, level, 1e-3f);
            EXPECT_NEAR(seen.b, level, 1e-3f);
        }
}

TEST(ColourVisionTest, SaturatedColoursAreSimulatedWithinTheScreensGamut) {
    // The model moves the primaries and their mixtures outside the gamut (pure blue to a negative
    // red for tritanopes); what comes back is what a screen can show.
    for (const ColourVision vision : kColourVisions)
        for (int mask = 1; mask < 8; ++mask) {
            const glm::dvec3 colour{double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1)};
            const glm::dvec3 seen = SimulateLinear(colour, vision);
            SCOPED_TRACE(testing::Message() << ColourVisionName(vision) << " " << colour.r << colour.g << colour.b);
            for (int c = 0; c < 3; ++c) EXPECT_TRUE(seen[c] >= 0.0 && seen[c] <= 1.0) << "channel " << c << ": " << seen[c];
        }
}

TEST(ColourVisionTest, EachDeficiencyConfusesItsOwnPairOfColoursAndNoOther) {
    // Pairs far apart to ordinary eyes: the textbook confusions, one line of each. A deficiency
    // that confuses a pair brings it under 6; every other vision keeps it over 20.
    const struct {
        const char* name;
        glm::vec3 first;
        glm::vec3 second;
        std::vector<ColourVision> confusedBy;
    } kPairs[] = {
        {"leaf green and orange", {0.30f, 0.85f, 0.05f}, {1.00f, 0.70f, 0.20f}, {ColourVision::Protanopia, ColourVision::Deuteranopia}},
        {"vermilion and magenta", {1.00f, 0.35f, 0.10f}, {0.90f, 0.05f, 0.45f}, {ColourVision::Tritanopia}},
        {"teal and green", {0.00f, 0.65f, 0.70f}, {0.25f, 0.70f, 0.30f}, {ColourVision::Tritanopia}},
    };
    for (const auto& pair : kPairs)
        for (const ColourVision vision : kColourVisions) {
            SCOPED_TRACE(testing::Message() << pair.name << ", " << ColourVisionName(vision));
            const double d = DeltaE2000Seen(pair.first, pair.second, vision);
            if (std::ranges::find(pair.confusedBy, vision) != pair.confusedBy.end())
                EXPECT_LT(d, 6.0);
            else
                EXPECT_GT(d, 20.0);
        }
}

// ---------------------------------------------------------------------------------------------
// The palettes.

TEST(ClothingPaletteTest, SafeCoatsStayApartToEveryVisionAndFromTheWrongClothes) {
    // The yard's light colours on the screen's curve (the square root of the light's linear colour,
    // brightest channel 1): its warm street lamps, and its cold sky and moon.
    const struct {
        const char* name;
        glm::vec3 light;
        double apart;
    } kLights[] = {
        {"white light", glm::vec3(1.0f), kApartInWhiteLight},
        {"lamp light", glm::sqrt(glm::vec3(1.0f, 0.78f, 0.48f)), kApartInColouredLight},
        {"sky and moon", glm::sqrt(glm::vec3(0.13f, 0.14f, 0.20f) / 0.20f), kApartInColouredLight},
    };
    const std::vector<glm::vec4> anomalyTints = AnomalyTints();
    std::printf("smallest CIEDE2000 distance between two coats | from a coat to the wrong clothes\n");
    for (const ClothingPalette palette : kClothingPalettes) {
        const std::span<const glm::vec4> tints = HardModeCoatColours(palette);
        const bool safe = palette == ClothingPalette::ColourBlindSafe;
        if (safe) {
            EXPECT_GE(tints.size(), 5u);
            EXPECT_LE(tints.size(), 8u) << "more colours than a player can keep apart at a glance";
        }
        for (const auto& l : kLights) {
            const std::vector<glm::vec3> coats = Worn(tints, l.light);
            const std::vector<glm::vec3> wrong = Worn(anomalyTints, l.light);
            for (const ColourVision vision : kColourVisions) {
                SCOPED_TRACE(testing::Message() << ClothingPaletteName(palette) << ", " << l.name << ", " << ColourVisionName(vision));
                const Closest coat = ClosestPair(coats, vision);
                const Closest anomaly = ClosestToOthers(coats, wrong, vision);
                std::printf("%-17s %-12s %-12s %5.1f (coats %d and %d) | %5.1f (coat %d, %s)\n", ClothingPaletteName(palette).data(),
                            l.name, ColourVisionName(vision).data(), coat.distance, coat.first, coat.second, anomaly.distance,
                            anomaly.first, anomaly.second == 0 ? "blue" : "red");
                // The standard palette is reported, not judged: it was chosen before the setting.
                if (!safe) continue;
                EXPECT_GE(coat.distance, l.apart) << "coats " << coat.first << " and " << coat.second;
                EXPECT_GE(anomaly.distance, l.apart) << "coat " << anomaly.first << " passes for the wrong clothes";
            }
        }
    }
}

TEST(ClothingPaletteTest, SafeCoatsAreMutedCoatsOfTheCrowdsLightness) {
    // What the palette may spend: lightness somewhat beyond the standard coats' L* 17-33 (but under
    // the untinted coat's 57), and no more chroma than a dyed work coat (a signal colour has 60
    // and more; the wrong clothes' blue and red have over 50).
    for (const ClothingPalette palette : kClothingPalettes) {
        for (const glm::vec4& tint : HardModeCoatColours(palette)) {
            const CieLab lab = LabOfSrgb(WornCoatColour(tint));
            const double chroma = std::hypot(lab.a, lab.b);
            std::printf("%-17s tint %.2f %.2f %.2f: worn L* %4.1f, C*ab %4.1f, hue %3.0f\n", ClothingPaletteName(palette).data(), tint.r,
                        tint.g, tint.b, lab.L, chroma, std::atan2(lab.b, lab.a) * 180.0 / 3.14159265358979 + (lab.b < 0 ? 360.0 : 0.0));
            SCOPED_TRACE(testing::Message() << ClothingPaletteName(palette) << " " << tint.r << " " << tint.g << " " << tint.b);
            EXPECT_EQ(tint.a, 1.0f);
            for (int c = 0; c < 3; ++c) EXPECT_TRUE(tint[c] >= 0.0f && tint[c] <= 1.0f) << "channel " << c;
            if (palette != ClothingPalette::ColourBlindSafe) continue;
            EXPECT_GE(lab.L, 12.0) << "lost in the dark";
            EXPECT_LE(lab.L, 48.0) << "brighter than a coat at night";
            EXPECT_LE(chroma, 28.0) << "a signal colour, not a coat";
        }
    }
    for (const glm::vec4& tint : AnomalyTints()) {
        const CieLab lab = LabOfSrgb(WornCoatColour(tint));
        EXPECT_GT(std::hypot(lab.a, lab.b), 50.0) << "the wrong clothes are as loud as said above";
    }
}

// ---------------------------------------------------------------------------------------------
// The palettes as the yard shows them from the tower.

/// Screen colour (sRGB, 0..1) of 8-bit pixels averaged in linear light, as the eye integrates a
/// patch too small to resolve.
struct PatchMean {
    glm::dvec3 linear{0.0};
    int pixels = 0;
    void Add(glm::ivec3 p) {
        linear += glm::dvec3(SrgbToLinear(p.r / 255.0), SrgbToLinear(p.g / 255.0), SrgbToLinear(p.b / 255.0));
        ++pixels;
    }
    glm::vec3 Srgb() const {
        const glm::dvec3 m = linear / static_cast<double>(std::max(pixels, 1));
        return glm::vec3(glm::dvec3(LinearToSrgb(m.r), LinearToSrgb(m.g), LinearToSrgb(m.b)));
    }
};

class ClothingPaletteYardTest : public YardPictureFixture {
protected:
    const char* PictureFolder() const override { return "clothing_palette"; }

    /// Every evacuee of the crowd out of the way, so the row stands alone.
    void HideTheCrowd() {
        for (const auto& object : ActiveScene().Objects())
            if (object->GetComponent<Observer>()) object->SetActive(false);
    }

    /// `count` evacuees side by side across the view from `eye`, facing it, centred on `middle`.
    std::vector<Observer*> SpawnRow(const glm::vec3& eye, const glm::vec3& middle, int count) {
        const glm::vec3 towards = glm::normalize(glm::vec3(eye.x - middle.x, 0.0f, eye.z - middle.z));
        const glm::vec3 across = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), towards);
        const float yaw = glm::degrees(std::atan2(towards.x, towards.z));
        std::vector<Observer*> row;
        for (int i = 0; i < count; ++i) {
            const glm::vec3 at = middle + across * ((static_cast<float>(i) - 0.5f * static_cast<float>(count - 1)) * kSpacing);
            engine::Object* o = engine::Instantiate(EvacueeTemplate(), at, engine::Transform::Euler({0.0f, yaw, 0.0f}));
            o->GetComponent<engine::Animator>()->SetFloat("Pose", 0.0f);
            row.push_back(o->GetComponent<Observer>());
        }
        return row;
    }

    /// The screen box (pixels, y down) of the coat's front of the evacuee standing at `feet`: chest
    /// to hips, the arms left out.
    static engine::UiRect CoatBox(const engine::Camera& camera, const glm::vec3& feet) {
        const glm::vec3 right = camera.GetTransform().Right();
        const glm::vec3 top = camera.WorldToScreenPoint(feet + glm::vec3(0.0f, 1.38f, 0.0f));
        const glm::vec3 bottom = camera.WorldToScreenPoint(feet + glm::vec3(0.0f, 0.98f, 0.0f));
        const float half = std::abs(camera.WorldToScreenPoint(feet + glm::vec3(0.0f, 1.2f, 0.0f) + right * 0.14f).x -
                                    camera.WorldToScreenPoint(feet + glm::vec3(0.0f, 1.2f, 0.0f)).x);
        const float x = 0.5f * (top.x + bottom.x);
        return {{x - half, std::min(top.y, bottom.y)}, {x + half, std::max(top.y, bottom.y)}};
    }

    /// The mean screen colour of the coat's front of the evacuee at `feet` in `frame`: the pixels of
    /// its box that a white and a black tint (`white`, `black`) paint differently, the rest being
    /// skin, background or the scope's marks.
    static PatchMean CoatColour(const engine::Camera& camera, const glm::vec3& feet, const Frame& frame, const Frame& white,
                                const Frame& black) {
        const engine::UiRect box = CoatBox(camera, feet);
        PatchMean mean;
        for (int y = std::max(0, static_cast<int>(box.min.y)); y < std::min(frame.size.y, static_cast<int>(std::ceil(box.max.y))); ++y)
            for (int x = std::max(0, static_cast<int>(box.min.x)); x < std::min(frame.size.x, static_cast<int>(std::ceil(box.max.x)));
                 ++x) {
                const glm::ivec3 d = glm::abs(white.At(x, y) - black.At(x, y));
                if (d.x + d.y + d.z > 30) mean.Add(frame.At(x, y));
            }
        return mean;
    }

    static constexpr float kSpacing = 0.9f;
};

/// The pixels of `rect` (window pixels) of `frame` as someone with `vision` sees them, each drawn
/// as a square of `zoom` pixels.
YardPictureFixture::Frame SeenCrop(const YardPictureFixture::Frame& frame, const engine::UiRect& rect, ColourVision vision, int zoom) {
    const int x0 = std::max(0, static_cast<int>(rect.min.x));
    const int y0 = std::max(0, static_cast<int>(rect.min.y));
    const int x1 = std::min(frame.size.x, static_cast<int>(rect.max.x));
    const int y1 = std::min(frame.size.y, static_cast<int>(rect.max.y));
    YardPictureFixture::Frame out;
    out.size = {(x1 - x0) * zoom, (y1 - y0) * zoom};
    for (int y = y0; y < y1; ++y) {
        std::vector<std::uint8_t> line;
        for (int x = x0; x < x1; ++x) {
            const glm::vec3 seen = SimulateOnScreen(glm::vec3(frame.At(x, y)) / 255.0f, vision);
            for (int z = 0; z < zoom; ++z) {
                for (int c = 0; c < 3; ++c) line.push_back(static_cast<std::uint8_t>(std::lround(seen[c] * 255.0f)));
                line.push_back(255);
            }
        }
        for (int z = 0; z < zoom; ++z) out.rgba.insert(out.rgba.end(), line.begin(), line.end());
    }
    return out;
}

/// `pictures` of one height side by side, `gap` black columns between them.
YardPictureFixture::Frame Beside(const std::vector<YardPictureFixture::Frame>& pictures, int gap) {
    YardPictureFixture::Frame out;
    out.size = {0, pictures.front().size.y};
    for (const auto& p : pictures) out.size.x += p.size.x + gap;
    for (int y = 0; y < out.size.y; ++y)
        for (const auto& p : pictures) {
            const auto begin = p.rgba.begin() + static_cast<std::ptrdiff_t>(y) * p.size.x * 4;
            out.rgba.insert(out.rgba.end(), begin, begin + static_cast<std::ptrdiff_t>(p.size.x) * 4);
            for (int g = 0; g < gap; ++g) out.rgba.insert(out.rgba.end(), {0, 0, 0, 255});
        }
    return out;
}

/// `pictures` of one width one under the other, `gap` black rows between them.
YardPictureFixture::Frame Below(const std::vector<YardPictureFixture::Frame>& pictures, int gap) {
    YardPictureFixture::Frame out;
    out.size = {pictures.front().size.x, 0};
    for (const auto& p : pictures) {
        out.rgba.insert(out.rgba.end(), p.rgba.begin(), p.rgba.end());
        out.rgba.insert(out.rgba.end(), static_cast<std::size_t>(gap) * static_cast<std::size_t>(p.size.x) * 4, 0);
        out.size.y += p.size.y + gap;
    }
    return out;
}

TEST_F(ClothingPaletteYardTest, FromTheTowerTheSafeCoatsStayApartToEveryVision) {
    // Where the crowd stands: in its middle under the sky and the sweeping searchlights, at its
    // edge under a street lamp, and at its far end through the most fog.
    const struct {
        const char* name;
        glm::vec3 middle;
    } kPlaces[] = {{"crowd_middle", {30.0f, 0.0f, 0.0f}}, {"street_lamp", {20.0f, 0.0f, -19.0f}}, {"far_end", {46.0f, 0.0f, 4.0f}}};
    constexpr int kSlots = 8;
    engine::Camera* camera = engine::Camera::Main();
    ASSERT_NE(camera, nullptr);
    const glm::vec3 eye = camera->GetTransform().Position();
    HideTheCrowd();
    std::vector<std::vector<Observer*>> rows;
    for (const auto& place : kPlaces) rows.push_back(SpawnRow(eye, place.middle, kSlots));
    ZoomIn();
    const std::vector<glm::vec4> anomaly = AnomalyTints();
    std::printf(
        "from the tower, zoomed to %.0f degrees; smallest CIEDE2000 distance of two coats side by side | of a coat and the wrong clothes\n",
        camera->FieldOfView());

    for (std::size_t p = 0; p < std::size(kPlaces); ++p) {
        SCOPED_TRACE(kPlaces[p].name);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (Observer* o : rows[r]) o->GetObject().SetActive(r == p);
        const std::vector<Observer*>& row = rows[p];
        LookFromTower(kPlaces[p].middle + glm::vec3(0.0f, 3.0f, 0.0f));
        for (int i = 0; i < 4; ++i) Step(0.0);
        const auto feet = [&](int slot) { return row[static_cast<std::size_t>(slot)]->GetTransform().Position(); };
        auto wear = [&](auto tintOf) {
            for (int s = 0; s < kSlots; ++s) row[static_cast<std::size_t>(s)]->SetClothingCol(tintOf(s));
            return Shoot("", 0.0);
        };
        const Frame white = wear([](int) { return glm::vec4(1.0f); });
        const Frame black = wear([](int) { return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f); });
        std::printf("%s, %.0f m away\n", kPlaces[p].name, glm::distance(eye, kPlaces[p].middle));

        std::vector<Frame> sheets;
        for (const ClothingPalette palette : kClothingPalettes) {
            SCOPED_TRACE(ClothingPaletteName(palette));
            // The palette's coats and then the wrong clothes, each worn once in every slot in turn,
            // so two colours are always compared in the same slot, under the same light.
            std::vector<glm::vec4> tints(HardModeCoatColours(palette).begin(), HardModeCoatColours(palette).end());
            const int coats = static_cast<int>(tints.size());
            tints.insert(tints.end(), anomaly.begin(), anomaly.end());
            const int colours = static_cast<int>(tints.size());
            ASSERT_LE(colours, kSlots);
            for (int s = 0; s < kSlots; ++s) row[static_cast<std::size_t>(s)]->GetObject().SetActive(s < colours);
            // seen[slot][colour]: the coat's mean screen colour.
            std::vector<std::vector<glm::vec3>> seen(static_cast<std::size_t>(colours),
                                                     std::vector<glm::vec3>(static_cast<std::size_t>(colours)));
            Frame shown;
            for (int turn = 0; turn < colours; ++turn) {
                const Frame frame = wear([&](int s) { return tints[static_cast<std::size_t>((s + turn) % colours)]; });
                for (int s = 0; s < colours; ++s) {
                    const PatchMean mean = CoatColour(*camera, feet(s), frame, white, black);
                    EXPECT_GE(mean.pixels, 12) << "slot " << s << ": too little coat in sight to judge its colour";
                    seen[static_cast<std::size_t>(s)][static_cast<std::size_t>((s + turn) % colours)] = mean.Srgb();
                }
                if (turn == 0) shown = frame;
            }
            for (const ColourVision vision : kColourVisions) {
                SCOPED_TRACE(ColourVisionName(vision));
                // Two colours are as far apart as in the slot where they are closest.
                Closest coat, wrong;
                for (int i = 0; i < coats; ++i)
                    for (int j = i + 1; j < colours; ++j) {
                        double d = 1e9;
                        for (int s = 0; s < colours; ++s)
                            d = std::min(d, DeltaE2000Seen(seen[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)],
                                                           seen[static_cast<std::size_t>(s)][static_cast<std::size_t>(j)], vision));
                        Closest& c = j < coats ? coat : wrong;
                        if (d < c.distance) c = {d, i, j};
                    }
                std::printf("  %-17s %-12s %5.1f (coats %d and %d) | %5.1f (coat %d, %s)\n", ClothingPaletteName(palette).data(),
                            ColourVisionName(vision).data(), coat.distance, coat.first, coat.second, wrong.distance, wrong.first,
                            wrong.second == coats ? "blue" : "red");
                if (palette != ClothingPalette::ColourBlindSafe) continue;
                EXPECT_GE(coat.distance, kApartFromTheTower) << "coats " << coat.first << " and " << coat.second;
                EXPECT_GE(wrong.distance, kApartFromTheTower) << "coat " << wrong.first << " passes for the wrong clothes";
            }
            // The row as the tower sees it, for each vision: heads to feet, every slot.
            engine::UiRect crop{glm::vec2(1e9f), glm::vec2(-1e9f)};
            for (int s = 0; s < kSlots; ++s) {
                const engine::UiRect box = CoatBox(*camera, feet(s));
                const glm::vec3 head = camera->WorldToScreenPoint(feet(s) + glm::vec3(0.0f, 1.95f, 0.0f));
                const glm::vec3 sole = camera->WorldToScreenPoint(feet(s) - glm::vec3(0.0f, 0.1f, 0.0f));
                const float margin = box.Width() + 2.0f;
                crop.min = glm::min(crop.min, glm::vec2(box.min.x - margin, head.y));
                crop.max = glm::max(crop.max, glm::vec2(box.max.x + margin, sole.y));
            }
            std::vector<Frame> visions;
            for (const ColourVision vision : kColourVisions) visions.push_back(SeenCrop(shown, crop, vision, 4));
            sheets.push_back(Below(visions, 4));
        }
        const std::filesystem::path file =
            std::filesystem::path(NC_ARTIFACT_DIR) / PictureFolder() / (std::string(kPlaces[p].name) + ".png");
        const Frame sheet = Beside(sheets, 8);
        std::string error;
        EXPECT_TRUE(engine::Screenshot::WritePng(file, sheet.rgba, sheet.size, error)) << error;
        std::printf("  picture: %s (standard left, colour-blind safe right; normal, protanopia, deuteranopia, tritanopia top down)\n",
                    file.string().c_str());
    }
}

}  // namespace
}  // namespace testing_support

#include "content/character/ClothingPalette.h"

namespace content {
namespace {

// The yard's coats unless the player asks for the safe ones: muted greys, olive, sand, blue-grey
// and a dusty red, alike in lightness.
constexpr glm::vec4 kStandard[] = {{0.55f, 0.55f, 0.60f, 1}, {0.40f, 0.45f, 0.30f, 1}, {0.60f, 0.50f, 0.38f, 1},
                                   {0.35f, 0.38f, 0.50f, 1}, {0.52f, 0.40f, 0.40f, 1}, {0.30f, 0.30f, 0.32f, 1}};

// Worn over the evacuee's blue-grey coat these come out as navy and dark brown, slate and khaki,
// denim blue and ochre: three levels of lightness (L* about 12-15, 35-39 and 46-47), because
// lightness survives every deficiency and the night vision device, and at each level a cold coat
// and a warm one. Found by a search over tints in steps of 0.05 (0.025 for the navy) for the
// largest smallest CIEDE2000 distance between the worn coats, and between a coat and the anomaly's
// blue and red clothes, for ordinary vision and the three simulated dichromacies: in white light
// (at least 12), in the yard's warm lamp and cold sky light (at least 8), and as the yard shows
// them from the tower at night, in its middle, under a street lamp and at its far end (about 3;
// the yard is dark enough that the search found no six coats above about 3.6 there, and the
// standard ones come to about 1 for the dichromacies). Limited to L* 12-48 and chroma C*ab 28 or
// less (the standard coats: L* 17-33, C*ab up to 17; the untinted coat L* 57), so they stay coats
// at night, not signal colours.
constexpr glm::vec4 kColourBlindSafe[] = {{0.00f, 0.225f, 0.425f, 1}, {0.35f, 0.25f, 0.25f, 1}, {0.60f, 0.60f, 0.60f, 1},
                                          {0.75f, 0.65f, 0.50f, 1},   {0.45f, 0.85f, 0.95f, 1}, {1.00f, 0.75f, 0.40f, 1}};

}  // namespace

std::string_view ClothingPaletteName(ClothingPalette palette) {
    switch (palette) {
    case ClothingPalette::Standard:
        return "standard";
    case ClothingPalette::ColourBlindSafe:
        return "colour-blind safe";
    }
    return "unknown";
}

std::span<const glm::vec4> HardModeCoatColours(ClothingPalette palette) {
    switch (palette) {
    case ClothingPalette::Standard:
        return kStandard;
    case ClothingPalette::ColourBlindSafe:
        return kColourBlindSafe;
    }
    return kStandard;
}

glm::vec3 WornCoatColour(const glm::vec4& tint, const CharacterLook& look) { return look.clothing * glm::vec3(tint); }

}  // namespace content

#pragma once

#include "content/character/CharacterLook.h"

#include <glm/glm.hpp>

#include <span>
#include <string_view>

namespace content {

/// The coats the evacuees of the hard mode wear, one drawn at random per evacuee: the standard
/// colours, or colours chosen to stay apart for players who do not see every hue.
enum class ClothingPalette { Standard, ColourBlindSafe };

inline constexpr ClothingPalette kClothingPalettes[] = {ClothingPalette::Standard, ClothingPalette::ColourBlindSafe};

/// Lower-case English, for test output and picture names ("standard", "colour-blind safe").
std::string_view ClothingPaletteName(ClothingPalette palette);

/// The hard mode's coat tints of `palette`, for GameManager::hardCol; alpha 1. A tint is the
/// clothing material's "_BaseColor": the lit shader multiplies it into the coat's vertex colour
/// (CharacterLook::clothing) and then squares the product into linear light, so like every
/// authored colour of the kit it is a value on the screen's curve (about sRGB), not linear light.
/// Every channel is within 0..1. The span refers to static storage and never dangles.
std::span<const glm::vec4> HardModeCoatColours(ClothingPalette palette);

/// The colour a coat of `tint` shows on the screen (sRGB-encoded) in white light of full strength:
/// the look's coat colour times the tint. What the player compares, before the night dims it.
glm::vec3 WornCoatColour(const glm::vec4& tint, const CharacterLook& look = CharacterLook::Evacuee());

}  // namespace content

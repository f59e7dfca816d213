#pragma once

#include <glm/glm.hpp>

namespace content {

/// What one figure of the character kit looks like. Colours are linear RGB baked into the part
/// meshes (vertex colours), so the renderers' "_BaseColor" stays white and the game's tints (hard
/// mode, the blue and red clothes) multiply the clothing's; people of one look share their meshes
/// and draw as one instanced batch per part.
struct CharacterLook {
    /// Metres from the soles to the top of the head, standing.
    float height = 1.70f;
    /// Width of the body against the standard one (shoulders, hips, limbs); 1 is an average build.
    float build = 1.0f;
    /// Coat, sleeves and hood.
    glm::vec3 clothing{0.50f, 0.55f, 0.62f};
    glm::vec3 trousers{0.28f, 0.30f, 0.34f};
    glm::vec3 shoes{0.10f, 0.09f, 0.08f};
    glm::vec3 skin{0.78f, 0.60f, 0.48f};
    /// What the skin gives off in the lookout's night vision device ("_EMISSION"): the living
    /// glow warm. Nothing worn or carried gives off anything (clothing, gear, masks, bandages), so
    /// in the device the skin is brighter than whatever is next to it, on every kind of figure.
    glm::vec3 skinGlow{0.95f, 0.80f, 0.64f};

    /// The evacuees of the Normal mode: all alike, so that the one who is wrong stands out. A light
    /// grey-blue coat, so the game's blue and red tints read strongly on it.
    static CharacterLook Evacuee() { return {}; }

    /// The guards: dark olive uniform and black boots.
    static CharacterLook Guard() {
        CharacterLook look;
        look.height = 1.78f;
        look.build = 1.08f;
        look.clothing = {0.20f, 0.24f, 0.13f};
        look.trousers = {0.17f, 0.20f, 0.11f};
        look.shoes = {0.05f, 0.05f, 0.05f};
        look.skin = {0.70f, 0.53f, 0.42f};
        return look;
    }

    /// The mysterious person: a head taller than the crowd, narrow, all in black, grey skin.
    static CharacterLook MysteriousPerson() {
        CharacterLook look;
        look.height = 2.02f;
        look.build = 0.92f;
        look.clothing = {0.035f, 0.035f, 0.04f};
        look.trousers = {0.03f, 0.03f, 0.03f};
        look.shoes = {0.02f, 0.02f, 0.02f};
        look.skin = {0.55f, 0.55f, 0.56f};
        return look;
    }

    friend bool operator==(const CharacterLook&, const CharacterLook&) = default;
};

}  // namespace content

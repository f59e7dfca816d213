#pragma once

#include "content/character/CharacterSkeleton.h"

#include <glm/glm.hpp>

namespace content {

/// What a monster of the yard looks like: a head and more taller than the guards, a body as thin
/// as a rake, arms that reach to its shins, all of it a grey-green skin. Colours are linear RGB
/// baked into the part meshes (vertex colours), as in the character kit.
struct MonsterLook {
    /// Metres from the soles to the crown if it ever stood straight; hunched it is about 2.2 m.
    float height = 2.45f;
    /// Width of the body against an average person's of its height.
    float build = 0.78f;
    /// Upper arm and forearm against a person's of its height: the hands hang by the knees.
    float armLength = 1.38f;
    /// Pale and grey-green, so that at night it stands out lighter than the dirt and the walls
    /// around it and darker than their lit patches.
    glm::vec3 skin{0.68f, 0.76f, 0.62f};
    /// Where the skin creases and sinks (between the ribs, round the eyes, the lips): darker.
    glm::vec3 shadow{0.24f, 0.29f, 0.23f};
    /// Pale and yellowish; they shine back whatever light reaches them (see MonsterMeshes::eyes).
    glm::vec3 eyes{0.95f, 0.92f, 0.72f};
    /// Horn-yellow claws on the fingers and toes.
    glm::vec3 claws{0.62f, 0.56f, 0.40f};
    /// What the skin gives off in the lookout's night vision device ("_EMISSION"): the living
    /// glow, colder than a person's and a little stronger; the skull a monster may wear, and
    /// whatever it stands on, give off nothing.
    glm::vec3 skinGlow{0.70f, 0.98f, 0.90f};

    friend bool operator==(const MonsterLook&, const MonsterLook&) = default;
};

/// A monster's body measures: the kit's for its height and build, with its long arms and a long,
/// thin neck. Its skeleton has the kit's joints (KitJoint), so PoseSketch poses it.
inline BodyMeasures MonsterMeasures(const MonsterLook& look) {
    BodyMeasures m = BodyMeasures::For(look.height, look.build);
    m.upperArm *= look.armLength;
    m.forearm *= look.armLength;
    m.neckLength *= 1.6f;
    // A small skull on the long neck: a person's head would be 0.15 m round at this height.
    m.headCentre = 0.11f;
    m.headRadius = 0.125f;
    return m;
}

}  // namespace content

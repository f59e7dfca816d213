#pragma once

#include "content/character/CharacterSkeleton.h"
#include "content/character/MonsterLook.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace content {

/// The meshes of one monster look, in the space of the joint each hangs on (the joint at the
/// origin; a limb's bone along -Y, the spine's along +Y), colours baked into the vertices. Built
/// once per look and shared by every monster of it. Each comes with a far stand-in of half the
/// segments, drawn below the kit's kFarPixelsPerMetre.
struct MonsterMeshes {
    /// Skin, one mesh per joint that carries one (all but the shoulders): the eye sockets, the
    /// mouth, the ribs and the claws are coloured into it, so the whole body is one material and
    /// all of it is alive in the night vision device. Left and right limbs share their meshes.
    std::shared_ptr<const engine::Mesh> body[kKitJointCount];
    /// The two eyes, in the head joint's space, drawn with a material of their own that shines
    /// back more light than it gets: two pale points in the dark. They give off nothing; the
    /// device shows them as pale as they look.
    std::shared_ptr<const engine::Mesh> eyes;
    /// A human skull, in its own space (the bottom of its brain case at the origin, the face
    /// along +Z), to wear on the crown: pale bone with dark sockets, drawn with a material of its
    /// own that gives off nothing.
    std::shared_ptr<const engine::Mesh> skull;
    /// Metres from the head joint up to where a skull sits on the crown.
    float crown = 0.0f;
};

std::shared_ptr<const MonsterMeshes> MonsterMeshesOf(const MonsterLook& look);

}  // namespace content

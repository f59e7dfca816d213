#pragma once

#include "content/character/CharacterLook.h"
#include "content/character/CharacterSkeleton.h"
#include "engine/render/Mesh.h"

#include <memory>

namespace content {

/// What a figure wears; decides the shapes of its clothing and its head gear.
enum class Outfit {
    /// Evacuation coat over trousers; a hood and a respirator (the head covering).
    EvacuationCoat,
    /// Uniform with a vest and belt, a helmet, a rifle.
    Uniform,
    /// A black coat down to the shins with a high collar; a wide-brimmed hat.
    LongCoat,
};

/// The meshes of one look in one outfit, in the space of the joint each hangs on (the joint at
/// the origin, its bone along -Y). Colours are baked into the vertices. Built once per look and
/// outfit and shared by every figure of them, so their parts draw as instanced batches.
struct FigureMeshes {
    /// Skin: head, neck, hands. Null where a joint carries none.
    std::shared_ptr<const engine::Mesh> body[kKitJointCount];
    /// Coat, trousers, shoes (and the guard's vest and belt, the long coat's high collar on the
    /// neck). Drawn before the skin where a joint carries both.
    std::shared_ptr<const engine::Mesh> clothing[kKitJointCount];

    // On the head joint. Null where the outfit has none.
    /// The head covering: the evacuees' hood, the guard's helmet, the wide hat (clothing material).
    std::shared_ptr<const engine::Mesh> headCovering;
    /// Worn with the covering over the face: the evacuees' respirator (gear material).
    std::shared_ptr<const engine::Mesh> faceCovering;
    /// "Something on the face": a pale blank disc with two big black eyes, tied on with pale
    /// straps round the bare head and over its crown, so it reads from behind and the sides too
    /// (its own material).
    std::shared_ptr<const engine::Mesh> blankFace;
    /// "Head wrapped": turns of bandage round a swollen head, closed over the face and the crown,
    /// loose at the back and sides where the head shows between them (its own material). From the
    /// front the device shows no warm face in it, from behind warm stripes where a hood is cold.
    std::shared_ptr<const engine::Mesh> bandagedHead;
    /// The guard's rifle, in its own space: grip at the origin, barrel along +Z, top along +Y
    /// (gear material).
    std::shared_ptr<const engine::Mesh> rifle;
};

/// Below this many pixels per metre of the view a figure's parts are drawn from their far
/// stand-ins, with half the segments: about 26 m away from the tower at the normal field of view
/// and 720 lines, where a limb is two or three pixels wide; zoomed in, twice as far.
inline constexpr float kFarPixelsPerMetre = 24.0f;
/// Below this many the far stand-ins give way to the farthest ones: three-sided limbs, no small
/// details; about 31 m from the tower at the normal field of view (all the yard beyond the first
/// rows), where a limb is two pixels wide and its third side cannot show.
inline constexpr float kFarthestPixelsPerMetre = 20.0f;

/// Every mesh comes with its far stand-in (Mesh::LowDetail), the same shape with fewer triangles,
/// which comes with the farthest one in turn.
std::shared_ptr<const FigureMeshes> KitMeshes(const CharacterLook& look, Outfit outfit);

}  // namespace content

#pragma once

#include "content/character/CharacterLook.h"
#include "content/character/CharacterMeshes.h"
#include "content/character/CharacterMotions.h"
#include "engine/core/Template.h"
#include "game/AbnormalType.h"

#include <string>

namespace content {

/// The character kit: every person in the yard is built by these templates from primitives, on
/// one skeleton of named joints posed by an Animator.
///
/// A figure is: the root (tag "CanMark", a CapsuleCollider on the game's people layer (layers::People()), the
/// Animator, a CharacterRig, and its game component), the joint objects under it named as the
/// skeleton's joints, and under each joint that carries meshes one part object drawing them with
/// one renderer, a slot per mesh, clothing before skin ("chest clothes", "hand.L skin", "neck
/// clothes and skin"). All the parts of one figure share three material instances, the body
/// (skin), the clothing and the gear (the respirator, the rifle), so what the game sets on one
/// reaches the whole body or the whole clothing; parts of figures of one look share meshes, so a
/// crowd costs one instanced draw per part mesh.
///
/// The one rule of the lookout's night vision holds for every figure: the living glow, what is
/// not alive stays cold. Only the body material has an emission colour (CharacterLook::skinGlow);
/// the clothing, the gear and the look anomalies' own materials (the blank face, the bandages)
/// have none, so whichever of them night vision switches on, only the skin shines in the device.
///
/// The game tints slot 0 of m_Renderer and m_Renderer1 and switches night vision on every slot
/// of both: the kit sets m_Renderer to the first part that wears the clothing in slot 0 over the
/// skin in a later one (an evacuee's neck in the coat's collar; a guard's head and the helmet it
/// never takes off; the long coat's high collar round the neck), and m_Renderer1 to the chest
/// (clothing only). So the clothes take the colour, the faces and hands keep theirs, and night
/// vision reaches the skin.
///
/// An evacuee also has, under "head": "Mask" (its part "Covering": hood, and respirator where the
/// outfit has one; shown), "Face" and "WrappedHead" (the look anomalies, hidden; both read from
/// every side, see FigureMeshes); under the root "Distortion" (hidden) with its own wider
/// collider; and a disabled NavMeshAgent for the walk back.

/// A kind of figure; the templates below are specs of it. A new variant is a new spec.
struct FigureSpec {
    enum class Role { Evacuee, Guard };

    std::string name = "Evacuee";
    Role role = Role::Evacuee;
    CharacterLook look;
    Outfit outfit = Outfit::EvacuationCoat;
    IdleStyle idle = IdleStyle::Calm;
    /// The figure is itself the night's anomaly: marking it is correct.
    bool abnormal = false;
    /// False: the game's clothing tints (hard mode, the coloured-clothes anomalies) leave it alone.
    bool canChangeColour = true;
};

/// Metres; the evacuees' capsule and agent radius.
inline constexpr float kPersonRadius = 0.3f;
/// Metres; the distortion's capsule is wider so the aim finds it before the evacuee's own.
inline constexpr float kDistortionRadius = 0.42f;

engine::Template FigureTemplate(const FigureSpec& spec);

engine::Template EvacueeTemplate(const CharacterLook& look = CharacterLook::Evacuee());
engine::Template GuardTemplate(const CharacterLook& look = CharacterLook::Guard());
/// Kind 8: an evacuee whose every idle shakes its head.
engine::Template HeadShakerTemplate(const CharacterLook& look = CharacterLook::Evacuee());
/// Kind 31: a tall figure in a black long coat and a wide hat.
engine::Template MysteriousPersonTemplate(const CharacterLook& look = CharacterLook::MysteriousPerson());

/// The kit's figure that stands in for an evacuee (or a guard) for anomaly `kind`; empty when the
/// kit has none for it (the anomaly brings its own model).
engine::Template AnomalyTemplate(AbnormalType kind);

}  // namespace content

#pragma once

#include "content/character/MonsterLook.h"
#include "content/character/MonsterMotions.h"

class Monster;

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace content {

/// A kind of monster figure, as the placed monsters' templates define it.
struct MonsterFigureDef {
    MonsterLook look;
    MonsterStance stance = MonsterStance::Hunched;
    /// Shot, its "Death" fall goes forwards, else backwards: away from the tower that shot it.
    bool fallsForwards = false;
    /// A human skull worn on the crown: bone, not alive, so cold in the night vision device.
    bool skull = false;
};

/// Metres; the box round a collapsing monster's whole body (its own space, standing straight),
/// which lands flat on its front or its back with the limbs spread in its plane.
inline constexpr glm::vec3 kMonsterBodySize{0.60f, 2.35f, 0.26f};

/// Builds a monster's figure under `monster`'s object and wires `monster` to it: its animator,
/// and when it has no death pose (set DeathPose first) the body that falls when it is shot.
/// The monster's object stands where its feet are, or, clinging, at the foot of the wall, facing
/// out of it; it keeps the markable collider, which is the template's.
///
/// The figure is the object "MonsterFigure" holding the Animator, the LivingGlow and, without a
/// death pose, a kinematic RigidBody with a box round the whole body (kMonsterBodySize; on the
/// layer rays ignore, so the aim finds the monster itself) and the ShotCollapse that throws it
/// down. Under it the kit's joint objects, and under each joint that carries a mesh one part
/// ("<joint> skin") drawing it with the figure's one skin material; the head's part draws the
/// eyes in a second slot, with the eyes' own material, and the skull is "Skull" under "head",
/// with its own bone material. Every monster of a look shares its meshes.
engine::Object* BuildMonsterFigure(engine::Scene& scene, const MonsterFigureDef& figureDef, Monster& monster);

}  // namespace content

#pragma once

#include "engine/core/Template.h"

namespace content {

/// The sniper on the roof of the house across the road, lying prone at the roof's edge behind a
/// long rifle, looking over the yard: there on every night but one. The place is the roof's edge
/// under the sniper's chest, facing the yard. Not markable.
engine::Template SniperTemplate();
/// The sniper killed (狙击手被杀): the same man at the same place, slumped over the roof's edge,
/// an arm hanging down the wall, the rifle fallen on the parapet, a dark stain running down the
/// bricks. Markable.
engine::Template DeadSniperTemplate();
/// The flag with the wrong content (旗帜内容错误): the flag over the gate, black, with a pale eye
/// where the checkpoint's blue was. The place is the flag's middle, facing the tower. Markable.
engine::Template WrongFlagTemplate();
/// The hands reaching out of the wall (墙壁伸出手): grey arms pushing out of a wall's inner face,
/// fingers spread, about a man's height up, living skin that glows in night vision. The place is
/// the foot of the wall, looking out of it into the yard. Markable.
engine::Template WallHandsTemplate();

}  // namespace content

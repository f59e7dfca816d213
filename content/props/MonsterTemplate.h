#pragma once

#include "engine/core/Template.h"
#include "game/AbnormalType.h"

namespace content {

/// The placed monsters: 背身怪物 (its back to the tower), 头顶骷髅怪物 (a skull on its head),
/// 对面二楼怪物 (in a window of the house across the road), 车旁怪物 (beside the car) and 爬墙怪物
/// (on a wall). Empty for any other kind.
engine::Template MonsterTemplate(AbnormalType kind);

/// A concrete slab on two brackets under a window, high up a house: where 对面二楼怪物 stands, put
/// there on every night so that it gives nothing away. Its top is at the place's height; nothing
/// collides with it, so a shot monster falls clear of it.
engine::Template WindowLedgeTemplate();

}  // namespace content

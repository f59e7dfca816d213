#pragma once

#include "engine/core/Template.h"
#include "game/AbnormalType.h"

namespace content {

// The figures that stand in for an evacuee or a guard on the night of a replacing kind. Each is
// empty for a kind it does not build; content::AnomalyTemplate asks them in turn.

/// Creatures wearing the crowd's shape: 狼人, 隐身怪物, 变异怪物, 鳄鱼怪物, 变异怪物2.
engine::Template CreatureReplacement(AbnormalType kind);
/// People who are not people, or not only: 杀手, 骷髅士兵, 宇航服怪物, 干尸怪物, 无头怪物, 大肚子.
engine::Template DisguisedReplacement(AbnormalType kind);
/// A guard who is not one: 守卫头上长角.
engine::Template GuardReplacement(AbnormalType kind);

}  // namespace content

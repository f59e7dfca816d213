#pragma once

#include "engine/core/Template.h"

namespace content {

/// The time bomb of the yard: a satchel of three charges strapped to a box with a timer whose red
/// lamp blinks, set down on the ground. Its collider is markable; it ticks on its own positional
/// source (the audio manager's "BombTick" and "BombExplosion", if the scene has one) at 20, 15,
/// 10, 6, 4, 3, 2 and 1 s left of its 30 s, and bursts into a fireball when it goes off.
engine::Template BombTemplate();

}  // namespace content

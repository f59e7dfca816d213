#pragma once

#include "engine/core/Template.h"

namespace content {

/// A person hanging from a street lamp: a bracket bolted round the pole at 5 m reaches 1.3 m
/// towards the tower (+Z; the place is the foot of the pole), and from it, on a rope, an evacuee
/// in the crowd's coat turns slowly and sways. Dead, so cold in the night vision device. The
/// object with HangOb is the body, markable through its own box; shot, the rope parts under the
/// knot and the body falls to the ground and lies there.
engine::Template HangingBodyTemplate();

}  // namespace content

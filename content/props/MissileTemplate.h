#pragma once

#include "engine/core/Template.h"

namespace content {

/// The incoming missile: it flies from where it is placed straight at the yard's impact point,
/// its flight sound on its own positional source, a trail behind it, and bursts when shot down.
engine::Template MissileTemplate();

}  // namespace content

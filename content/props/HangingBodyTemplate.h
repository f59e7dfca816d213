#pragma once

#include "engine/core/Template.h"

namespace content {

/// A person hanging from a street lamp's arm; the place is the foot of the lamp. Shot, the body
/// drops.
engine::Template HangingBodyTemplate();

}  // namespace content

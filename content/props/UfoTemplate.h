#pragma once

#include "engine/core/Template.h"

namespace content {

/// The flying saucer: a flat grey disc 7 m across with a pale glowing dome and a ring of lamps
/// under its rim, turning slowly; markable over its whole disc.
engine::Template UfoTemplate();

}  // namespace content

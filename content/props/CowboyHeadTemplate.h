#pragma once

#include "engine/core/Template.h"

namespace content {

/// The giant cowboy head: a head 5 m tall in a wide-brimmed hat, peering over a wall of the yard
/// with pale eyes; markable over the whole head. It does nothing: it is there.
engine::Template CowboyHeadTemplate();

}  // namespace content

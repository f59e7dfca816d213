#pragma once

#include "engine/core/Template.h"

namespace content {

/// An eye grown on the right half of the sign across the road, looking at the tower; the place is
/// the sign board's centre, facing the tower.
engine::Template SignEyeTemplate();

}  // namespace content

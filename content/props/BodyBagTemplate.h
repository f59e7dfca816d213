#pragma once

#include "engine/core/Template.h"

namespace content {

/// A body bag lying still on a stretcher: the yard's scenery, not markable.
engine::Template StretcherTemplate();
/// The same stretcher with a bag that twists and shakes (markable; it is the anomaly), drawn into
/// the heat haze's mask so the screen ripples over it. Marked, the bag bursts.
engine::Template TwistingBodyBagTemplate();

}  // namespace content

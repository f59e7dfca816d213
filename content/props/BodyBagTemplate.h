#pragma once

#include "engine/core/Template.h"

namespace content {

/// A body bag lying still on a folding stretcher, across the view of whoever the place faces
/// (+Z): the yard's scenery, not markable.
engine::Template StretcherTemplate();
/// The same stretcher with a bag that twists and shakes in fits (markable through a box round
/// the bag on the root; it is the anomaly). Between the fits, and before the first, it is the
/// still one's twin, drawn with the very same meshes and materials. An invisible stand-in round
/// the bag on the heat haze's layer confines the screen's ripple to the air over it. Marked, the
/// bag bursts: dark fluid, shreds and a puff, then tatters on the canvas and a pool under it.
engine::Template TwistingBodyBagTemplate();

}  // namespace content

#pragma once

#include "engine/core/Template.h"

namespace content {

/// How the lookout's signal flare looks and flies; the scene that fires it sets the numbers.
struct SignalFlareLook {
    /// Metres per second out of the pistol.
    float launchSpeed = 26.0f;
    /// Intensity of the burst's flash when it lights up the yard.
    float burstFlash = 9.0f;
};

/// The signal flare: a glowing red shell with its own light and a smoke trail, which bursts into
/// sparks and a fading flash (SignalFlare does the flying and the bursting).
engine::Template SignalFlareTemplate(const SignalFlareLook& look = {});

}  // namespace content

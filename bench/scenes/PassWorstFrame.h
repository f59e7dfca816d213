#pragma once

#include "bench/scenes/RenderedYard.h"
#include "engine/render/FrameStats.h"

/// The longest frame of a night with a pass, and what made the driver compile in it.
struct PassWorstFrame {
    double milliseconds = 0.0;
    /// Frame of the night it was, from the press of "Pass".
    int frame = -1;
    /// Draws of the night that were the first of their program and state (see FrameStats).
    int firstDraws = 0;
    int firstDrawsInWorst = 0;

    /// Settles the yard for half a second, then plays the night of a pass (the first-person pass,
    /// the flare's launch, flight and burst, the start of the walk back) frame by frame.
    explicit PassWorstFrame(RenderedYard& yard) {
        yard.Run(30);
        yard.platform.GetInput().PressButton("Pass");
        yard.platform.GetInput().ReleaseButton("Pass");
        for (int i = 0; i < 60 * 8; ++i) {
            const double ms = yard.TimedFrame();
            const int drawn = yard.Render().Stats().firstDraws;
            firstDraws += drawn;
            if (ms <= milliseconds) continue;
            milliseconds = ms;
            frame = i;
            firstDrawsInWorst = drawn;
        }
    }
};

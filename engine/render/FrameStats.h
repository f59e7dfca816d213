#pragma once

#include <cstdint>

namespace engine {

/// What the last frame cost. The overlay (F3) shows it and the benchmarks read it.
struct FrameStats {
    int drawCalls = 0;
    std::int64_t triangles = 0;
    /// Mesh instances drawn by the cameras (every part of every person counts).
    int instances = 0;
    /// Instanced draws of the camera queues (what instancing reduced the instances to).
    int batches = 0;
    int cameras = 0;
    int lights = 0;
    int passes = 0;
    /// Draws that were the first of their program and draw state: the driver compiled code for
    /// each, a hitch when its shader cache is empty. 0 in the frames after a warm-up.
    int firstDraws = 0;
    /// Draws of a batch whose own light-count variant was never drawn in its state, with the
    /// generic variant (a loop over the lights, slower on a CPU rasteriser) standing in.
    int genericStandIns = 0;
    /// Milliseconds the calling thread spent recording the frame, up to handing it to the GPU.
    double cpuMilliseconds = 0.0;
};

}  // namespace engine

#pragma once

namespace engine {

/// Process-wide settings a program that renders with the engine makes once, first thing in main,
/// before any thread or GL context exists.
///
/// The allocator keeps freed memory in the process: Mesa's software rasteriser allocates and
/// frees its vertex and binning buffers (hundreds of kilobytes each) every draw, and with glibc's
/// defaults whether they come back as fresh mappings depends on the order of the first frames. In
/// one run in two every frame then faults in tens of megabytes of new pages and takes half as long
/// again. It costs nothing with a GPU driver.
void TuneProcessForRendering();

}  // namespace engine

namespace engine {

/// Milliseconds since the kernel started this process (Linux: its start time in /proc, to the
/// clock tick, 10 ms); 0 where that cannot be read. For start-up figures in the log.
double MillisecondsSinceProcessStart();

}  // namespace engine

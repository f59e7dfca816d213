#pragma once

#include <cstdint>

namespace engine {

/// How much of its variant space the renderer compiles while a scene loads (Renderer::Prewarm).
/// Every material gets its generic light variant, which draws any set of lights; a batch that
/// needs a light count of its own gets that count's variant as well only when the batch is heavy
/// enough for the faster variant to matter. Each such variant is 50 to 150 ms of compiling on
/// llvmpipe without a shader cache (the yard's load has room for a handful), and the generic one
/// costs the yard's frame about a tenth more if it draws everything, nearly all of it on the
/// ground, the walls and the crowd.
struct WarmupSettings {
    /// Share of the image (the batches' bounds over distance, squared, summed) from which a light
    /// count gets its own variant: the yard's ground tiles and walls are 0.5 and more, lamps,
    /// windows and faces below 0.001.
    float ownVariantCoverage = 0.01f;
    /// Vertices per frame (all instances) from which a light count of far stand-ins, lit per
    /// vertex on this thread, gets its own variant: the yard's crowd draws 25,000 to 50,000 per
    /// light count.
    std::uint32_t ownVariantVertices = 10000;
};

}  // namespace engine

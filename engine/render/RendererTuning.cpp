/*
 * Chooses the renderer's defaults from the GL renderer string. The software preset is the struct's
 * own member initialisers, and the GPU preset starts from the same values and overrides four. A
 * string with no known software name, an empty one included, gets the GPU preset.
 */
#include "engine/render/RendererTuning.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace engine {

RendererTuning RendererTuning::SoftwareRasteriser() { return {}; }

RendererTuning RendererTuning::Gpu() {
    RendererTuning t;
    // Fields not set here, such as maxFrameLights and temporaryIdleFrames, keep their header
    // defaults, so changing those affects both presets.
    t.mergedMeshVertices = 0;
    t.flushLightBatchesEarly = false;
    t.vertexLightLevel = -1.0f;
    t.lightStandInsPerVertex = false;
    return t;
}

bool RendererTuning::IsSoftwareRasteriser(std::string_view glRenderer) {
    std::string lower(glRenderer);
    // The names below are lower case, so "SwiftShader" matches only after this; the unsigned char
    // parameter keeps bytes above 127 from reaching tolower as negative values, which is
    // undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Mesa's CPU drivers (also behind zink and the D3D12 layer), Google's and Apple's, and the
    // Windows fallback.
    constexpr std::string_view kSoftware[] = {"llvmpipe", "softpipe", "lavapipe", "swrast", "swiftshader",
                                              "software rasterizer", "basic render driver", "gdi generic"};
    return std::any_of(std::begin(kSoftware), std::end(kSoftware),
                       [&](std::string_view name) { return lower.find(name) != std::string::npos; });
}

RendererTuning RendererTuning::ForDevice(std::string_view glRenderer) {
    return IsSoftwareRasteriser(glRenderer) ? SoftwareRasteriser() : Gpu();
}

}  // namespace engine

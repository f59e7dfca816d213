#include "engine/render/RenderQuality.h"

#include <algorithm>

namespace engine {

int RenderQuality::ClampLevel(int level) { return std::clamp(level, kLow, kHigh); }

RenderQuality RenderQuality::ForLevel(int level, bool softwareRasteriser) {
    RenderQuality q;
    switch (ClampLevel(level)) {
        case kLow:
            // Fewer pixels first, then fewer lights per pixel: lights as bright as a small glow
            // are summed per vertex, and the frame keeps its eight strongest lights as seen from
            // the camera.
            q.maxRenderRows = softwareRasteriser ? 540 : 720;
            q.vertexLightLevel = 1.25f;
            q.maxVertexLights = 6;
            q.lightStandInsPerVertex = true;
            q.maxFrameLights = 8;
            break;
        case kHigh:
            // Every light and every far stand-in per pixel; a GPU also smooths edges.
            q.vertexLightLevel = -1.0f;
            q.lightStandInsPerVertex = false;
            q.samples = softwareRasteriser ? 1 : 4;
            break;
        default: break;
    }
    return q;
}

RendererTuning RenderQuality::Tune(RendererTuning device) const {
    if (vertexLightLevel) device.vertexLightLevel = *vertexLightLevel;
    if (maxVertexLights) device.maxVertexLights = *maxVertexLights;
    if (lightStandInsPerVertex) device.lightStandInsPerVertex = *lightStandInsPerVertex;
    if (maxFrameLights) device.maxFrameLights = *maxFrameLights;
    return device;
}

}  // namespace engine

#pragma once

#include "engine/render/RendererTuning.h"

#include <optional>

namespace engine {

/// What a quality preset changes of the renderer, on top of the heuristics of the device it draws
/// with (RendererTuning::ForDevice): the settings screen offers the presets and the boot step picks
/// one per device. Medium changes nothing, so a device keeps the frame it was tuned and measured
/// for. Figures are the yard's at 1280x720 on llvmpipe at two rasteriser threads, medium first:
/// the walk back 20.9 ms (low 20.0, high 24.5), zoomed in with night vision 55.6 ms (low 40.4,
/// high 54.7); medium at render scale 0.5: 16.1 and 25.9 ms.
struct RenderQuality {
    static constexpr int kLow = 0;
    static constexpr int kMedium = 1;
    static constexpr int kHigh = 2;

    /// Rows of the 3D frame at most (0: the window's own); the smaller of this and the game's own
    /// limit (RenderSystem::SetRenderHeightLimit) wins. Pixels are most of a software
    /// rasteriser's frame with screen effects on, and a limit keeps a full-screen window as cheap
    /// as a small one; the stretch onto the window costs a pass of its own (see RenderResolution).
    int maxRenderRows = 0;
    /// Samples per pixel of the camera target (1: none), resolved before the frame is stretched
    /// onto the window. Smooths the edges of the crowd and the yard where the GPU does it for
    /// little; a software rasteriser shades every sample and never gets it.
    int samples = 1;
    /// Replaces RendererTuning::vertexLightLevel: which lights are dim enough to be summed per
    /// vertex (negative: none). High shades the moon and the resting explosion light per pixel
    /// over the whole ground, and the far stand-ins too: 3.6 ms of the walk back.
    std::optional<float> vertexLightLevel;
    /// Replaces RendererTuning::maxVertexLights: low lets a draw sum more of the dim lights it
    /// meets per vertex instead of per pixel.
    std::optional<int> maxVertexLights;
    /// Replaces RendererTuning::lightStandInsPerVertex: high lights the far stand-ins per pixel
    /// like everything else.
    std::optional<bool> lightStandInsPerVertex;
    /// Replaces RendererTuning::maxFrameLights: each light past the strongest few costs every
    /// pixel it reaches; low keeps 8.
    std::optional<int> maxFrameLights;

    /// `level` within kLow..kHigh.
    static int ClampLevel(int level);
    /// The preset `level` (clamped) for a device that is (or is not) a software rasteriser.
    /// Low: at most 540 rows on a software rasteriser (720 on a GPU), glows as bright as 1.25
    /// summed per vertex and at most 8 lights a frame (the yard's lamps stay per pixel; the yard
    /// has 9 lights and the two light changes measure within noise there, they count in nights
    /// of flares and explosions). Medium: the device's own. High: every light and stand-in per
    /// pixel, and 4 samples on a GPU.
    static RenderQuality ForLevel(int level, bool softwareRasteriser);
    /// `device` with what this preset replaces.
    RendererTuning Tune(RendererTuning device) const;
};

}  // namespace engine

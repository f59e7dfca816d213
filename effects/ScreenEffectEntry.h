#pragma once

#include "engine/render/RendererFeature.h"

/// An entry in the game's renderer feature list that the distortion anomalies switch on and off by
/// name ("AirDistortion", "RenderMask"). It adds no pass: the heat-haze and mask passes are not
/// built yet, so switching it only records the state the controller and the anomalies rely on.
class ScreenEffectEntry final : public engine::RendererFeature {
public:
    using RendererFeature::RendererFeature;
    void AddRenderPasses(engine::RenderPassQueue&, const engine::CameraFrame&) override {}
};

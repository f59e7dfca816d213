#pragma once

#include "engine/render/RendererData.h"

#include <memory>

/// The game's renderer asset: the feature list the renderer runs for every camera, shared by the
/// app (which renders with it) and the game scene (whose controller and anomalies switch its
/// entries). Made on first use, with both screen effects off.
const std::shared_ptr<engine::RendererData>& GameRendererData();

#pragma once

#include <string_view>

namespace engine {
class RendererData;
}  // namespace engine

/// The screen effects the distortion anomalies switch, found in the renderer's feature list by a
/// part of their name, as the renderer asset names them ("RenderMaskFeature" holds "RenderMask").
namespace features {

inline constexpr std::string_view kRenderMask = "RenderMask";
inline constexpr std::string_view kAirDistortion = "AirDistortion";

/// Switches the first feature of `data` whose name contains `part`; nothing when there is none
/// (or no data).
void SetActive(engine::RendererData* data, std::string_view part, bool active);

}  // namespace features

/*
 * Fetches a scene's lighting settings, adding default ones when the scene has none.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

RenderSettings& RenderSettings::Of(Scene& scene) {
    if (RenderSettings* s = scene.GetService<RenderSettings>()) return *s;
    return scene.AddService(std::make_unique<RenderSettings>());
}

}  // namespace engine

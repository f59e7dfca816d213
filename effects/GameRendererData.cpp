/*
 * Builds the feature list on the first call and returns that same object afterwards, so one
 * caller's switches reach the others.
 */
#include "effects/GameRendererData.h"

#include "effects/DistortionFeatures.h"
#include "effects/NightVisionFeature.h"

const std::shared_ptr<engine::RendererData>& GameRendererData() {
    static const std::shared_ptr<engine::RendererData> data = [] {
        auto d = std::make_shared<engine::RendererData>();
        AddDistortionFeatures(*d);
        d->AddFeature<NightVisionFeature>().SetActive(false);
        return d;
    }();
    return data;
}

#include "effects/GameRendererData.h"

#include "effects/FeatureNames.h"
#include "effects/ScreenEffectEntry.h"

const std::shared_ptr<engine::RendererData>& GameRendererData() {
    static const std::shared_ptr<engine::RendererData> data = [] {
        auto d = std::make_shared<engine::RendererData>();
        d->AddFeature<ScreenEffectEntry>(std::string(features::kRenderMask) + "Feature").SetActive(false);
        d->AddFeature<ScreenEffectEntry>(std::string(features::kAirDistortion) + "Feature").SetActive(false);
        return d;
    }();
    return data;
}

#include "effects/GameRendererData.h"

#include "effects/ScreenEffectEntry.h"

const std::shared_ptr<engine::RendererData>& GameRendererData() {
    static const std::shared_ptr<engine::RendererData> data = [] {
        auto d = std::make_shared<engine::RendererData>();
        d->AddFeature<ScreenEffectEntry>("RenderMaskFeature").SetActive(false);
        d->AddFeature<ScreenEffectEntry>("AirDistortionFeature").SetActive(false);
        return d;
    }();
    return data;
}

#include "effects/GameRendererData.h"

#include "effects/DistortionFeatures.h"

const std::shared_ptr<engine::RendererData>& GameRendererData() {
    static const std::shared_ptr<engine::RendererData> data = [] {
        auto d = std::make_shared<engine::RendererData>();
        AddDistortionFeatures(*d);
        return d;
    }();
    return data;
}

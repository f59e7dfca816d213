/*
 * Switches a renderer feature on or off, looking it up by name on every call.
 */
#include "effects/FeatureNames.h"

#include "engine/render/RendererData.h"

namespace features {

void SetActive(engine::RendererData* data, std::string_view part, bool active) {
    // Null data and an unmatched name both give a null feature, skipped without a log.
    if (engine::RendererFeature* feature = data ? data->FeatureContaining(part) : nullptr) feature->SetActive(active);
}

}  // namespace features

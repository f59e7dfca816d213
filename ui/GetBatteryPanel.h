#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
class Object;
}  // namespace engine

/// The offer to refill the night-vision battery: pops in with a bounce, refills on request.
class GetBatteryPanel : public engine::Component {
public:
    static constexpr float kPopSeconds = 0.3f;

    engine::Ref<engine::CanvasGroup> canvasGroup;
    /// The dialog body that scales in and out.
    engine::Ref<engine::Object> bg;
    engine::Ref<engine::Button> adBtn;
    engine::Ref<engine::Button> closeBtn;

    void SetActive(bool isActive);
    /// Fills the battery at once; no advertisement is shown and the host is not called.
    void ChargeBattery();

protected:
    void Awake() override;
    void Start() override;
};

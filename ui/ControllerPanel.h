#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
class ControlButton;
class Image;
class Object;
class Slider;
class Text;
}  // namespace engine

/// The in-game HUD of the scope: the action buttons of the on-screen controls, the zoom bar, the
/// battery, the run time, the feedback pictures, the scope mask, the aim sign and the pause button.
/// Holds no game state: the viewpoint and the controller tell it what to show. A hidden control
/// button cannot be pressed, so what is shown here is what the player may do.
class ControllerPanel : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::ControlButton> passBtn;
    engine::Ref<engine::ControlButton> markBtn;
    engine::Ref<engine::ControlButton> speedUpBtn;
    engine::Ref<engine::ControlButton> nightVisionBtn;
    engine::Ref<engine::Object> speedUpHL;
    engine::Ref<engine::Object> zoomHL;
    engine::Ref<engine::Object> nightVisionHL;
    engine::Ref<engine::Object> passAnimation;
    engine::Ref<engine::Object> markAnimation;
    /// The camera's field of view in degrees; its range must hold 30..60.
    engine::Ref<engine::Slider> zoomBar;
    engine::Ref<engine::Image> nightVisionTimeBar;
    engine::Ref<engine::Text> nightVisionTimeText;
    engine::Ref<engine::Text> gameTimeText;
    engine::Ref<engine::CanvasGroup> zoomMask;
    engine::Ref<engine::Image> maskSign;
    engine::Ref<engine::Button> pauseBtn;

    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kZoomMaskSeconds = 0.4f;
    static constexpr float kPassFeedbackSeconds = 1.5f;
    static constexpr float kMarkFeedbackSeconds = 1.2f;

    void SetActive(bool isActive);
    void SetZoomMask(bool isZoom);
    void SetZoomBarValue(float value);
    void SetPassBtn(bool isShow);
    void SetMarkSignCol(bool isShow);
    void SetMarkBtn(bool isShow);
    void SetSpeedUpBtn(bool isShow);
    void SetNightVisionBtn(bool isShow);
    void SetZoomHL(bool isShow);
    void SetSpeedUpHL(bool isShow);
    void SetNightVisionHL(bool isShow);
    void SetPassAnimation(bool isShow);
    void SetMarkAnimation(bool isShow);
    void SetNightVisionTime(float value, float maxValue);
    void SetGameTime(float time);

    /// What the pause button does: hide the HUD, open the settings panel, tell the host.
    void OnPause();

protected:
    void Start() override;
};

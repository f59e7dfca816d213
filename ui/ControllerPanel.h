#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <string_view>
#include <vector>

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
    /// The run's counts as the yard's scoreboard shows them, readable from the tower: counted
    /// nights of 14, anomalies found, and the wrong marks the guards absorbed of 3. May be empty.
    engine::Ref<engine::Text> evacNightText;
    engine::Ref<engine::Text> findAbnormalText;
    engine::Ref<engine::Text> guardDamageText;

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
    /// The counts of the scoreboard, repeated on the HUD.
    void SetEvacNight(int nights);
    void SetFindAbnormal(int found);
    void SetGuardDamage(int damage);

    /// The HUD is up and takes touches, and no result or battery panel is in front of it: the
    /// view may be turned, and a click on it may grab the mouse for looking.
    bool InFront() const;
    /// Whether the action `control` (a name of game/ControlNames.h) can be used now: exactly when
    /// a finger could touch its on-screen control, which is shown, under groups that take touches,
    /// with the HUD in front. Keys, pads and the mouse follow this, so every device has the same
    /// actions. An action the HUD has no control for follows InFront() alone.
    bool ControlAvailable(std::string_view control) const;

    /// What the pause button does: hide the HUD, open the settings panel, tell the host.
    void OnPause();

protected:
    void Start() override;
    /// Frees a grabbed mouse while a panel is in front (and lets a click on the view grab it again
    /// once the HUD is back), so every panel that takes touches can be clicked.
    void LateUpdate() override;
    void OnDisable() override;

private:
    void FindControls();

    /// Every on-screen control of the HUD (its own fields and the scene's zoom button alike),
    /// gathered when it starts.
    std::vector<engine::Ref<engine::ControlButton>> m_Controls;
};

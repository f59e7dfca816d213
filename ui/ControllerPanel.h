#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "ui/ControlHints.h"

#include <glm/glm.hpp>

#include <string>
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

/// Where a control stands in the HUD, as RectTransform::Place takes it (canvas units).
struct ControlPlace {
    glm::vec2 anchor{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};

/// One on-screen control in both of its looks: the same control button, laid out as a big
/// button for fingers or as a small hint that names its keys (a mouse can click either).
struct ControlFaces {
    engine::Ref<engine::ControlButton> control;
    /// Shown as a button: its frame and big label.
    engine::Ref<engine::Object> buttonFace;
    /// Shown as a hint: "[E] PASS", the controls bound to the action, then `label`.
    engine::Ref<engine::Text> hintText;
    std::string label;
    /// The phrase `label` was translated from; when set, the hint follows a change of language.
    std::string labelKey;
    ControlPlace button;
    /// The hint's width is its text's, plus a margin; `hint.size.x` is ignored.
    ControlPlace hint;
};

/// The in-game HUD of the scope: the action buttons of the on-screen controls, the zoom bar, the
/// battery, the run time, the feedback pictures, the scope mask, the aim sign and the pause button.
/// Holds no game state: the viewpoint and the controller tell it what to show. A hidden control
/// button cannot be pressed, so what is shown here is what the player may do.
///
/// The controls follow the device used last (controlhints::StyleAfterFrame): buttons after a
/// finger, key hints after the keyboard or mouse, pad hints after the stick. A run starts with
/// buttons on a phone and key hints on a desktop.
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
    /// The camera's field of view in degrees; its range must hold 10..60.
    engine::Ref<engine::Slider> zoomBar;
    engine::Ref<engine::Image> nightVisionTimeBar;
    engine::Ref<engine::Text> nightVisionTimeText;
    engine::Ref<engine::Text> gameTimeText;
    engine::Ref<engine::CanvasGroup> zoomMask;
    /// The aim sign: its rect and its colour. Its own image is clear; the images under it are its
    /// four ticks, which take its colour, kAimTickLength long and pointing in from its edges at
    /// an open centre that spans kAimHollowDegrees of the view at any zoom (the sign is sized
    /// every frame from the main camera's field of view).
    engine::Ref<engine::Image> maskSign;
    engine::Ref<engine::Button> pauseBtn;
    /// The run's counts as the yard's scoreboard shows them, readable from the tower: counted
    /// nights of 14, anomalies found, and the wrong marks the guards absorbed of 3. May be empty.
    engine::Ref<engine::Text> evacNightText;
    engine::Ref<engine::Text> findAbnormalText;
    engine::Ref<engine::Text> guardDamageText;
    /// Every action's control in its two looks. May be empty (no control changes its look).
    std::vector<ControlFaces> controlFaces;

    static constexpr float kFadeSeconds = 0.3f;
    /// Degrees of view across the aim sign's open centre, at every zoom: more than the widest
    /// head of the yard spans from the tower at its nearest (a bandaged head of a large hard-mode
    /// evacuee, 0.39 m at 28 m: 0.8 degrees), so the sign never covers the head it is on.
    static constexpr float kAimHollowDegrees = 1.2f;
    /// Canvas units of each of the aim sign's ticks, along and across.
    static constexpr float kAimTickLength = 36.0f;
    static constexpr float kAimTickWidth = 4.0f;
    /// Canvas units of a hint's text, and of margin around it.
    static constexpr float kHintFontSize = 28.0f;
    static constexpr float kHintPadding = 16.0f;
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

    ControlStyle Style() const { return m_Style; }
    /// Lays every control out in `style`, the hints naming the controls bound now (so a rebinding
    /// shows at the next change of style, or when set again).
    void SetStyle(ControlStyle style);

protected:
    void Start() override;
    /// Follows the device used in this frame.
    void Update() override;
    /// Frees a grabbed mouse while a panel is in front (and lets a click on the view grab it again
    /// once the HUD is back), so every panel that takes touches can be clicked. Sizes the aim sign
    /// for the field of view the frame ends with.
    void LateUpdate() override;
    void OnDisable() override;

private:
    void FindControls();
    void FitAimSign();

    /// Every on-screen control of the HUD (its own fields and the scene's zoom button alike),
    /// gathered when it starts.
    std::vector<engine::Ref<engine::ControlButton>> m_Controls;
    /// The aim sign's ticks, gathered when the HUD starts.
    std::vector<engine::Ref<engine::Image>> m_AimTicks;
    ControlStyle m_Style = ControlStyle::Buttons;
};

#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "engine/core/Tween.h"

#include <glm/glm.hpp>

#include <string_view>

namespace engine {
class Camera;
class Object;
}  // namespace engine
class CanMark;
class ControllerPanel;

/// The lookout's post: turns the view from the look controls, aims, zooms, runs the night vision
/// and its battery, speeds the night up, and takes the night's decision (mark or pass).
class Player : public engine::Component {
public:
    const int PASS = engine::Animator::StringToHash("Pass");
    /// Vertical field of view, degrees: zoomed out, and where the zoom button zooms in to. The zoom
    /// bar and the mouse wheel reach from the widest to the narrowest, where a head at 55 m is
    /// about 16 pixels tall at 720p (5 at the button's 30 degrees).
    static constexpr float kWidestFov = 60.0f;
    static constexpr float kZoomedFov = 30.0f;
    static constexpr float kNarrowestFov = 10.0f;
    /// The field of view one notch of the mouse wheel up multiplies by while zoomed (down divides).
    static constexpr float kWheelZoomStep = 0.85f;
    static constexpr float kZoomSeconds = 0.4f;
    static constexpr float kZoomLockSeconds = 0.4f;
    static constexpr float kFlareDelay = 1.5f;
    static constexpr float kWalkAfterFlare = 3.0f;
    static constexpr float kFlareHearing = 500.0f;

    /// The first-person model; hidden while zoomed in.
    engine::Ref<engine::Animator> animator;
    /// Zoomed out, and the reference field of view for the turn speed.
    float maxFov = kWidestFov;
    /// The pitch pivot, origin and direction of the aim ray; carries the camera.
    engine::Ref<engine::Object> firstPensonTrans;
    /// Degrees per second per unit of input at full field of view; in proportion to the field of
    /// view narrower (see DegreesPerLookUnit).
    float rotateSpeed = 25.0f;
    float angleXRange = 90.0f;
    float MaxNightVisionTime = 200.0f;
    bool MarkCorrect = false;
    engine::Template signalFlarePre;
    engine::Ref<engine::Object> signalFlareSpawn;

    bool IsZoom() const { return m_IsZoom; }
    void SetIsZoom(bool v);
    bool IsSpeedUp() const { return m_IsSpeedUp; }
    void SetIsSpeedUp(bool v);
    bool IsNightVision() const { return m_IsNightVision; }
    void SetIsNightVision(bool v);
    /// Seconds of night vision left.
    float NightVisionTime() const { return m_NightVisionTime; }
    void SetNightVisionTime(float t);

    void ChargeBattery();
    void CameraShark();
    /// Sets the main camera's field of view, kept within [kNarrowestFov, maxFov].
    void SetCameraFov(float fov);
    void ResetStatus();

    /// Degrees the view turns for one unit of look input at the current field of view: one
    /// second of a level of 1, or one unit of motion (Input::AddAxisDelta). In proportion to the
    /// field of view, so that the view moves about as many pixels per pixel of the mouse at every
    /// zoom: at 10 degrees a sixth of the turn at 60, and the picture moves within 10% of the
    /// pixels it moves at 60 (exactly the same would take tan(fov / 2), 10% slower at 10 degrees).
    float DegreesPerLookUnit() const;

    /// A decision (mark or pass) has been taken this night.
    bool Decided() const { return ComeBack; }
    /// What the aim is on this frame (null when not zoomed or not on a markable object).
    CanMark* Target() const;

protected:
    void Start() override;
    void Update() override;

private:
    void RotateZoom();
    /// The mouse wheel's notches of this frame, while zoomed.
    void WheelZoom(bool allowed);
    void Aim();
    void FireSignalFlare();
    ControllerPanel* Hud() const;
    engine::Camera* MainCamera() const;

    glm::vec2 m_RotateInput{0.0f};
    glm::vec3 m_Rotate{0.0f};
    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<CanMark> m_Target;
    /// The zoom button's field-of-view tween, while it runs.
    engine::Tweener m_ZoomTween;
    bool ComeBack = false;
    bool m_IsZoom = false;
    bool m_IsSpeedUp = false;
    bool m_IsNightVision = false;
    float m_NightVisionTime = 200.0f;
    bool zooming = false;
};

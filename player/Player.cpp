/*
 * Runs the lookout's controls for one night after another. Update reads the look input, turns the
 * view, casts the aim ray, and only then weighs the button presses against the state of the zoom
 * and of the night's decision. Both ways of deciding, mark and pass, set ComeBack, which blocks a
 * second decision and opens the speed-up until ResetStatus clears it. The setters for zoom, night
 * vision and speed-up change the flag together with its sound, HUD and game effects, so changes
 * belong there rather than on the bare flags. Work that finishes later, in tweens and delayed
 * events, checks that its objects still exist.
 */
#include "player/Player.h"

#include "actors/CanMark.h"
#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/Wiring.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/ControlNames.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "ui/ControllerPanel.h"
#include "ui/GetBatteryPanel.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>

// Looked up afresh on each call and null in a scene without a UI manager, so callers test the
// result before using it.
ControllerPanel* Player::Hud() const {
    UIManager* ui = UIManager::FindInstance();
    return ui ? ui->ControllerPanel.Get() : nullptr;
}

engine::Camera* Player::MainCamera() const { return m_Camera.Get(); }

void Player::Start() {
    // The camera is fetched once, here. Before Start, MainCamera() gives null, and the zoom tween,
    // shake and wheel zoom are skipped.
    m_Camera = engine::Camera::Main();
    const auto need = [this](bool present, std::string_view field, std::string_view needs = "is not set") {
        engine::Wiring::Require(*this, "Player", present, field, needs);
    };
    need(static_cast<bool>(firstPensonTrans), "firstPensonTrans");
    need(static_cast<bool>(animator), "animator");
    need(static_cast<bool>(signalFlarePre), "signalFlarePre");
    need(static_cast<bool>(signalFlareSpawn), "signalFlareSpawn");
    need(static_cast<bool>(m_Camera), "the main camera", "was not found (a camera tagged \"MainCamera\")");
}

// Also ends night vision on any toggle, in or out, since it is meant for the scope alone. The
// decision buttons appear only while the night is undecided: mark when zoomed in, pass when zoomed
// out.
void Player::SetIsZoom(bool v) {
    m_IsZoom = v;
    if (v) {
        AudioManager::Instance()->PlaySound(sounds::kBreathe, true);
    } else {
        AudioManager::Instance()->StopSound(sounds::kBreathe);
        // The model returns at once on zooming out, but on zooming in it is hidden only when the
        // tween completes, so it stays in view while the picture narrows.
        if (engine::Animator* a = animator.Get()) a->GetObject().SetActive(true);
    }
    if (engine::Camera* camera = MainCamera()) {
        // The tween's callbacks hold checked references, because the camera or the player may be
        // destroyed while the zoom is still running.
        engine::Ref<engine::Camera> cam = camera;
        engine::Ref<Player> self = this;
        m_ZoomTween = engine::Tweens::To([cam] { return cam ? cam->FieldOfView() : kWidestFov; },
                                         [cam](float fov) {
                                             if (cam) cam->SetFieldOfView(fov);
                                         },
                                         v ? kZoomedFov : maxFov, kZoomSeconds)
                          .SetTarget(&camera->GetObject())
                          .OnUpdate([cam, self] {
                              if (!cam || !self) return;
                              if (ControllerPanel* hud = self->Hud()) hud->SetZoomBarValue(cam->FieldOfView());
                          })
                          .OnComplete([self] {
                              // The zoom state is read again at completion: if the player has
                              // zoomed out meanwhile, the model must stay visible.
                              if (self && self->m_IsZoom)
                                  if (engine::Animator* a = self->animator.Get()) a->GetObject().SetActive(false);
                          });
    }
    if (ControllerPanel* hud = Hud()) {
        hud->SetZoomMask(v);
        hud->SetZoomHL(v);
        hud->SetNightVisionBtn(v);
        hud->SetMarkBtn(v && !ComeBack);
        hud->SetPassBtn(!v && !ComeBack);
    }
    if (m_IsNightVision) SetIsNightVision(false);
}

// Checks neither zoom nor charge; Update does both before switching on.
void Player::SetIsNightVision(bool v) {
    m_IsNightVision = v;
    AudioManager::Instance()->PlaySound(v ? sounds::kOpenScan : sounds::kCloseScan);
    if (ControllerPanel* hud = Hud()) hud->SetNightVisionHL(v);
    GameManager::Instance()->SetNightVision(v);
}

void Player::SetIsSpeedUp(bool v) {
    m_IsSpeedUp = v;
    if (ControllerPanel* hud = Hud()) hud->SetSpeedUpHL(v);
    if (v) {
        AudioManager::Instance()->PlaySound(sounds::kSpeedUp, true);
        GameManager::Instance()->SpeedUp();
    } else {
        AudioManager::Instance()->StopSound(sounds::kSpeedUp);
        GameManager::Instance()->ResumeSpeed();
    }
}

// Stores the value without clamping. The last frame of use can leave it slightly below zero, for
// example 0.010 s less a 0.016 s frame, so callers test for empty with <= 0 rather than == 0.
void Player::SetNightVisionTime(float t) {
    m_NightVisionTime = t;
    if (ControllerPanel* hud = Hud()) hud->SetNightVisionTime(t, MaxNightVisionTime);
}

void Player::ChargeBattery() { SetNightVisionTime(MaxNightVisionTime); }

void Player::CameraShark() {
    engine::Camera* camera = MainCamera();
    if (!camera) return;
    engine::Tweens::ShakePosition(camera->GetTransform(), 1.5f, glm::vec3(0.5f), 10, 90.0f, true);
    engine::Tweens::ShakeRotation(camera->GetTransform(), 1.5f, glm::vec3(5.0f), 10, 90.0f, true);
}

// std::clamp needs its bounds in order, so maxFov must not be set below kNarrowestFov.
void Player::SetCameraFov(float fov) {
    if (engine::Camera* camera = MainCamera()) camera->SetFieldOfView(std::clamp(fov, kNarrowestFov, maxFov));
}

void Player::WheelZoom(bool allowed) {
    const engine::Input* input = engine::Input::Current();
    const float notches = input ? input->GetAxisDelta(controls::kZoomWheel) : 0.0f;
    engine::Camera* camera = MainCamera();
    if (notches == 0.0f || !allowed || !m_IsZoom || !camera) return;
    // The wheel takes over from a zoom still under way, from where that zoom ends.
    if (m_ZoomTween.IsActive()) m_ZoomTween.Kill(true);
    // Notches scale the field of view by a ratio, so each step looks alike at any zoom. From 30
    // degrees one notch up gives 25.5, one down about 35.3, and seven up would give 9.6, which is
    // held at 10.
    const float fov = std::clamp(camera->FieldOfView() * std::pow(kWheelZoomStep, notches), kNarrowestFov, maxFov);
    SetCameraFov(fov);
    if (ControllerPanel* hud = Hud()) hud->SetZoomBarValue(fov);
}

// Readies the controls for a new night. Zoom, night vision and the remaining charge carry over;
// only the decision and the speed-up are reset.
void Player::ResetStatus() {
    ComeBack = false;
    if (ControllerPanel* hud = Hud()) {
        hud->SetSpeedUpBtn(false);
        hud->SetPassBtn(!m_IsZoom);
        // The night's mark button and aim sign follow the zoom as at every toggle: the previous
        // night's mark feedback may have shown them while zoomed out, or left them hidden while
        // zoomed in.
        hud->SetMarkBtn(m_IsZoom);
    }
    if (m_IsSpeedUp) SetIsSpeedUp(false);
}

CanMark* Player::Target() const { return m_Target.Get(); }

// With the default speed of 25, a sensitivity of 1 and the zoom at 30 of 60 degrees, this gives
// 12.5. Without a camera the ratio is 1.
float Player::DegreesPerLookUnit() const {
    const engine::Camera* camera = MainCamera();
    const float fov = camera ? camera->FieldOfView() : maxFov;
    return rotateSpeed * GameData::Sensitivity() * (fov / maxFov);
}

void Player::RotateZoom() {
    if (glm::length(m_RotateInput) <= 0.0f) return;
    // The frame time divided by the time scale is the frame's real time: turning keeps real-time
    // speed under the speed-up. The input is a rate (GameData::GetRotateInput), so a held stick
    // turns the same per second and a mouse the same per pixel at any frame rate.
    const float k = engine::Time::UnscaledDeltaTime() * DegreesPerLookUnit();
    if (engine::Object* pivot = firstPensonTrans.Get()) {
        m_Rotate = pivot->GetTransform().LocalEulerAngles();
        // Euler angles may be read back as 0 to 360, so the pitch is brought to a signed angle
        // before clamping. A pitch of 350 turned by -5 becomes 345, then -15; unwrapped, it would
        // be clamped to 90 and the view would jump.
        float x = m_Rotate.x - m_RotateInput.y * k;
        if (x > 180.0f) x -= 360.0f;
        x = std::clamp(x, -angleXRange, angleXRange);
        pivot->GetTransform().SetLocalEulerAngles({x, m_Rotate.y, 0.0f});
    }
    // Yaw turns the player's own object while pitch turns only the pivot, which keeps the two
    // apart and the roll at zero.
    GetTransform().Rotate(glm::vec3(0, 1, 0), m_RotateInput.x * k, engine::Space::Self);
}

void Player::Aim() {
    // Cleared first, so that every early return below leaves no target from an earlier frame.
    m_Target.Reset();
    engine::Object* pivot = firstPensonTrans.Get();
    if (!m_IsZoom || !pivot) return;
    engine::PhysicsWorld* world = engine::PhysicsWorld::Find(GetScene());
    if (!world) return;
    engine::RaycastHit hit;
    if (!world->Raycast(pivot->GetTransform().Position(), pivot->GetTransform().Forward(), hit)) return;
    // Only the one hit reported by the ray counts: an untagged object there leaves no target.
    if (!hit.object || !hit.object->CompareTag(CanMark::kTag)) return;
    m_Target = hit.object->GetComponent<CanMark>();
}

void Player::Update() {
    ControllerPanel* hud = Hud();
    // What the player may do is what a finger could touch: a hidden on-screen button, one under a
    // panel, or the whole HUD while hidden cannot be touched, and keys, pads and the mouse follow
    // the same rule, so no device can pass behind the win panel or mark behind the battery offer.
    // A scene without a HUD leaves only the viewpoint's own rules.
    const auto available = [hud](std::string_view control) { return !hud || hud->ControlAvailable(control); };
    // With the HUD present but not in front the input is zero, so the view holds still while
    // aiming goes on.
    m_RotateInput = !hud || hud->InFront() ? GameData::GetRotateInput() : glm::vec2(0.0f);
    RotateZoom();
    Aim();
    CanMark* target = m_Target.Get();
    if (hud) hud->SetMarkSignCol(target != nullptr);

    // The viewpoint's own rules, which the HUD's buttons mirror: one decision a night, pass only
    // zoomed out, night vision only through the scope, the speed-up once the night is decided.
    const bool passAllowed = !m_IsZoom && !ComeBack && available(controls::kPass);
    const bool nightVisionAllowed = m_IsZoom && available(controls::kNightVision);
    const bool speedUpAllowed = ComeBack && available(controls::kSpeedUp);

    // A target implies the zoom, as Aim finds none without it. The verdict goes to MarkCorrect,
    // and the return starts at once, unlike after a pass.
    if (GameData::GetMark() && target && !ComeBack && available(controls::kMark)) {
        AudioManager::Instance()->PlaySound(sounds::kAlarm, true);
        AudioManager::Instance()->PlaySound(sounds::kTargetSet);
        target->Marked();
        ComeBack = true;
        MarkCorrect = target->IsAbnormal;
        GameManager::Instance()->LightLookAtTarget(target->GetTransform().Position());
        GameManager::Instance()->ComeBack(false);
        if (hud) {
            hud->SetSpeedUpBtn(true);
            hud->SetMarkBtn(false);
            hud->SetMarkAnimation(true);
        }
    }
    // Runs before the zoom button is handled, so a wheel turn in the same frame as a zoom-in press
    // has no effect.
    WheelZoom(available(controls::kZoom));
    // The lock lasts 0.4 s, as long as the zoom itself, so that repeated presses don't stack up
    // tweens. It holds back the button only, not the wheel.
    if (GameData::GetZoom() && !zooming && available(controls::kZoom)) {
        SetIsZoom(!m_IsZoom);
        zooming = true;
        engine::Ref<Player> self = this;
        GameData::DelayEvent(kZoomLockSeconds, [self] {
            if (self) self->zooming = false;
        });
    }
    // A press has three outcomes: switch off if on, switch on if charge is left, otherwise offer
    // the battery.
    if (GameData::GetNightVision() && nightVisionAllowed) {
        if (m_IsNightVision) {
            SetIsNightVision(false);
        } else if (m_NightVisionTime > 0.0f) {
            SetIsNightVision(true);
        } else if (UIManager* ui = UIManager::FindInstance(); ui && ui->GetBatteryPanel) {
            ui->GetBatteryPanel->SetActive(true);
        }
    }
    if (GameData::GetSpeedUp() && speedUpAllowed) SetIsSpeedUp(!m_IsSpeedUp);
    // passAllowed was worked out from the same zoom state as the target, before the zoom button
    // could change it, so one frame cannot both mark and pass.
    if (GameData::GetPass() && passAllowed) {
        AudioManager::Instance()->PlaySound(sounds::kClear);
        if (engine::Animator* a = animator.Get()) a->SetTrigger(PASS);
        ComeBack = true;
        if (hud) {
            hud->SetSpeedUpBtn(true);
            hud->SetPassBtn(false);
            hud->SetPassAnimation(true);
        }
        engine::Ref<Player> self = this;
        GameData::DelayEvent(kFlareDelay, [self] {
            if (self) self->FireSignalFlare();
        });
    }
    // The charge drains by DeltaTime, in game time rather than real time. Switching off at empty
    // also stops this block, so the battery panel is opened once and not again every frame.
    if (m_IsNightVision) {
        SetNightVisionTime(m_NightVisionTime - engine::Time::DeltaTime());
        if (m_NightVisionTime <= 0.0f) {
            SetIsNightVision(false);
            if (UIManager* ui = UIManager::FindInstance(); ui && ui->GetBatteryPanel) ui->GetBatteryPanel->SetActive(true);
        }
    }
}

// Runs 1.5 s after the pass; the return begins 3 s later, 4.5 s after the press in all. Without a
// spawn point the flare starts from the player's own position and rotation.
void Player::FireSignalFlare() {
    engine::Object* spawn = signalFlareSpawn.Get();
    const glm::vec3 position = spawn ? spawn->GetTransform().Position() : GetTransform().Position();
    const glm::quat rotation = spawn ? spawn->GetTransform().Rotation() : GetTransform().Rotation();
    AudioManager::Instance()->PlaySound(sounds::kSignalFlareFire, position, kFlareHearing, 1.0f, false);
    if (signalFlarePre) engine::Instantiate(signalFlarePre, position, rotation);
    // The manager is looked up when the delay ends, not captured now, because it may be gone by
    // then.
    GameData::DelayEvent(kWalkAfterFlare, [] {
        if (GameManager* manager = GameManager::FindInstance()) manager->ComeBack(true);
    });
}

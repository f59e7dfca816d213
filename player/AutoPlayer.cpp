/*
 * Plays a run unattended by tapping named controls and feeding look motion into the input, as a
 * person at the device would. Update steps a phase machine once per frame: wait for a night,
 * think, then either aim and mark or pass, and wait for the next night. The choice made while
 * thinking is kept in m_Intended, which Aim turns toward while Update watches what the player has
 * in sight. m_Clock restarts on phase changes, so its thresholds count real seconds within a
 * phase.
 */
#include "player/AutoPlayer.h"

#include "actors/CanMark.h"
#include "actors/Actor.h"
#include "actors/Observer.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/ControlNames.h"
#include "game/GameManager.h"
#include "player/Player.h"

#include <cmath>
#include <vector>

namespace {

/// Heights on a standing person to aim at, tried in turn when someone in front is in the way.
constexpr float kAimHeights[] = {1.45f, 1.6f, 1.25f, 1.0f, 0.6f};
constexpr double kAimTrySeconds = 0.6;
/// Fastest turn the script makes, degrees per real second.
constexpr float kMaxTurnRate = 240.0f;

// Brings an angle into [-180, 180), so a turn takes the short way round: 190 gives -170 and -190
// gives 170. The correction is needed because fmod keeps the sign of its first argument.
float Wrap180(float degrees) {
    float d = std::fmod(degrees + 180.0f, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d - 180.0f;
}

}  // namespace

// Presses and releases a control in one call. The 0.15 second gap is shared by all controls, so a
// second tap in the same frame returns false; callers that depend on the tap must check the result
// or try again.
bool AutoPlayer::Tap(std::string_view control) {
    constexpr double kTapGap = 0.15;
    engine::Input* input = engine::Input::Current();
    if (!input || m_SinceTap < kTapGap) return false;
    input->PressButton(control);
    input->ReleaseButton(control);
    m_SinceTap = 0.0;
    return true;
}

// Returns the first abnormal, still unmarked object carrying the tag, or null when there is none.
CanMark* AutoPlayer::FindAnomaly() const {
    std::vector<CanMark*> marks;
    GetScene().FindObjectsOfType(marks);
    for (CanMark* m : marks)
        if (m->IsAbnormal && !m->IsMarked && m->GetObject().CompareTag(CanMark::kTag)) return m;
    return nullptr;
}

CanMark* AutoPlayer::FindInnocent() const {
    GameManager* manager = GameManager::FindInstance();
    if (!manager) return nullptr;
    // Random draws may repeat or hit unsuitable observers, so the search stops after 50. Null can
    // therefore come back even when a normal observer exists, and the night is then passed.
    for (int tries = 0; tries < 50; ++tries) {
        Observer* o = manager->GetRandomObserver();
        if (o && !o->IsAbnormal && o->GetObject().ActiveInHierarchy()) return o;
    }
    return nullptr;
}

void AutoPlayer::BeginNight() {
    ++m_NightsPlayed;
    m_Phase = Phase::Thinking;
    m_Clock = 0.0;
    m_SpeedUpPressed = false;
}

void AutoPlayer::Aim() {
    GameManager* manager = GameManager::FindInstance();
    Player* player = manager ? manager->player.Get() : nullptr;
    CanMark* target = m_Intended.Get();
    engine::Object* pivot = player ? player->firstPensonTrans.Get() : nullptr;
    if (!player || !target || !pivot) return;
    // m_AimTry wraps after the last height, so the aim keeps cycling while the view is blocked.
    if (m_Clock - m_AimSince > kAimTrySeconds) {
        m_AimTry = (m_AimTry + 1) % static_cast<int>(std::size(kAimHeights));
        m_AimSince = m_Clock;
    }
    // A person at heights up their body (someone may stand in the way of one); anything else at
    // the middle of its collider.
    glm::vec3 aimAt = target->GetTransform().Position() + glm::vec3(0, kAimHeights[m_AimTry] * target->GetTransform().LossyScale().y, 0);
    if (!target->GetObject().GetComponent<Actor>())
        if (const auto* shape = target->GetObject().GetComponent<engine::Collider>())
            aimAt = target->GetTransform().TransformPoint(shape->Center());
    const glm::vec3 from = pivot->GetTransform().Position();
    const glm::vec3 d = glm::normalize(aimAt - from);
    // Yaw is 0 along +z and 90 along +x. Pitch is positive downward, hence the minus: a direction
    // with y = 0.5 wants a pitch of -30. The clamp keeps rounding from pushing asin out of its
    // domain.
    const float wantYaw = glm::degrees(std::atan2(d.x, d.z));
    const float wantPitch = -glm::degrees(std::asin(glm::clamp(d.y, -1.0f, 1.0f)));
    const float yawError = Wrap180(wantYaw - player->GetTransform().EulerAngles().y);
    const float pitchError = Wrap180(wantPitch - Wrap180(pivot->GetTransform().LocalEulerAngles().x));

    // Look motion, as a mouse gives it: the viewpoint turns it by the same angle at any frame
    // rate (it reads it next frame).
    const float degreesPerUnit = player->DegreesPerLookUnit();
    // The steps below are divided by this value, so zero must not get through.
    if (degreesPerUnit <= 0.0f) return;
    // Caps the turn per frame by real time: at 60 frames a second, 240 / 60 = 4 degrees. The last
    // step is just the remaining error, so the view does not swing past the target.
    const float maxStep = kMaxTurnRate * engine::Time::UnscaledDeltaTime();
    const float yawStep = glm::clamp(yawError, -maxStep, maxStep);
    const float pitchStep = glm::clamp(pitchError, -maxStep, maxStep);
    if (engine::Input* input = engine::Input::Current()) {
        input->AddAxisDelta(controls::kLookX, yawStep / degreesPerUnit);
        input->AddAxisDelta(controls::kLookY, -pitchStep / degreesPerUnit);
    }
}

void AutoPlayer::Update() {
    GameManager* manager = GameManager::FindInstance();
    Player* player = manager ? manager->player.Get() : nullptr;
    if (!manager || !player || m_Phase == Phase::Over) return;
    const float dt = engine::Time::UnscaledDeltaTime();
    m_Clock += dt;
    m_SinceTap += dt;

    // A paused game is taken as the end of the run. The phase becomes Over before the callback, so
    // later updates return early and onRunOver is called once.
    if (manager->IsPause) {
        const bool won = manager->EvacNight() >= GameManager::kNightsToWin;
        engine::Log::Info("Autoplay: run {} after {} nights, {:.1f} s of game time", won ? "won" : "failed",
                          won ? manager->EvacNight() : m_Nights, manager->GameTime());
        m_Phase = Phase::Over;
        if (onRunOver) onRunOver(won);
        return;
    }

    switch (m_Phase) {
    case Phase::Waiting:
        // The night starts only once the player has no decision standing.
        if (!player->Decided()) BeginNight();
        break;
    case Phase::Thinking: {
        if (m_Clock < thinkSeconds) break;
        CanMark* anomaly = FindAnomaly();
        // A wrong roll flips the right answer: with an anomaly present the night is passed,
        // without one an innocent observer is marked. An errorChance of 0 always plays correctly
        // as far as FindAnomaly can tell.
        const bool wrong = engine::Random::Value() < errorChance;
        const bool mark = (anomaly != nullptr) != wrong;
        m_Intended = mark ? (anomaly && !wrong ? anomaly : FindInnocent()) : nullptr;
        m_AimTry = 0;
        m_AimSince = m_Clock;
        if (mark && m_Intended) {
            if (!player->IsZoom()) Tap(controls::kZoom);
            m_Phase = Phase::Aiming;
        } else {
            if (player->IsZoom()) Tap(controls::kZoom);
            m_Phase = Phase::Passing;
        }
        m_Clock = 0.0;
        break;
    }
    case Phase::Aiming: {
        // The zoom tap from Thinking can be refused by the tap gap, so it is tried again here.
        if (!player->IsZoom() && m_Clock > 0.5) Tap(controls::kZoom);
        Aim();
        // A look through the night vision while aiming, battery allowing.
        if (player->IsZoom() && !player->IsNightVision() && player->NightVisionTime() > 30.0f && m_Clock > 0.5) Tap(controls::kNightVision);
        CanMark* onSight = player->Target();
        const bool onIntended = onSight && onSight == m_Intended.Get();
        // Someone always in the way: after every height has been tried, mark what is in sight.
        const bool givingUp = m_Clock > kAimTrySeconds * std::size(kAimHeights) * 2 && onSight;
        // givingUp needs more than 0.6 * 5 * 2 = 6 seconds and something in sight. Tap comes last
        // in the condition, so it is spent only when the mark is wanted, and a refused tap leaves
        // the phase unchanged for another try next frame.
        if (player->IsZoom() && (onIntended || givingUp) && Tap(controls::kMark)) {
            engine::Log::Info("Autoplay: night {}: mark {}{}", m_Nights + 1, onSight->GetObject().Name(),
                              onSight->IsAbnormal ? " (the anomaly)" : "");
            m_Phase = Phase::Decided;
            // After 20 seconds without a mark the night is passed, which also covers a target that
            // no longer exists.
            m_Clock = 0.0;
        } else if (m_Clock > 20.0) {
            engine::Log::Info("Autoplay: night {}: nothing in sight to mark, passing", m_Nights + 1);
            if (player->IsZoom()) Tap(controls::kZoom);
            m_Phase = Phase::Passing;
            m_Clock = 0.0;
        }
        break;
    }
    case Phase::Passing:
        if (player->IsZoom()) {
            // Passing waits until the zoom is off. Restarting the clock leaves time for the zoom
            // to change before another tap, and the pass itself then waits half a second.
            if (m_Clock > 0.6 && Tap(controls::kZoom)) m_Clock = 0.0;
            break;
        }
        if (m_Clock < 0.5 || !Tap(controls::kPass)) break;
        engine::Log::Info("Autoplay: night {}: pass", m_Nights + 1);
        m_Phase = Phase::Decided;
        m_Clock = 0.0;
        break;
    case Phase::Decided:
        // Hurry the walk back; the viewpoint switches the speed-up off at the next night.
        if (!m_SpeedUpPressed && m_Clock > 0.3 && !player->IsSpeedUp() && Tap(controls::kSpeedUp)) m_SpeedUpPressed = true;
        if (player->IsNightVision() && m_Clock > 0.3) Tap(controls::kNightVision);
        // The half second gives the tap time to register; a Decided() still false right after it
        // would count the night as finished. m_Nights counts finished nights, which is why the log
        // lines above add 1.
        if (m_Clock > 0.5 && !player->Decided()) {
            ++m_Nights;
            BeginNight();
        }
        break;
    case Phase::Over: break;
    }
}

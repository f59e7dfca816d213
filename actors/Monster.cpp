/*
 * Runs a monster's growl, its timed attack and its death when shot. Start begins the growl and the
 * attack countdown, and whichever of Attack and Shoot comes first silences the growl; Shoot also
 * cancels a countdown still pending. m_Growling records that this monster started the loop, and it
 * gates both the captions and each stop of the sound.
 */
#include "actors/Monster.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/RunRecords.h"
#include "ui/FailPanel.h"
#include "ui/SoundCaptions.h"
#include "ui/UIManager.h"

namespace {

AudioManager* Sounds() { return AudioManager::FindInstance(); }

constexpr std::string_view kGrowlCaption = "caption.growl";
/// Real seconds between the refreshes of the growl's caption.
constexpr double kCaptionInterval = 1.0;

}  // namespace

void Monster::Start() {
    // A monster that cannot attack gets neither growl nor timer, and Update then returns at once
    // because m_Growling stays false.
    if (!CanAttack) return;
    if (AudioManager* audio = Sounds()) {
        audio->PlaySound(sounds::kMonster, GetTransform().Position(), kGrowlHearing, 1.0f, true);
        m_Growling = true;
    }
    // Owned by the monster: when the night's set-up takes it away, its attack goes with it.
    engine::Ref<Monster> self = this;
    attackTimer = engine::Timers::Delay(attackCountdown, [self] {
        if (Monster* m = self.Get()) m->Attack();
    }, {.realTime = true, .owner = &GetObject()});
}

void Monster::Update() {
    if (!m_Growling) return;
    const double now = engine::Time::RealTime();
    if (now < m_NextCaption) return;
    const engine::Camera* view = engine::Camera::Main();
    const glm::vec3 at = GetTransform().Position();
    // Returning before m_NextCaption moves on means the caption appears in the first frame the
    // camera comes within hearing.
    if (!view || glm::distance(at, view->GetTransform().Position()) > kGrowlHearing) return;
    m_NextCaption = now + kCaptionInterval;
    SoundCaptions::Cue(kGrowlCaption, at, static_cast<float>(kCaptionInterval) + 0.5f);
}

void Monster::Attack() {
    m_Attacked = true;
    if (AudioManager* audio = Sounds()) {
        // The sound is stopped by name alone, so the flag keeps a monster that is not growling
        // from silencing a growl it did not start.
        if (m_Growling) audio->StopSound(sounds::kMonster);
        audio->PlaySound(sounds::kMonsterAttack);
    }
    m_Growling = false;
    if (GameManager* manager = GameManager::FindInstance()) {
        manager->IsPause = true;
        RunRecords::ThreatWentOff();
    }
    if (UIManager* ui = UIManager::FindInstance())
        if (FailPanel* panel = ui->FailPanel.Get()) panel->SetActive(true);
}

void Monster::Marked() {
    CanMark::Marked();
    engine::Ref<Monster> self = this;
    // The countdown is not stopped by the mark itself, only by the shot: with 5 s to the attack, a
    // mark at 4 s would shoot at 6 s, after the attack at 5 s.
    engine::Timers::Delay(kShotDelay, [self] {
        if (Monster* m = self.Get()) m->Shoot();
    }, {.realTime = true, .owner = &GetObject()});
}

void Monster::Shoot() {
    m_Shot = true;
    if (AudioManager* audio = Sounds()) {
        if (m_Growling) audio->StopSound(sounds::kMonster);
        audio->PlaySound(sounds::kGunFire);
    }
    m_Growling = false;
    // Without this a monster already shot would still strike and end the run when its countdown
    // ran out.
    attackTimer.Cancel();
    if (DeathPose) {
        if (engine::Animator* a = animator.Get()) a->SetTrigger(DEATH);
        // In the death pose the animation does the falling, so the parts stay kinematic.
        return;
    }
    // Switched off before the parts are released, so that animation and physics do not both pose
    // the body.
    if (engine::Animator* a = animator.Get()) a->SetEnabled(false);
    for (const engine::Ref<engine::RigidBody>& part : rigidbodies)
        if (engine::RigidBody* body = part.Get()) {
            body->SetIsKinematic(false);
            body->WakeUp();
        }
}

void Monster::OnDestroy() {
    // A growl never outlives its monster (the night's set-up removing it, or the scene closing).
    if (m_Growling)
        if (AudioManager* audio = Sounds()) audio->StopSound(sounds::kMonster);
    m_Growling = false;
}

/*
 * Flies the missile in a straight line in fixed steps until it either reaches its target or is
 * marked. Start looks up the impact point and SetTarget turns the missile towards it once; after
 * that FixedUpdate only moves it forward. An impact is reported to the game manager, while a mark
 * goes through the missile's own Explosion, which is not. All its sounds share one source, so each
 * new clip replaces the one before.
 */
#include "actors/Missile.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/GameManager.h"
#include "ui/SoundCaptions.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace {

constexpr std::string_view kFlightCaption = "caption.missile";

}  // namespace

void Missile::Start() {
    GameManager* manager = GameManager::FindInstance();
    engine::Object* aim = manager ? manager->missileTrans.Get() : nullptr;
    if (!aim) {
        engine::Log::Warning("Missile: the scene has no impact point; it stays where it is");
        return;
    }
    SetTarget(aim->GetTransform().Position());
}

void Missile::SetTarget(const glm::vec3& pos) {
    target = pos;
    isFly = true;
    engine::Transform& t = GetTransform();
    const glm::vec3 to = pos - t.Position();
    // A target at the missile's own position gives no direction to normalize, so the rotation is
    // left as it is.
    if (glm::dot(to, to) > 1e-8f) {
        const glm::vec3 f = glm::normalize(to);
        glm::vec3 up(0.0f, 1.0f, 0.0f);
        // In near-vertical flight the world up is almost parallel to f and their cross product
        // vanishes; for f = (0, -1, 0) the dot is -1, so X takes its place.
        if (std::abs(glm::dot(f, up)) > 0.999f) up = glm::vec3(1.0f, 0.0f, 0.0f);
        const glm::vec3 right = glm::normalize(glm::cross(up, f));
        // The columns are right, up and forward, which points local +Z along f; f = (0, 0, 1)
        // gives the identity.
        t.SetRotation(glm::quat_cast(glm::mat3(right, glm::cross(f, right), f)));
    }
}

void Missile::FixedUpdate() {
    if (!isFly) return;
    // At 20 m/s and a fixed step of 0.02 s this is 0.4 m, which also serves as the arrival radius
    // below.
    const float step = speed * engine::Time::FixedDeltaTime();
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Forward() * step);
    // Within one step of the target: the next step would carry it no closer.
    if (glm::distance(t.Position(), target) < step) {
        isFly = false;
        m_Impacted = true;
        Play(explosionClip, false);
        if (GameManager* manager = GameManager::FindInstance()) manager->Explosion();
        return;
    }
    CaptionFlight();
    // Compares the flight time left with the clip's length: 60 m at 20 m/s is 3 s, so a 3 s clip
    // starts there. The speed test keeps the division valid, and m_Incoming stops the clip
    // restarting on each step.
    if (!m_Incoming && incomingClip && speed > 0.0f && glm::distance(t.Position(), target) / speed <= incomingClip->Length()) {
        m_Incoming = true;
        Play(incomingClip, false);
    }
}

void Missile::CaptionFlight() {
    // Once a second of real time while it can be heard, so the caption stays up and its arrow
    // follows the missile.
    const double now = engine::Time::RealTime();
    if (now < m_NextCaption) return;
    const engine::AudioSource* source = audioSource.Get();
    const engine::Camera* view = engine::Camera::Main();
    if (!source || !source->IsPlaying() || !view) return;
    const glm::vec3 at = GetTransform().Position();
    if (glm::distance(at, view->GetTransform().Position()) > source->m_MaxDistance) return;
    // Moved on only when a caption is really shown; after the early returns above, the next step
    // tries again. The caption lasts half a second longer than the interval, so refreshes overlap.
    m_NextCaption = now + kCaptionInterval;
    SoundCaptions::Cue(kFlightCaption, at, kCaptionInterval + 0.5f);
}

void Missile::Marked() {
    CanMark::Marked();
    if (engine::Object* b = body.Get()) b->SetActive(false);
    // Must come before Explosion, which plays the burst on this same source; stopping later would
    // cut it off.
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
    isFly = false;
    Explosion();
    if (engine::ParticleSystem* trail = trailPS.Get()) trail->Stop();
}

void Missile::Explosion() {
    Play(explosionClip, false);
    if (explosionPre) {
        engine::Object* effect = engine::Instantiate(explosionPre, &GetObject());
        if (effect) effect->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    }
}

void Missile::Play(const std::shared_ptr<engine::AudioClip>& clip, bool loop) {
    engine::AudioSource* source = audioSource.Get();
    if (!source || !clip) return;
    source->m_Clip = clip;
    source->m_Loop = loop;
    source->Play();
}

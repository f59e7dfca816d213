/*
 * Flies an object on a ballistic path in fixed steps and ends the flight with a burst. Start sets
 * the launch velocity and raises isFire, FixedUpdate moves and turns the object while it is set,
 * and Explosion clears it, so later steps return at once.
 */
#include "actors/SignalFlare.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Timers.h"
#include "engine/render/ParticleSystem.h"

void SignalFlare::Start() {
    isFire = true;
    MoveSpeed = GetTransform().Forward() * Power;
    GritySpeed = glm::vec3(0.0f);
    dTime = 0.0f;
}

void SignalFlare::FixedUpdate() {
    if (!isFire) return;
    const float step = engine::Time::FixedDeltaTime();
    dTime += step;
    // Fall speed comes from total flight time, not a running sum: after 1 s it is -9.8.
    GritySpeed.y = Gravity * dTime;
    const glm::vec3 v = MoveSpeed + GritySpeed;
    engine::Transform& t = GetTransform();
    t.SetPosition(t.Position() + v * step);
    if (glm::dot(v, v) > 1e-8f) {
        // Half way from the current facing to the flight direction each step.
        const glm::quat current = t.Rotation();
        const glm::vec3 f = glm::normalize(v);
        glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), f);
        // In vertical flight the cross product vanishes, and normalizing it would give NaN.
        if (glm::dot(right, right) < 1e-8f) right = glm::vec3(1, 0, 0);
        right = glm::normalize(right);
        const glm::quat look = glm::quat_cast(glm::mat3(right, glm::cross(f, right), f));
        // q and -q are the same rotation; the flip blends along the shorter arc.
        t.SetRotation(glm::normalize(glm::lerp(current, glm::dot(current, look) < 0.0f ? -look : look, 0.5f)));
    }
    if (dTime > kFlightSeconds) Explosion();
}

void SignalFlare::Explosion() {
    AudioManager::Instance()->PlaySound(sounds::kSignalFlareExplosion, GetTransform().Position(), kBurstHearing, 1.0f, false);
    isFire = false;
    if (explosionPre) engine::Instantiate(explosionPre, &GetObject());
    // The handle lets the delayed call find the object already gone.
    engine::Ref<engine::Object> self = &GetObject();
    engine::Timers::Delay(kLingerSeconds, [self] {
        if (engine::Object* o = self.Get()) o->Destroy();
    }, {.owner = &GetObject()});
    if (engine::Object* b = body.Get()) b->SetActive(false);
    if (engine::ParticleSystem* trail = trailPS.Get()) trail->Stop();
}

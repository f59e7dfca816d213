#include "actors/HangOb.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Object.h"
#include "engine/core/Timers.h"
#include "engine/physics/RigidBody.h"

void HangOb::Marked() {
    CanMark::Marked();
    engine::Ref<HangOb> self = this;
    // Owned by the body: taken away with the night's set-up, it is not shot afterwards.
    engine::Timers::Delay(kShotDelay, [self] {
        if (HangOb* h = self.Get()) h->Drop();
    }, {.realTime = true, .owner = &GetObject()});
}

void HangOb::Drop() {
    m_Dropped = true;
    if (AudioManager* audio = AudioManager::FindInstance()) audio->PlaySound(sounds::kGunFire);
    for (const engine::Ref<engine::RigidBody>& part : rigidbodies)
        if (engine::RigidBody* body = part.Get()) {
            body->SetIsKinematic(false);
            body->WakeUp();
        }
}

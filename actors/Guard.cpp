#include "actors/Guard.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Timers.h"

void Guard::Marked() {
    CanMark::Marked();
    if (engine::Animator* a = animator.Get()) a->SetTrigger(MARKED);
    engine::Ref<Guard> self = this;
    engine::Timers::Delay(
        kShotDelay,
        [self] {
            Guard* g = self.Get();
            if (!g) return;
            AudioManager::Instance()->PlaySound(sounds::kGunFire);
            if (engine::Animator* a = g->animator.Get()) {
                a->SetBool(g->FRONT, false);
                a->SetBool(g->DEATH, true);
            }
        },
        {.realTime = true});
}

void Guard::ResetStatus() {
    if (!IsMarked) return;
    IsMarked = false;
    if (engine::Animator* a = animator.Get()) {
        a->SetTrigger(RESET);
        a->SetBool(FRONT, false);
        a->SetBool(DEATH, false);
    }
}

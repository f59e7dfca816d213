/*
 * Keeps the animator's twisted flag set while enabled, and passes a mark on to the owner.
 */
#include "content/character/DistortionMark.h"

#include "actors/Observer.h"
#include "content/character/CharacterMotions.h"
#include "engine/anim/Animator.h"

namespace content {
namespace {

constexpr int kTwistedId = engine::Animator::StringToHash(param::kTwisted);

}  // namespace

// An owner already marked is skipped, so its own Marked() is not run again from here.
void DistortionMark::Marked() {
    CanMark::Marked();
    if (Observer* o = owner.Get(); o && !o->IsMarked) o->Marked();
}

void DistortionMark::OnEnable() {
    IsMarked = false;
    if (engine::Animator* a = animator.Get()) a->SetBool(kTwistedId, true);
}

void DistortionMark::OnDisable() {
    if (engine::Animator* a = animator.Get()) a->SetBool(kTwistedId, false);
}

}  // namespace content

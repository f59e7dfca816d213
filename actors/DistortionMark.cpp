/*
 * Keeps the evacuee's twist in step with this object's active state and hands a mark on to the
 * evacuee, unless it is already marked and its shot under way.
 */
#include "actors/DistortionMark.h"

#include "actors/Observer.h"
#include "engine/anim/Animator.h"

namespace {

constexpr int kTwistedId = engine::Animator::StringToHash(DistortionMark::kTwistedParameter);

}  // namespace

void DistortionMark::Marked() {
    CanMark::Marked();
    if (Observer* o = owner.Get(); o && !o->IsMarked) o->Marked();
}

void DistortionMark::OnEnable() {
    // The object is reused between showings, so a mark from the last one is dropped here.
    IsMarked = false;
    if (engine::Animator* a = animator.Get()) a->SetBool(kTwistedId, true);
}

void DistortionMark::OnDisable() {
    if (engine::Animator* a = animator.Get()) a->SetBool(kTwistedId, false);
}

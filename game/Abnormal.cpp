/*
 * Puts one anomaly into the scene and takes it out again. SetAbnormal maps the kind to a group
 * through GroupOf, acts on that group's evacuee, guard or objects, and keeps references to whoever
 * it picked and whatever it created. ResetAbnormal maps the kind again and undoes that group's
 * work from those references, so AbnormalType must not change between the two calls. There is one
 * reference per role, so a set-up needs its reset before it is switched on again.
 */
#include "game/Abnormal.h"

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "effects/FeatureNames.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/RendererData.h"
#include "game/GameManager.h"

#include <string>
#include <type_traits>

namespace {

// Does nothing for an object that is already gone, and clears the reference so that a repeated
// reset finds nothing to destroy.
void DestroyIfAlive(engine::Ref<engine::Object>& object) {
    if (engine::Object* o = object.Get()) o->Destroy();
    object.Reset();
}

}  // namespace

void Abnormal::SetScreenEffects(bool on) {
    engine::RendererData* data = GameManager::Instance()->forwardRendererData.get();
    features::SetActive(data, features::kRenderMask, on);
    features::SetActive(data, features::kAirDistortion, on);
}

// Puts the two lists in opposite states. What was active beforehand is not remembered: switching
// off leaves showObj inactive and hideObj active, whatever they were before.
void Abnormal::ShowSwap(bool on) {
    for (const auto& ref : showObj)
        if (engine::Object* o = ref.Get()) o->SetActive(on);
    for (const auto& ref : hideObj)
        if (engine::Object* o = ref.Get()) o->SetActive(!on);
}

namespace {

/// The controller's list of replacement evacuees or guards, whichever `Person` is.
template <typename Person>
void Register(Person* person, bool add) {
    GameManager& manager = *GameManager::Instance();
    // Decided at compile time: the discarded branch is not instantiated, so an Observer never has
    // to fit the guard calls, nor a Guard the evacuee calls.
    if constexpr (std::is_same_v<Person, Observer>) {
        if (add) manager.AddAbnormalOb(person);
        else manager.RemoveAbnormalOb(person);
    } else {
        if (add) manager.AddAbnormalGuard(person);
        else manager.RemoveAbnormalGuard(person);
    }
}

/// Hides `victim` and puts an instance of `charPre` where it stands, facing as it faced; the
/// stand-in joins the controller's replacements.
template <typename Person>
void Replace(const engine::Template& charPre, Person* victim, engine::Ref<Person>& hidden, engine::Ref<Person>& standIn) {
    if (!charPre || !victim) return;
    hidden = victim;
    victim->GetObject().SetActive(false);
    const engine::Transform& t = victim->GetTransform();
    engine::Object* copy = engine::Instantiate(charPre, t.Position(), t.Rotation());
    Person* replacement = copy ? copy->template GetComponent<Person>() : nullptr;
    standIn = replacement;
    if (replacement) Register(replacement, true);
}

/// The other way: the hidden one back, the stand-in gone.
template <typename Person>
void Restore(const engine::Ref<Person>& hidden, engine::Ref<Person>& standIn) {
    Person* replacement = standIn.Get();
    if (!replacement) return;
    if (Person* person = hidden.Get()) person->GetObject().SetActive(true);
    // Unregistered first, while the pointer passed to the manager still belongs to an object that
    // has not been destroyed.
    Register(replacement, false);
    replacement->GetObject().Destroy();
    standIn.Reset();
}

}  // namespace

void Abnormal::PlaceObject() {
    // An empty list never reaches Pick. A scenery swap without a template also ends here, leaving
    // only the swap.
    if (!charPre || spawnTrans.empty()) return;
    engine::Object* place = engine::Random::Pick(spawnTrans).Get();
    // The chosen place may be gone; then nothing is placed, and no other place is tried.
    if (!place) return;
    abnormalObj = engine::Instantiate(charPre, place->GetTransform().Position(), place->GetTransform().Rotation());
}

void Abnormal::SetAbnormal() {
    switch (GroupOf(AbnormalType)) {
    case AbnormalGroup::ReplaceObserver:
        // Tested here as well as in Replace, so no evacuee is picked when there is no template to
        // replace them with.
        if (charPre) Replace(charPre, GameManager::Instance()->GetRandomObserver(), tempObserver, tempAbnormalOb);
        break;
    case AbnormalGroup::PlaceObject: PlaceObject(); break;
    case AbnormalGroup::DistortedObserver:
        tempObserver = GameManager::Instance()->GetRandomObserver();
        if (tempObserver) tempObserver->SetAbnormalDistortion();
        SetScreenEffects(true);
        break;
    case AbnormalGroup::ScenerySwap:
        ShowSwap(true);
        PlaceObject();
        break;
    case AbnormalGroup::ObserverAnimation:
        tempObserver = GameManager::Instance()->GetRandomObserver();
        if (tempObserver) tempObserver->SetAbnormalAnimation(AbnormalType);
        break;
    case AbnormalGroup::ObserverLook:
        tempObserver = GameManager::Instance()->GetRandomObserver();
        if (tempObserver) tempObserver->SetAbnormalApp(AbnormalType);
        break;
    case AbnormalGroup::TwistingBodyBag:
        if (charPre) PlaceObject();
        ShowSwap(true);
        SetScreenEffects(true);
        break;
    case AbnormalGroup::ReplaceGuard:
        if (charPre) Replace(charPre, GameManager::Instance()->GetRandomGuard(), tempGuard, tempAbnormalGuard);
        break;
    }
}

void Abnormal::ResetAbnormal() {
    switch (GroupOf(AbnormalType)) {
    case AbnormalGroup::ReplaceObserver: Restore(tempObserver, tempAbnormalOb); break;
    case AbnormalGroup::PlaceObject: DestroyIfAlive(abnormalObj); break;
    case AbnormalGroup::DistortedObserver:
        if (Observer* o = tempObserver.Get()) o->ResumeAbnormalDistortion();
        SetScreenEffects(false);
        break;
    case AbnormalGroup::ScenerySwap:
        DestroyIfAlive(abnormalObj);
        ShowSwap(false);
        break;
    case AbnormalGroup::ObserverAnimation:
        if (Observer* o = tempObserver.Get()) o->ResumeAnimation();
        break;
    case AbnormalGroup::ObserverLook:
        if (Observer* o = tempObserver.Get()) o->ResumeAbnormalApp(AbnormalType);
        break;
    case AbnormalGroup::TwistingBodyBag:
        DestroyIfAlive(abnormalObj);
        ShowSwap(false);
        SetScreenEffects(false);
        break;
    case AbnormalGroup::ReplaceGuard: Restore(tempGuard, tempAbnormalGuard); break;
    }
    // Cleared only after the switch, whose branches still need them; the other references are
    // cleared by Restore and DestroyIfAlive.
    tempObserver.Reset();
    tempGuard.Reset();
}

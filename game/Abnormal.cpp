#include "game/Abnormal.h"

#include "actors/Guard.h"
#include "actors/Observer.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/RendererData.h"
#include "game/GameManager.h"

#include <string>

namespace {

void SetFeature(std::string_view part, bool active) {
    engine::RendererData* data = GameManager::Instance()->forwardRendererData.get();
    if (engine::RendererFeature* feature = data ? data->FeatureContaining(part) : nullptr) feature->SetActive(active);
}

void DestroyIfAlive(engine::Ref<engine::Object>& object) {
    if (engine::Object* o = object.Get()) o->Destroy();
    object.Reset();
}

}  // namespace

void Abnormal::SetScreenEffects(bool on) {
    SetFeature("RenderMask", on);
    SetFeature("AirDistortion", on);
}

void Abnormal::ShowSwap(bool on) {
    for (const auto& ref : showObj)
        if (engine::Object* o = ref.Get()) o->SetActive(on);
    for (const auto& ref : hideObj)
        if (engine::Object* o = ref.Get()) o->SetActive(!on);
}

void Abnormal::ReplaceObserver() {
    if (!charPre) return;
    Observer* victim = GameManager::Instance()->GetRandomObserver();
    if (!victim) return;
    tempObserver = victim;
    victim->GetObject().SetActive(false);
    const engine::Transform& t = victim->GetTransform();
    engine::Object* copy = engine::Instantiate(charPre, t.Position(), t.Rotation());
    Observer* replacement = copy ? copy->GetComponent<Observer>() : nullptr;
    tempAbnormalOb = replacement;
    if (replacement) GameManager::Instance()->AddAbnormalOb(replacement);
}

void Abnormal::PlaceObject() {
    if (!charPre || spawnTrans.empty()) return;
    engine::Object* place = spawnTrans[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(spawnTrans.size())))].Get();
    if (!place) return;
    abnormalObj = engine::Instantiate(charPre, place->GetTransform().Position(), place->GetTransform().Rotation());
}

void Abnormal::ReplaceGuard() {
    if (!charPre) return;
    Guard* victim = GameManager::Instance()->GetRandomGuard();
    if (!victim) return;
    tempGuard = victim;
    victim->GetObject().SetActive(false);
    const engine::Transform& t = victim->GetTransform();
    engine::Object* copy = engine::Instantiate(charPre, t.Position(), t.Rotation());
    Guard* replacement = copy ? copy->GetComponent<Guard>() : nullptr;
    tempAbnormalGuard = replacement;
    if (replacement) GameManager::Instance()->AddAbnormalGuard(replacement);
}

void Abnormal::SetAbnormal() {
    switch (GroupOf(AbnormalType)) {
    case AbnormalGroup::ReplaceObserver: ReplaceObserver(); break;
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
    case AbnormalGroup::ReplaceGuard: ReplaceGuard(); break;
    }
}

void Abnormal::ResetAbnormal() {
    switch (GroupOf(AbnormalType)) {
    case AbnormalGroup::ReplaceObserver:
        if (Observer* replacement = tempAbnormalOb.Get()) {
            if (Observer* hidden = tempObserver.Get()) hidden->GetObject().SetActive(true);
            GameManager::Instance()->RemoveAbnormalOb(replacement);
            replacement->GetObject().Destroy();
            tempAbnormalOb.Reset();
        }
        break;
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
    case AbnormalGroup::ReplaceGuard:
        if (Guard* replacement = tempAbnormalGuard.Get()) {
            if (Guard* hidden = tempGuard.Get()) hidden->GetObject().SetActive(true);
            GameManager::Instance()->RemoveAbnormalGuard(replacement);
            replacement->GetObject().Destroy();
            tempAbnormalGuard.Reset();
        }
        break;
    }
    tempObserver.Reset();
    tempGuard.Reset();
}

/*
 * Drives an evacuee through a night: placed by ResetStatus, perhaps given an anomaly, perhaps
 * marked and shot, then sent back with ComeBack until Update sees it cross the gate line. isBack
 * is true only during that walk and makes the arrival count once. Each anomaly setter has a Resume
 * counterpart that undoes it, and the appearance pair must be called with the same type.
 */
#include "actors/Observer.h"

#include "audio/AudioManager.h"
#include "audio/SoundNames.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Material.h"
#include "engine/render/ShaderProperty.h"
#include "game/GameData.h"
#include "game/GameManager.h"

namespace {

// An unset reference is skipped, so an evacuee may lack any of these objects.
void SetActive(const engine::Ref<engine::Object>& object, bool active) {
    if (engine::Object* o = object.Get()) o->SetActive(active);
}

}  // namespace

void Observer::SetRandomPose() {
    if (engine::Animator* a = animator.Get()) a->SetFloat(POSE, static_cast<float>(engine::Random::Range(0, 3)));
}

void Observer::Init() {
    // Comes first because it collects the materials that SetClothingCol later tints.
    Actor::Init();
    SetRandomPose();
    if (engine::Animator* a = animator.Get()) a->OptimizeHierarchy({"head"});
}

void Observer::Marked() {
    CanMark::Marked();
    if (engine::Animator* a = animator.Get()) a->SetTrigger(MARKED);
    engine::Ref<Observer> self = this;
    GameData::DelayEvent(kShotDelay, [self] {
        Observer* o = self.Get();
        // A replacement destroyed with its anomaly before the shot has nothing left to shoot.
        if (!o) return;
        AudioManager::Instance()->PlaySound(sounds::kGunFire);
        if (engine::Animator* a = o->animator.Get()) {
            // True when the evacuee faces towards world -Z: a forward of (0, 0, -1) gives a dot of
            // -1, while (0, 0, 1) gives 1 and false. It is set before Death so the direction is in
            // place when the fall begins.
            a->SetBool(o->FRONT, glm::dot(o->GetTransform().Forward(), glm::vec3(0, 0, 1)) < 0.0f);
            a->SetBool(o->DEATH, true);
        }
    });
}

bool Observer::ComeBack(const glm::vec3& target, bool isPass) {
    // A refused evacuee does not set off and will not report an arrival, so a caller counting
    // arrivals must leave it out when this returns false.
    if (IsMarked) return false;
    isBack = true;
    if (engine::NavMeshAgent* a = agent.Get()) {
        // The agent is switched off at arrival, so it has to be enabled again before it is given a
        // destination.
        a->SetEnabled(true);
        a->SetDestination(target);
        a->SetSpeed(isPass ? kWalkSpeed : kRunSpeed);
    }
    // The animator takes 1 for walking and 2 for running, not the agent's speed in metres a
    // second; 0 is standing.
    if (engine::Animator* a = animator.Get()) a->SetFloat(SPEED, isPass ? 1.0f : 2.0f);
    return true;
}

void Observer::Update() {
    // The comparison is strict: at x = 80 the evacuee is still walking, at 80.1 it has arrived.
    if (!isBack || GetTransform().Position().x <= kGateLineX) return;
    isBack = false;
    if (engine::Animator* a = animator.Get()) a->SetFloat(SPEED, 0.0f);
    ResumeAnimation();
    if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
    GetObject().SetActive(false);
    // Called last, when the evacuee is already idle, inactive and no longer walking, so whatever
    // the controller does next starts from a settled state.
    GameManager::Instance()->ObserverToTarget();
}

void Observer::ResumeAnimation() {
    // Besides the animation this clears the anomaly flag, so a mark on this evacuee no longer
    // counts as correct.
    IsAbnormal = false;
    SetRandomPose();
    if (engine::Animator* a = animator.Get()) a->SetTrigger(RESET);
}

void Observer::ResetStatus(const glm::vec3& pos, const glm::vec3& ang) {
    // A walk cut short (the run ended in an explosion or an attack while the crowd walked back)
    // ends here: the walker stays in the new night instead of arriving during it and judging it.
    if (isBack) {
        isBack = false;
        if (engine::NavMeshAgent* a = agent.Get()) a->SetEnabled(false);
        if (engine::Animator* a = animator.Get()) a->SetFloat(SPEED, 0.0f);
    }
    if (IsMarked) {
        IsMarked = false;
        ResumeAnimation();
        if (engine::Animator* a = animator.Get()) {
            a->SetBool(FRONT, false);
            a->SetBool(DEATH, false);
        }
    }
    GetTransform().SetPosition(pos);
    GetTransform().SetEulerAngles(ang);
    // The scale is set outright, not multiplied, so it stays between 0.8 and 1.2 however many
    // nights pass.
    if (GameData::GameMode == GameMode::HardCorde) GetTransform().SetLocalScale(glm::vec3(engine::Random::Range(0.8f, 1.2f)));
}

void Observer::SetClothingCol(const glm::vec4& color) {
    if (!CanChangeCol) return;
    // Slot 0 is the clothing; the empty check matters because front() on an empty vector is
    // undefined.
    if (!materials.empty()) materials.front()->SetColor(engine::ShaderProperty::kBaseColorName, color);
    if (hasRender1 && !materials1.empty()) materials1.front()->SetColor(engine::ShaderProperty::kBaseColorName, color);
}

void Observer::SetAbnormalAnimation(AbnormalType type) {
    // Set before the animator is checked, so the evacuee counts as the anomaly even without one.
    IsAbnormal = true;
    engine::Animator* a = animator.Get();
    if (!a) return;
    switch (type) {
    case AbnormalType::磕头: a->SetTrigger(KOWTOW); break;
    case AbnormalType::坐在地上: a->SetTrigger(SIT); break;
    case AbnormalType::跳舞: a->SetTrigger(DANCE); break;
    default: break;
    }
}

void Observer::SetAbnormalApp(AbnormalType type) {
    IsAbnormal = true;
    switch (type) {
    case AbnormalType::蓝色衣服:
    case AbnormalType::红色衣服:
        if (engine::Animator* a = animator.Get()) a->SetTrigger(DANCE);
        // The tint is ignored when CanChangeCol is false, but the dance above still plays.
        SetClothingCol(type == AbnormalType::蓝色衣服 ? blueClothing : redClothing);
        break;
    case AbnormalType::脸上有东西:
        // The usual covering is hidden first because the anomalous one takes its place on the
        // head.
        SetActive(maskObj, false);
        SetActive(faceObj, true);
        break;
    case AbnormalType::头被包住:
        SetActive(maskObj, false);
        SetActive(headObj, true);
        break;
    default: break;
    }
}

// Needs the type that was given to SetAbnormalApp; another type would clear the flag but leave the
// changed look on.
void Observer::ResumeAbnormalApp(AbnormalType type) {
    IsAbnormal = false;
    switch (type) {
    case AbnormalType::蓝色衣服:
    case AbnormalType::红色衣服:
        if (engine::Animator* a = animator.Get()) a->SetTrigger(RESET);
        // The clothing goes back to plain white, not to a remembered earlier colour.
        SetClothingCol(glm::vec4(1.0f));
        break;
    case AbnormalType::脸上有东西:
        SetActive(maskObj, true);
        SetActive(faceObj, false);
        break;
    case AbnormalType::头被包住:
        SetActive(maskObj, true);
        SetActive(headObj, false);
        break;
    default: break;
    }
}

// The evacuee's own IsAbnormal is left alone here: the DistortionMark carries the flag and passes
// its mark on.
void Observer::SetAbnormalDistortion() { SetActive(distortion, true); }
void Observer::ResumeAbnormalDistortion() { SetActive(distortion, false); }

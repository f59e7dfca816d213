#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Template.h"
#include "game/AbnormalType.h"

#include <vector>

namespace engine {
class Object;
}
class Guard;
class Observer;

/// One anomaly set-up of the game scene: its kind and its objects. The controller switches it on
/// for a night and off again; what it creates belongs to it and goes when it is switched off.
class Abnormal : public engine::Component {
public:
    ::AbnormalType AbnormalType = ::AbnormalType::狼人;
    /// Switched off while the anomaly is on (scenery swap, body bag).
    std::vector<engine::Ref<engine::Object>> hideObj;
    /// Switched on while the anomaly is on.
    std::vector<engine::Ref<engine::Object>> showObj;
    /// What is put into the yard: a replacement evacuee or guard, or an object.
    engine::Template charPre;
    /// Candidate places for a placed object.
    std::vector<engine::Ref<engine::Object>> spawnTrans;

    virtual void ResetAbnormal();
    virtual void SetAbnormal();

    Observer* TempObserver() const { return tempObserver.Get(); }
    Observer* TempAbnormalOb() const { return tempAbnormalOb.Get(); }
    Guard* TempGuard() const { return tempGuard.Get(); }
    Guard* TempAbnormalGuard() const { return tempAbnormalGuard.Get(); }
    engine::Object* AbnormalObj() const { return abnormalObj.Get(); }

private:
    void PlaceObject();
    void ShowSwap(bool on);
    void SetScreenEffects(bool on);

    engine::Ref<Observer> tempObserver;
    engine::Ref<Observer> tempAbnormalOb;
    engine::Ref<Guard> tempGuard;
    engine::Ref<Guard> tempAbnormalGuard;
    engine::Ref<engine::Object> abnormalObj;
};

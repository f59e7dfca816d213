#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
}
class Observer;

/// The distortion slot of an evacuee (the twisted, swaying anomaly). Its object is inactive until
/// the game shows the anomaly; while shown it twists its evacuee ("Twisted" on the animator) and
/// its own capsule, wider than the evacuee's, is what the lookout's aim finds first. It is the
/// night's anomaly, so a mark on it is correct; the mark passes on to the evacuee, whom the
/// guards then shoot.
class DistortionMark final : public CanMark {
public:
    /// The evacuee's animator bool that twists it while the distortion is shown.
    static constexpr const char* kTwistedParameter = "Twisted";

    DistortionMark() { IsAbnormal = true; }

    engine::Ref<Observer> owner;
    engine::Ref<engine::Animator> animator;

    void Marked() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};


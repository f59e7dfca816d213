#pragma once

#include "actors/Actor.h"
#include "engine/anim/Animator.h"
#include "game/AbnormalType.h"

#include <glm/glm.hpp>

namespace engine {
class NavMeshAgent;
class Object;
}  // namespace engine

/// An evacuee: stands in the yard, may wear the night's anomaly, is shot when marked, and walks or
/// runs back to the gate when the night is decided, reporting its arrival to the controller.
class Observer : public Actor {
public:
    /// The gate line: an evacuee beyond this x has arrived.
    static constexpr float kGateLineX = 80.0f;
    static constexpr float kWalkSpeed = 1.5f;
    static constexpr float kRunSpeed = 3.0f;
    /// Real seconds from a mark to the shot.
    static constexpr float kShotDelay = 2.5f;

    const int SPEED = engine::Animator::StringToHash("Speed");
    const int POSE = engine::Animator::StringToHash("Pose");
    const int MARKED = engine::Animator::StringToHash("Marked");
    const int RESET = engine::Animator::StringToHash("Reset");
    const int SIT = engine::Animator::StringToHash("Sit");
    const int DANCE = engine::Animator::StringToHash("Dance");
    const int KOWTOW = engine::Animator::StringToHash("Kowtow");
    const int DEATH = engine::Animator::StringToHash("Death");
    const int FRONT = engine::Animator::StringToHash("Front");

    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> animator;
    /// Distortion effect shown for the distortion look; inactive otherwise.
    engine::Ref<engine::Object> distortion;
    /// The head covering every evacuee wears, and its two anomalous replacements.
    engine::Ref<engine::Object> maskObj;
    engine::Ref<engine::Object> faceObj;
    engine::Ref<engine::Object> headObj;
    bool isBack = false;
    glm::vec4 blueClothing{0.15f, 0.3f, 1.0f, 1.0f};
    glm::vec4 redClothing{1.0f, 0.12f, 0.1f, 1.0f};
    /// False: clothing tint requests are ignored.
    bool CanChangeCol = true;

    void Init() override;
    void Marked() override;
    /// Sets off towards `target`; false (and nothing happens) when this evacuee is marked.
    bool ComeBack(const glm::vec3& target, bool isPass);
    /// Places the evacuee for a new night: world position and world Euler angles in degrees.
    void ResetStatus(const glm::vec3& pos, const glm::vec3& ang);
    void SetClothingCol(const glm::vec4& color);

    void SetAbnormalAnimation(AbnormalType type);
    void ResumeAnimation();
    void SetAbnormalApp(AbnormalType type);
    void ResumeAbnormalApp(AbnormalType type);
    void SetAbnormalDistortion();
    void ResumeAbnormalDistortion();

protected:
    void Update() override;

private:
    void SetRandomPose();
};

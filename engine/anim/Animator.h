#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/Pose.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

/// Plays a controller's state machine on a skeleton: each frame (on scaled time, times Speed) it
/// advances the state and its motion, follows the first transition whose conditions hold,
/// cross-fades between the two states' poses while a transition runs, and writes the resulting
/// local rotations and positions to the joint objects: descendants of its object named after the
/// skeleton's joints, found the first time it plays.
///
/// It also fills a palette: each joint's transform in the animated object's space, for renderers
/// that draw (or skin) the body from matrices. With OptimizeHierarchy only the joints the game
/// needs stay objects, as direct children of the animated object; the rest of the pose still
/// drives the palette.
class Animator final : public Component {
public:
    /// The id of a parameter name (32-bit FNV-1a): compute it once, pass it every frame.
    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t hash = 2166136261u;
        for (const char c : name) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
        return static_cast<int>(hash);
    }

    /// Starts the controller in its default state with its parameters' default values.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return m_Controller.get(); }
    void SetSkeleton(std::shared_ptr<const Skeleton> skeleton);
    const Skeleton* GetSkeleton() const { return m_Skeleton.get(); }

    /// Multiplies animator time; 0 freezes the pose where it is.
    float Speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed < 0.0f ? 0.0f : speed; }

    // Parameters by id or by name. Writing a parameter the controller does not have, or of
    // another type, is logged once per parameter and ignored.
    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int id) const { return m_Parameters.GetFloat(id); }
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(int id, int value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    int GetInteger(int id) const { return m_Parameters.GetInt(id); }
    int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const { return m_Parameters.GetBool(id); }
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    /// Stays set until a transition that tests it fires (once) or ResetTrigger clears it.
    void SetTrigger(int id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool IsTriggerSet(int id) const { return m_Parameters.GetBool(id); }
    bool IsTriggerSet(std::string_view name) const { return IsTriggerSet(StringToHash(name)); }
    const AnimatorParameters& Parameters() const { return m_Parameters; }

    /// Index of the current state in the controller, or -1 without one.
    int CurrentState() const { return m_State; }
    /// Name of the current state, or "" without one.
    const std::string& CurrentStateName() const;
    /// The state being faded to, or -1.
    int NextState() const { return m_Next; }
    bool IsInTransition() const { return m_Next >= 0; }
    /// 0 at the start of the running cross-fade, 1 at its end; 0 when there is none.
    float TransitionProgress() const;
    /// Cycles of the current state's motion played so far (1.5 is half-way through the second).
    float NormalizedTime() const;
    /// Seconds of state time (speed-scaled) in the current state.
    float StateTime() const { return m_StateTime; }
    /// Jumps to a state at once, from its start; false for an unknown name.
    bool Play(std::string_view state);

    /// Advances by `seconds` of game time (Update does it with the frame's scaled delta) and
    /// writes the pose. Call it directly only where no frame runs (tools, benchmarks).
    void Advance(float seconds);

    const Pose& CurrentPose() const { return m_Pose; }
    /// Joint transforms in the animated object's space, by joint index, as of the last Advance.
    /// Skinning uses Palette()[i] * skeleton.InverseBindMatrix(i).
    const std::vector<glm::mat4>& Palette() const { return m_Palette; }

    /// Keeps only the named joints as objects, moved to be direct children of the animated object
    /// (their own children come along); destroys the other joint objects at the end of the frame
    /// and moves their non-joint children to the animated object.
    void OptimizeHierarchy(const std::vector<std::string>& exposedJoints);

    /// Animation level of detail: the state machine runs every frame, but the pose is evaluated
    /// and applied only every `interval`-th frame, `phase` choosing which. People seen only from
    /// far away are posed at half rate this way, staggered so half the crowd poses each frame.
    void SetPoseInterval(int interval, int phase = 0);
    int PoseInterval() const { return m_PoseInterval; }
    /// Bumped each time a pose is applied; whoever follows the pose can skip unchanged frames.
    std::uint64_t PoseVersion() const { return m_PoseVersion; }
    bool IsHierarchyOptimized() const { return m_Optimized; }
    /// The object that shows joint `index`, or nullptr (not bound yet, not exposed, destroyed).
    Object* JointObject(int index) const;

protected:
    void Update() override;

private:
    void EnterState(int state);
    void CheckTransitions();
    bool ConditionsHold(int transition) const;
    void Fire(int transition);
    void EvaluatePose();
    void ApplyPose();
    void BindJoints();
    AnimatorParameters::Value* Writable(int id, AnimatorParameterType type);

    std::shared_ptr<const AnimatorController> m_Controller;
    std::shared_ptr<const Skeleton> m_Skeleton;
    AnimatorParameters m_Parameters;
    float m_Speed = 1.0f;

    int m_State = -1;
    /// The last look for a transition found none, and none can fire before a parameter is written
    /// or the state changes: the look is skipped until then (most people stand or walk for long).
    bool m_Settled = false;
    float m_StateTime = 0.0f;
    int m_Next = -1;
    float m_NextTime = 0.0f;
    float m_FadeElapsed = 0.0f;
    float m_FadeDuration = 0.0f;

    Pose m_Pose;
    Pose m_NextPose;
    std::vector<glm::vec3> m_ModelPositions;
    std::vector<glm::quat> m_ModelRotations;
    std::vector<glm::mat4> m_Palette;
    std::vector<Ref<Object>> m_JointObjects;
    bool m_Bound = false;
    int m_PoseInterval = 1;
    int m_PoseCountdown = 0;
    std::uint64_t m_PoseVersion = 0;
    bool m_Optimized = false;
    std::vector<int> m_Complained;  // parameter ids already logged as wrong
};

}  // namespace engine

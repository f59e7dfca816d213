/*
 * Runs a state machine over motions and turns the result into joint transforms. Each Advance moves
 * the state clocks, ends or starts a cross-fade and then, if a skeleton is set and a pose is due,
 * evaluates the motions and writes the palette and the joint objects. Parameter setters only store
 * values; a later Advance acts on them. The controller and the skeleton can be set in either
 * order, but OptimizeHierarchy needs the skeleton first. m_Settled skips the transition search
 * until a parameter write or a state change clears it.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

const std::string kNoState;

}  // namespace

// Drops all parameter values and the running state and starts over from the new controller's
// defaults. The skeleton and the last pose stay; a null or stateless controller leaves m_State at
// -1, which makes Advance do nothing.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_Controller = std::move(controller);
    m_Parameters.Clear();
    m_Complained.clear();
    m_State = -1;
    m_Next = -1;
    m_Settled = false;
    if (!m_Controller) return;
    for (const AnimatorParameters::Value& value : m_Controller->ParameterDefaults()) m_Parameters.Add(value);
    if (!m_Controller->States().empty()) EnterState(m_Controller->DefaultState());
}

// Sizes the model-space arrays and the palette to the new skeleton, as ApplyPose indexes them
// unchecked. Joint objects are looked up later, by Advance or OptimizeHierarchy; until then
// JointObject returns null.
void Animator::SetSkeleton(std::shared_ptr<const Skeleton> skeleton) {
    m_Skeleton = std::move(skeleton);
    m_Bound = false;
    m_Optimized = false;
    m_JointObjects.clear();
    const std::size_t count = m_Skeleton ? static_cast<std::size_t>(m_Skeleton->JointCount()) : 0;
    if (m_Skeleton) {
        m_Pose.Reset(*m_Skeleton);
        m_NextPose.Reset(*m_Skeleton);
    }
    m_ModelPositions.assign(count, glm::vec3(0.0f));
    m_ModelRotations.assign(count, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    m_Palette.assign(count, glm::mat4(1.0f));
}

// Gives the setters the parameter only when both id and type match; otherwise it returns null and
// the write is dropped. Clearing m_Settled here, even for an unchanged value, makes the
// transitions be looked at again.
AnimatorParameters::Value* Animator::Writable(int id, AnimatorParameterType type) {
    AnimatorParameters::Value* value = m_Parameters.Find(id);
    if (value && value->type == type) {
        m_Settled = false;
        return value;
    }
    // One warning per id, as a setter may run every frame; SetController clears the list.
    if (std::find(m_Complained.begin(), m_Complained.end(), id) == m_Complained.end()) {
        m_Complained.push_back(id);
        Log::Warning("Animator '{}': controller '{}' has no such {} parameter (id {})", GetObject().Name(),
                     m_Controller ? m_Controller->Name() : std::string("(none)"),
                     type == AnimatorParameterType::Float   ? "float"
                     : type == AnimatorParameterType::Int   ? "int"
                     : type == AnimatorParameterType::Bool  ? "bool"
                                                            : "trigger",
                     id);
    }
    return nullptr;
}

void Animator::SetFloat(int id, float value) {
    if (auto* v = Writable(id, AnimatorParameterType::Float)) v->number = value;
}

void Animator::SetInteger(int id, int value) {
    if (auto* v = Writable(id, AnimatorParameterType::Int)) v->integer = value;
}

void Animator::SetBool(int id, bool value) {
    if (auto* v = Writable(id, AnimatorParameterType::Bool)) v->flag = value;
}

// The flag stays up across updates until a transition that needs it fires or ResetTrigger lowers
// it.
void Animator::SetTrigger(int id) {
    if (auto* v = Writable(id, AnimatorParameterType::Trigger)) v->flag = true;
}

void Animator::ResetTrigger(int id) {
    if (auto* v = Writable(id, AnimatorParameterType::Trigger)) v->flag = false;
}

const std::string& Animator::CurrentStateName() const {
    if (!m_Controller || m_State < 0) return kNoState;
    return m_Controller->States()[static_cast<std::size_t>(m_State)].name;
}

float Animator::TransitionProgress() const {
    if (m_Next < 0 || m_FadeDuration <= 0.0f) return 0.0f;
    return std::clamp(m_FadeElapsed / m_FadeDuration, 0.0f, 1.0f);
}

// Counts whole loops too: 5 s into a 2 s motion gives 2.5, so in forward play an exit time of 0.9,
// once passed, stays passed.
float Animator::NormalizedTime() const {
    if (!m_Controller || m_State < 0) return 0.0f;
    const float length = m_Controller->States()[static_cast<std::size_t>(m_State)].motion.length;
    return length > 0.0f ? m_StateTime / length : 0.0f;
}

bool Animator::Play(std::string_view state) {
    const int index = m_Controller ? m_Controller->StateIndex(state) : -1;
    if (index < 0) return false;
    EnterState(index);
    return true;
}

void Animator::EnterState(int state) {
    m_State = state;
    m_Settled = false;
    m_StateTime = 0.0f;
    m_Next = -1;
    m_NextTime = 0.0f;
    m_FadeElapsed = 0.0f;
    m_FadeDuration = 0.0f;
}

Object* Animator::JointObject(int index) const {
    if (index < 0 || index >= static_cast<int>(m_JointObjects.size())) return nullptr;
    return m_JointObjects[static_cast<std::size_t>(index)].Get();
}

void Animator::Update() { Advance(Time::DeltaTime()); }

void Animator::Advance(float seconds) {
    if (!m_Controller || m_State < 0) return;
    const auto& states = m_Controller->States();
    // The fade runs on the animator's speed alone, the clocks also on their state's: 0.1 s at
    // speed 2 adds 0.2 to the fade, but 0.1 to a state of speed 0.5.
    const float dt = seconds * m_Speed;
    m_StateTime += dt * states[static_cast<std::size_t>(m_State)].speed;
    if (m_Next >= 0) {
        m_NextTime += dt * states[static_cast<std::size_t>(m_Next)].speed;
        m_FadeElapsed += dt;
        if (m_FadeElapsed >= m_FadeDuration) {
            m_State = m_Next;
            m_Settled = false;
            // The new state keeps the time it gathered during the fade, so its motion goes on
            // without a jump.
            m_StateTime = m_NextTime;
            m_Next = -1;
        }
    }
    // A running cross-fade is not interrupted: the next transition is looked for once it ends.
    if (m_Next < 0) CheckTransitions();
    if (!m_Skeleton) return;
    if (!m_Bound) BindJoints();
    // With an interval of 3 the pose is made on one update and skipped on two. The clocks above
    // have already moved, so a skipped update costs no animation time.
    if (m_PoseCountdown > 0) {
        --m_PoseCountdown;
        return;
    }
    m_PoseCountdown = m_PoseInterval - 1;
    EvaluatePose();
    ApplyPose();
    ++m_PoseVersion;
}

// The phase sets how many updates pass before the next pose, so animators sharing an interval can
// take turns. The double remainder brings it into 0..interval-1: with an interval of 4, -1 becomes
// 3 and 5 becomes 1.
void Animator::SetPoseInterval(int interval, int phase) {
    m_PoseInterval = interval < 1 ? 1 : interval;
    m_PoseCountdown = (phase % m_PoseInterval + m_PoseInterval) % m_PoseInterval;
}

// All conditions must hold, and an empty list holds, so a transition with just an exit time fires
// once that has passed.
bool Animator::ConditionsHold(int transition) const {
    for (const AnimatorController::ResolvedCondition& c : m_Controller->Conditions(transition)) {
        const AnimatorParameters::Value& v = m_Parameters.At(c.parameter);
        const float value = v.type == AnimatorParameterType::Int ? static_cast<float>(v.integer) : v.number;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = v.flag; break;
            case AnimatorConditionMode::IfNot: holds = !v.flag; break;
            case AnimatorConditionMode::Greater: holds = value > c.threshold; break;
            case AnimatorConditionMode::Less: holds = value < c.threshold; break;
            case AnimatorConditionMode::Equals: holds = value == c.threshold; break;
            case AnimatorConditionMode::NotEqual: holds = value != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::CheckTransitions() {
    if (m_Settled) return;
    const auto& transitions = m_Controller->Transitions();
    // Any-state transitions win over the state's own, and the first that holds ends the search.
    // They are judged on parameters alone, so they do not count as timed.
    for (const int index : m_Controller->AnyStateTransitions()) {
        const AnimatorTransition& t = transitions[static_cast<std::size_t>(index)];
        // Otherwise a condition that stays true would restart the state on every check.
        if (t.to == m_State && !t.canTransitionToSelf) continue;
        if (ConditionsHold(index)) return Fire(index);
    }
    bool timed = false;
    for (const int index : m_Controller->TransitionsFrom(m_State)) {
        const AnimatorTransition& t = transitions[static_cast<std::size_t>(index)];
        timed = timed || t.exitTime.has_value();
        if (t.exitTime && NormalizedTime() < *t.exitTime) continue;
        if (ConditionsHold(index)) return Fire(index);
    }
    // Conditions read only the parameters: with none of this state's transitions waiting for an
    // exit time, nothing fires until a parameter is written or the state changes.
    m_Settled = !timed;
}

// Starts a fade, during which m_State stays the source and m_Next plays beside it from zero; a
// duration of zero or less enters the target at once.
void Animator::Fire(int transition) {
    m_Settled = false;
    // Firing uses up the triggers the transition tested.
    for (const AnimatorController::ResolvedCondition& c : m_Controller->Conditions(transition)) {
        AnimatorParameters::Value& v = m_Parameters.At(c.parameter);
        if (v.type == AnimatorParameterType::Trigger && c.mode == AnimatorConditionMode::If) v.flag = false;
    }
    const AnimatorTransition& t = m_Controller->Transitions()[static_cast<std::size_t>(transition)];
    if (t.duration <= 0.0f) {
        EnterState(t.to);
        return;
    }
    m_Next = t.to;
    m_NextTime = 0.0f;
    m_FadeElapsed = 0.0f;
    m_FadeDuration = t.duration;
}

namespace {

// Maps the running clock into the motion: with a length of 2, a looping motion at 5 reads 1 and at
// -0.5 reads 1.5, while a one-shot holds its end. A length of zero passes the time through.
void Evaluate(const Motion& motion, float stateTime, const AnimatorParameters& parameters, Pose& pose) {
    if (!motion.evaluate) return;
    float time = stateTime;
    if (motion.length > 0.0f) {
        time = motion.loop ? std::fmod(stateTime, motion.length) : std::min(stateTime, motion.length);
        if (time < 0.0f) time += motion.length;
    }
    motion.evaluate(time, parameters, pose);
}

}  // namespace

void Animator::EvaluatePose() {
    const Skeleton& skeleton = *m_Skeleton;
    const auto& states = m_Controller->States();
    // Both poses are reset before use, so joints a motion does not write hold no values from the
    // last evaluation.
    m_Pose.Reset(skeleton);
    Evaluate(states[static_cast<std::size_t>(m_State)].motion, m_StateTime, m_Parameters, m_Pose);
    if (m_Next < 0) return;
    m_NextPose.Reset(skeleton);
    Evaluate(states[static_cast<std::size_t>(m_Next)].motion, m_NextTime, m_Parameters, m_NextPose);
    Pose::Blend(m_Pose, m_NextPose, TransitionProgress(), m_Pose);
}

// Builds model-space transforms in one pass, which needs each parent to stand before its children
// in the joint list. With a parent at (0, 1, 0) turned 90 degrees about z, a child's local (1, 0,
// 0) lands at (0, 2, 0).
void Animator::ApplyPose() {
    const std::vector<Joint>& joints = m_Skeleton->Joints();
    const std::size_t count = joints.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Joint& joint = joints[i];
        const glm::vec3 local = joint.restPosition + m_Pose.Offset(static_cast<int>(i));
        const glm::quat& rotation = m_Pose.Rotation(static_cast<int>(i));
        glm::vec3& modelPosition = m_ModelPositions[i];
        glm::quat& modelRotation = m_ModelRotations[i];
        if (joint.parent < 0) {
            modelPosition = local;
            modelRotation = rotation;
        } else {
            const auto parent = static_cast<std::size_t>(joint.parent);
            modelPosition = m_ModelPositions[parent] + m_ModelRotations[parent] * local;
            modelRotation = m_ModelRotations[parent] * rotation;
        }
        glm::mat4& m = m_Palette[i];
        m = glm::mat4_cast(modelRotation);
        m[3] = glm::vec4(modelPosition, 1.0f);

        Object* object = m_JointObjects[i].Get();
        if (!object) continue;
        Transform& transform = object->GetTransform();
        if (m_Optimized) {
            // Exposed joints hang straight off the animated object: they take the model-space pose.
            transform.SetLocalPosition(modelPosition);
            transform.SetLocalRotation(modelRotation);
        } else {
            transform.SetLocalPosition(local);
            transform.SetLocalRotation(rotation);
        }
    }
}

void Animator::BindJoints() {
    const Skeleton& skeleton = *m_Skeleton;
    m_JointObjects.assign(static_cast<std::size_t>(skeleton.JointCount()), Ref<Object>());
    // Depth first from the animated object's children; the first object with a joint's name wins.
    std::vector<Object*> open(GetObject().Children().rbegin(), GetObject().Children().rend());
    // Children are pushed in reverse so the stack hands them out in their own order, which decides
    // who is first among equal names.
    while (!open.empty()) {
        Object* object = open.back();
        open.pop_back();
        const int index = skeleton.IndexOf(object->Name());
        if (index >= 0 && !m_JointObjects[static_cast<std::size_t>(index)]) m_JointObjects[static_cast<std::size_t>(index)] = object;
        open.insert(open.end(), object->Children().rbegin(), object->Children().rend());
    }
    m_Bound = true;
    std::string missing;
    for (int i = 0; i < skeleton.JointCount(); ++i)
        if (!m_JointObjects[static_cast<std::size_t>(i)]) missing += (missing.empty() ? "'" : ", '") + skeleton.GetJoint(i).name + "'";
    if (!missing.empty() && !m_Optimized)
        Log::Warning("Animator '{}': no objects for joints {}; their pose goes to the palette only", GetObject().Name(),
                     missing);
}

// Flattens the joint objects: exposed ones move directly under the animated object, the others are
// destroyed and their joints live on in the palette. Kept joints and attached objects must be
// moved out before anything is destroyed.
void Animator::OptimizeHierarchy(const std::vector<std::string>& exposedJoints) {
    if (!m_Skeleton) {
        Log::Error("Animator '{}': OptimizeHierarchy needs a skeleton", GetObject().Name());
        return;
    }
    if (!m_Bound) BindJoints();
    const Skeleton& skeleton = *m_Skeleton;
    const auto count = static_cast<std::size_t>(skeleton.JointCount());
    std::vector<bool> keep(count, false);
    for (const std::string& name : exposedJoints) {
        const int index = skeleton.IndexOf(name);
        if (index < 0) {
            Log::Warning("Animator '{}': cannot expose '{}', the skeleton has no such joint", GetObject().Name(), name);
            continue;
        }
        keep[static_cast<std::size_t>(index)] = true;
    }
    Object& root = GetObject();
    auto isJointObject = [&](const Object* object) {
        const int index = skeleton.IndexOf(object->Name());
        // A matching name is not enough: a second object with a joint's name was not bound, so it
        // counts as an attachment.
        return index >= 0 && m_JointObjects[static_cast<std::size_t>(index)] == object;
    };
    // Kept joints first, so destroying a dropped ancestor does not take them along.
    for (std::size_t i = 0; i < count; ++i)
        if (Object* object = m_JointObjects[i].Get(); object && keep[i]) object->SetParent(&root, true);
    std::vector<Object*> children;
    for (std::size_t i = 0; i < count; ++i) {
        Object* object = m_JointObjects[i].Get();
        if (!object || keep[i]) continue;
        // A copy, because SetParent changes the list being walked.
        children = object->Children();
        for (Object* child : children)
            if (!isJointObject(child)) child->SetParent(&root, true);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Object* object = m_JointObjects[i].Get();
        if (!object || keep[i]) continue;
        object->Destroy();
        // From here JointObject returns null for this joint and ApplyPose writes only its palette
        // entry.
        m_JointObjects[i].Reset();
    }
    m_Optimized = true;
}

}  // namespace engine

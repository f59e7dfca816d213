/*
 * Fills the tables of a state machine and refuses bad transitions as they are added. Parameters
 * and states must come before the transitions that name them, because AddTransition checks against
 * what exists at that moment. An accepted transition is stored once, its resolved conditions sit
 * at the same index in a parallel list, and its index is filed under its source state or under the
 * any-state list. Nothing is removed, so the indices handed out stay valid.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Flag modes need a flag and comparisons need a number: Greater on a Bool is refused, because
// AddParameter leaves both numeric fields of a Bool at 0.
bool Fits(AnimatorConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    }
    return false;
}

}  // namespace

AnimatorController::AnimatorController(std::string name) : m_Name(std::move(name)) {}

int AnimatorController::AddParameter(std::string_view name, AnimatorParameterType type, float defaultValue) {
    const int id = Animator::StringToHash(name);
    // Duplicates are found by id, not by name. Two names with the same hash are logged and then
    // share the first one's value; the type and default of the later call are dropped either way.
    for (std::size_t i = 0; i < m_Parameters.size(); ++i) {
        if (m_Parameters[i].id != id) continue;
        if (m_ParameterNames[i] != name)
            Log::Error("AnimatorController '{}': parameters '{}' and '{}' hash alike; rename one", m_Name,
                       m_ParameterNames[i], name);
        return id;
    }
    AnimatorParameters::Value value;
    value.id = id;
    value.type = type;
    // Only the field that matches the type takes the default: 2.7 becomes 2.7 for a Float, 2 for
    // an Int (truncated) and true for a Bool or Trigger.
    value.number = type == AnimatorParameterType::Float ? defaultValue : 0.0f;
    value.integer = type == AnimatorParameterType::Int ? static_cast<int>(defaultValue) : 0;
    value.flag = (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger) && defaultValue != 0.0f;
    m_Parameters.push_back(value);
    m_ParameterNames.emplace_back(name);
    return id;
}

int AnimatorController::AddState(std::string name, Motion motion, float speed) {
    m_States.push_back({std::move(name), std::move(motion), speed});
    // Gives the state its own empty list, so that TransitionsFrom can index m_From even for a
    // state that nothing leaves.
    m_From.emplace_back();
    return static_cast<int>(m_States.size()) - 1;
}

void AnimatorController::SetDefaultState(int state) {
    // An index out of range is ignored without a log and the earlier default stays.
    if (state >= 0 && state < static_cast<int>(m_States.size())) m_DefaultState = state;
}

int AnimatorController::StateIndex(std::string_view name) const {
    // Names are not checked for uniqueness in AddState; with duplicates the first one added is
    // found.
    for (std::size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::AddTransition(const AnimatorTransition& transition) {
    const int states = static_cast<int>(m_States.size());
    const bool anyState = transition.from == AnimatorTransition::kAnyState;
    if ((!anyState && (transition.from < 0 || transition.from >= states)) || transition.to < 0 ||
        transition.to >= states) {
        Log::Error("AnimatorController '{}': transition {} -> {} names a state that does not exist", m_Name,
                   transition.from, transition.to);
        return -1;
    }
    // An exit time does not count on a transition from any state, so one with an exit time but no
    // conditions is refused below.
    const bool usesExitTime = transition.exitTime.has_value() && !anyState;
    if (transition.conditions.empty() && !usesExitTime) {
        Log::Error("AnimatorController '{}': transition to '{}' has neither conditions nor an exit time", m_Name,
                   m_States[static_cast<std::size_t>(transition.to)].name);
        return -1;
    }
    // Collected in a local list, so a refusal halfway through the conditions leaves the controller
    // unchanged.
    std::vector<ResolvedCondition> resolved;
    for (const AnimatorCondition& condition : transition.conditions) {
        int index = -1;
        for (std::size_t i = 0; i < m_Parameters.size(); ++i)
            if (m_Parameters[i].id == condition.parameter) index = static_cast<int>(i);
        if (index < 0) {
            Log::Error("AnimatorController '{}': transition to '{}' tests a parameter that was never added", m_Name,
                       m_States[static_cast<std::size_t>(transition.to)].name);
            return -1;
        }
        if (!Fits(condition.mode, m_Parameters[static_cast<std::size_t>(index)].type)) {
            Log::Error("AnimatorController '{}': parameter '{}' cannot be tested that way", m_Name,
                       m_ParameterNames[static_cast<std::size_t>(index)]);
            return -1;
        }
        // Stores the position in m_Parameters in place of the id, which spares the search by id
        // when the condition is tested.
        resolved.push_back({condition.mode, index, condition.threshold});
    }
    // Taken before the two pushes, which must stay together: Conditions(index) relies on both
    // lists having the same order.
    const int index = static_cast<int>(m_Transitions.size());
    m_Transitions.push_back(transition);
    m_Resolved.push_back(std::move(resolved));
    if (anyState) {
        m_AnyState.push_back(index);
    } else {
        m_From[static_cast<std::size_t>(transition.from)].push_back(index);
    }
    return index;
}

int AnimatorController::AddTransition(int from, int to, std::vector<AnimatorCondition> conditions, float duration,
                                      std::optional<float> exitTime) {
    AnimatorTransition transition;
    transition.from = from;
    transition.to = to;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    transition.exitTime = exitTime;
    // Passing kAnyState (-1) as `from` also works here: it is filed as an any-state transition and
    // its exit time goes unused.
    return AddTransition(transition);
}

int AnimatorController::AddAnyStateTransition(int to, std::vector<AnimatorCondition> conditions, float duration,
                                              bool canTransitionToSelf) {
    AnimatorTransition transition;
    transition.from = AnimatorTransition::kAnyState;
    transition.to = to;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    transition.canTransitionToSelf = canTransitionToSelf;
    return AddTransition(transition);
}

}  // namespace engine

#pragma once

#include "engine/anim/AnimatorParameterType.h"
#include "engine/anim/AnimatorParameters.h"
#include "engine/anim/AnimatorState.h"
#include "engine/anim/AnimatorTransition.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A state machine described as data: parameters with their defaults, states playing motions, and
/// transitions between them. Built once and shared (read-only, through a shared_ptr) by every
/// animator that plays it: 150 people, one controller.
class AnimatorController {
public:
    /// A condition as the animator checks it: the parameter's position in the declared list.
    struct ResolvedCondition {
        AnimatorConditionMode mode;
        int parameter;
        float threshold;
    };

    explicit AnimatorController(std::string name = "Controller");

    const std::string& Name() const { return m_Name; }

    /// Declares a parameter; returns its id (Animator::StringToHash(name)). `defaultValue` is read
    /// as the type's value (non-zero is true). Declaring a name twice keeps the first.
    int AddParameter(std::string_view name, AnimatorParameterType type, float defaultValue = 0.0f);
    /// Returns the state's index. The first state added is the default one.
    int AddState(std::string name, Motion motion, float speed = 1.0f);
    void SetDefaultState(int state);

    /// Returns the transition's index, or -1 (logged) when it names an unknown state or
    /// parameter, tests a parameter in a way its type cannot be tested, or could never fire or
    /// would fire every frame (no conditions and no exit time).
    int AddTransition(const AnimatorTransition& transition);
    int AddTransition(int from, int to, std::vector<AnimatorCondition> conditions, float duration = 0.25f,
                      std::optional<float> exitTime = std::nullopt);
    int AddAnyStateTransition(int to, std::vector<AnimatorCondition> conditions, float duration = 0.25f,
                              bool canTransitionToSelf = false);

    const std::vector<AnimatorParameters::Value>& ParameterDefaults() const { return m_Parameters; }
    const std::string& ParameterName(int index) const { return m_ParameterNames[static_cast<std::size_t>(index)]; }
    const std::vector<AnimatorState>& States() const { return m_States; }
    const std::vector<AnimatorTransition>& Transitions() const { return m_Transitions; }
    const std::vector<ResolvedCondition>& Conditions(int transition) const {
        return m_Resolved[static_cast<std::size_t>(transition)];
    }
    /// Indices of the transitions from any state, in the order added; they are checked first.
    const std::vector<int>& AnyStateTransitions() const { return m_AnyState; }
    /// Indices of the transitions leaving `state`, in the order added.
    const std::vector<int>& TransitionsFrom(int state) const { return m_From[static_cast<std::size_t>(state)]; }
    int DefaultState() const { return m_DefaultState; }
    /// Index of the state with this name, or -1.
    int StateIndex(std::string_view name) const;

private:
    std::string m_Name;
    std::vector<AnimatorParameters::Value> m_Parameters;
    std::vector<std::string> m_ParameterNames;
    std::vector<AnimatorState> m_States;
    std::vector<AnimatorTransition> m_Transitions;
    std::vector<std::vector<ResolvedCondition>> m_Resolved;
    std::vector<int> m_AnyState;
    std::vector<std::vector<int>> m_From;
    int m_DefaultState = 0;
};

}  // namespace engine

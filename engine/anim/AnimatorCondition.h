#pragma once

#include <string_view>

namespace engine {

enum class AnimatorConditionMode {
    /// The bool is true, or the trigger is set (and the transition consumes it when it fires).
    If,
    /// The bool is false, or the trigger is not set.
    IfNot,
    /// Float or int parameter above the threshold.
    Greater,
    Less,
    /// Int parameter equal to the threshold (floats compare exactly).
    Equals,
    NotEqual,
};

/// One condition of a transition on one parameter, by id (Animator::StringToHash of its name).
struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = 0;
    float threshold = 0.0f;

    static AnimatorCondition If(std::string_view parameter);
    static AnimatorCondition IfNot(std::string_view parameter);
    static AnimatorCondition Greater(std::string_view parameter, float threshold);
    static AnimatorCondition Less(std::string_view parameter, float threshold);
    static AnimatorCondition Equals(std::string_view parameter, float threshold);
    static AnimatorCondition NotEqual(std::string_view parameter, float threshold);
};

}  // namespace engine

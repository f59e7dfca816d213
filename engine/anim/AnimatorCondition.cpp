/*
 * Builds conditions that carry the hash of a parameter's name instead of the name itself, the same
 * id that AnimatorController::AddParameter computes. Nothing is checked here:
 * AnimatorController::AddTransition rejects an unknown parameter or a mode that its type cannot
 * take. The braces fill mode, parameter and threshold by position, so they depend on the field
 * order of the struct.
 */
#include "engine/anim/AnimatorCondition.h"

#include "engine/anim/Animator.h"

namespace engine {

AnimatorCondition AnimatorCondition::If(std::string_view parameter) {
    // The flag modes take no threshold, so the field is just filled with 0.
    return {AnimatorConditionMode::If, Animator::StringToHash(parameter), 0.0f};
}
AnimatorCondition AnimatorCondition::IfNot(std::string_view parameter) {
    return {AnimatorConditionMode::IfNot, Animator::StringToHash(parameter), 0.0f};
}
AnimatorCondition AnimatorCondition::Greater(std::string_view parameter, float threshold) {
    return {AnimatorConditionMode::Greater, Animator::StringToHash(parameter), threshold};
}
AnimatorCondition AnimatorCondition::Less(std::string_view parameter, float threshold) {
    return {AnimatorConditionMode::Less, Animator::StringToHash(parameter), threshold};
}
AnimatorCondition AnimatorCondition::Equals(std::string_view parameter, float threshold) {
    return {AnimatorConditionMode::Equals, Animator::StringToHash(parameter), threshold};
}
AnimatorCondition AnimatorCondition::NotEqual(std::string_view parameter, float threshold) {
    return {AnimatorConditionMode::NotEqual, Animator::StringToHash(parameter), threshold};
}

}  // namespace engine

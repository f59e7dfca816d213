#pragma once

namespace engine {

enum class AnimatorParameterType {
    Float,
    Int,
    Bool,
    /// A bool that a transition clears when it fires on it: "jump once".
    Trigger,
};

}  // namespace engine

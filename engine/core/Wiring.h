#pragma once

#include <string_view>

namespace engine {

class Component;

/// Says, when a component starts, which of the references its scene must set are missing: one
/// error line each, naming the component, its object and the field
/// (`GameManager 'GameManager': passRenderers needs 2 entries`), instead of a null guard that
/// quietly makes the game wrong. A debug build of a program that asks for it (SetStrict) stops at
/// the first one; unit tests that build one component on purpose keep the log line only.
class Wiring {
public:
    static void SetStrict(bool strict);
    static bool Strict();

    /// True when `present`; else logs "<type> '<object>': <field> <needs>" (and stops, strict and
    /// in a debug build).
    static bool Require(const Component& component, std::string_view type, bool present, std::string_view field,
                        std::string_view needs = "is not set");
};

}  // namespace engine

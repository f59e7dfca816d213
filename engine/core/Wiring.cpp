/*
 * Reports missing component references to the log and passes the result back, so that callers can
 * stop using a component that is not fully set up.
 */
#include "engine/core/Wiring.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

#include <cstdlib>

namespace engine {
namespace {
bool g_Strict = false;
}  // namespace

void Wiring::SetStrict(bool strict) { g_Strict = strict; }
bool Wiring::Strict() { return g_Strict; }

bool Wiring::Require(const Component& component, std::string_view type, bool present, std::string_view field, std::string_view needs) {
    if (present) return true;
    Log::Error("{} '{}': {} {}", type, component.GetObject().Name(), field, needs);
#if !defined(NDEBUG)
    // Comes after the log call, so the message names the culprit first.
    if (g_Strict) std::abort();
#endif
    return false;
}

}  // namespace engine

/*
 * One function-local static holds the identity, so a reference from Get stays valid across Set and
 * reads the new values.
 */
#include "engine/core/AppIdentity.h"

#include <utility>

namespace engine {
namespace {

AppIdentity& Current() {
    static AppIdentity identity;
    return identity;
}

}  // namespace

const AppIdentity& AppIdentity::Get() { return Current(); }
void AppIdentity::Set(AppIdentity identity) { Current() = std::move(identity); }

}  // namespace engine

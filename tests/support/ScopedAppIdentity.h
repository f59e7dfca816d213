#pragma once

#include "engine/core/AppIdentity.h"

namespace testing_support {

/// Makes the program the game ("night-checkpoint") for one scope, as the game's host does, and
/// puts back who it was afterwards: for tests of the files the game writes.
class ScopedAppIdentity {
public:
    ScopedAppIdentity() : m_Previous(engine::AppIdentity::Get()) {
        engine::AppIdentity::Set({.name = "night-checkpoint", .title = "Night Checkpoint"});
    }
    ~ScopedAppIdentity() { engine::AppIdentity::Set(m_Previous); }
    ScopedAppIdentity(const ScopedAppIdentity&) = delete;
    ScopedAppIdentity& operator=(const ScopedAppIdentity&) = delete;

private:
    engine::AppIdentity m_Previous;
};

}  // namespace testing_support

#pragma once

#include "actors/CanMark.h"
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
class RigidBody;
}

/// A body hanging in the yard. Marked, it is shot two seconds later (real time): the parts in
/// `rigidbodies`, held in place until then, drop.
class HangOb : public CanMark {
public:
    static constexpr float kShotDelay = 2.0f;

    /// The hanging parts; kinematic until the shot.
    std::vector<engine::Ref<engine::RigidBody>> rigidbodies;

    void Marked() override;
    bool Dropped() const { return m_Dropped; }

private:
    void Drop();

    bool m_Dropped = false;
};

#pragma once

#include "engine/physics/CollisionFilter.h"

/// The game's collision layers, on the engine's groups and masks.
namespace layers {

inline constexpr int kPeopleGroup = engine::CollisionFilter::kFirstUserGroup;

/// People capsules, there to be hit by the lookout's aim and moved by their agent: they touch no
/// ground, wall or each other (about 150 capsule-ground contacts a step saved), but a falling
/// dynamic body still lands on them. A person who is shot and falls goes back to the automatic
/// filter before its body turns dynamic (Collider::UseAutomaticCollisionFilter).
inline constexpr engine::CollisionFilter People() { return {kPeopleGroup, engine::CollisionFilter::kDynamic}; }

/// Touches nothing at all; still a ray target.
inline constexpr engine::CollisionFilter RaysOnly() { return {kPeopleGroup, 0}; }

}  // namespace layers

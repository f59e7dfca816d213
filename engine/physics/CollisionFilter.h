#pragma once

namespace engine {

/// Which colliders touch each other in the simulation. Two colliders touch when each one's group
/// is in the other's mask (Bullet's broadphase rule, so a pair that does not touch costs nothing
/// past the broadphase). Rays ignore it: they select by layer.
///
/// Without an explicit filter a collider gets Bullet's own: static colliders and kinematic bodies
/// are kScenery and touch everything but scenery; dynamic bodies are kDynamic and touch everything.
///
/// People capsules that are only there to be hit by rays (the lookout's marks) and moved by their
/// agent use People(): they never touch the ground, the walls or each other, which keeps the
/// broadphase from creating ~150 capsule-ground contacts every step, but a falling dynamic body
/// still lands on them. A person that is shot and should fall onto the ground goes back to the
/// automatic filter before its body turns dynamic (Collider::UseAutomaticCollisionFilter).
struct CollisionFilter {
    static constexpr int kDynamic = 1;   // Bullet's DefaultFilter
    static constexpr int kScenery = 2;   // Bullet's StaticFilter
    static constexpr int kPeople = 32;   // Bullet's CharacterFilter
    static constexpr int kEverything = -1;

    int group = kDynamic;
    int mask = kEverything;

    static constexpr CollisionFilter People() { return {kPeople, kDynamic}; }
    /// Touches nothing at all; still a ray target.
    static constexpr CollisionFilter RaysOnly() { return {kPeople, 0}; }

    friend bool operator==(const CollisionFilter&, const CollisionFilter&) = default;
};

}  // namespace engine

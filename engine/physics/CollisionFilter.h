#pragma once

namespace engine {

/// Which colliders touch each other in the simulation. Two colliders touch when each one's group
/// is in the other's mask (Bullet's broadphase rule, so a pair that does not touch costs nothing
/// past the broadphase). Rays ignore it: they select by layer.
///
/// Without an explicit filter a collider gets Bullet's own: static colliders and kinematic bodies
/// are kScenery and touch everything but scenery; dynamic bodies are kDynamic and touch everything.
/// The groups from kFirstUserGroup up are the application's to name (its layers); a collider whose
/// mask leaves out kScenery never touches the ground or the walls, which keeps the broadphase from
/// making contacts for objects that are only there to be hit by rays.
struct CollisionFilter {
    static constexpr int kDynamic = 1;   // Bullet's DefaultFilter
    static constexpr int kScenery = 2;   // Bullet's StaticFilter
    /// Bullet uses the bits below this for its own groups; an application's groups start here.
    static constexpr int kFirstUserGroup = 64;
    static constexpr int kEverything = -1;

    int group = kDynamic;
    int mask = kEverything;

    friend bool operator==(const CollisionFilter&, const CollisionFilter&) = default;
};

}  // namespace engine

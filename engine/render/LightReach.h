#pragma once

#include "engine/render/Bounds.h"

#include <glm/glm.hpp>

#include <cmath>

namespace engine {

/// Where one light can make a difference, for choosing the lights an object is shaded with. The
/// test is conservative: a light it keeps may still add nothing, a light it drops adds nothing
/// anywhere in the bounds.
struct LightReach {
    enum class Kind { Everywhere, Sphere, Cone, Nowhere };

    Kind kind = Kind::Everywhere;
    glm::vec3 position{0.0f};
    /// Metres.
    float range = 0.0f;
    /// Unit axis of a cone, pointing away from the light.
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
    /// Sine and cosine of the cone's outer half-angle.
    float sinHalfAngle = 0.0f;
    float cosHalfAngle = 1.0f;

    static LightReach Everywhere() { return {}; }
    static LightReach Nowhere() { return {.kind = Kind::Nowhere}; }
    static LightReach Sphere(const glm::vec3& position, float range) {
        return {.kind = Kind::Sphere, .position = position, .range = range};
    }
    /// `fullAngleDegrees` as a spot light's SpotAngle.
    static LightReach Cone(const glm::vec3& position, float range, const glm::vec3& axis, float fullAngleDegrees) {
        const float half = glm::radians(glm::clamp(fullAngleDegrees, 0.0f, 179.0f) * 0.5f);
        return {.kind = Kind::Cone,
                .position = position,
                .range = range,
                .axis = glm::normalize(axis),
                .sinHalfAngle = std::sin(half),
                .cosHalfAngle = std::cos(half)};
    }

    /// True when some point of `bounds` may receive light.
    bool Touches(const Bounds& bounds) const {
        switch (kind) {
            case Kind::Everywhere: return true;
            case Kind::Nowhere: return false;
            case Kind::Sphere:
            case Kind::Cone: break;
        }
        // The range is a sphere; the box's nearest point decides.
        const glm::vec3 nearest = glm::clamp(position, bounds.Min(), bounds.Max());
        const glm::vec3 gap = nearest - position;
        if (glm::dot(gap, gap) > range * range) return false;
        if (kind == Kind::Sphere) return true;
        // The cone against the sphere round the box: off the cone by more than the radius, or
        // wholly behind the light, is dark.
        const float radius = glm::length(bounds.extents);
        const glm::vec3 v = bounds.center - position;
        const float along = glm::dot(v, axis);
        const float across = glm::length(v - axis * along);
        if (along < -radius) return false;
        // Distance from the sphere's centre to the cone's surface, signed (negative inside).
        const float outside = across * cosHalfAngle - along * sinHalfAngle;
        return outside <= radius;
    }
};

}  // namespace engine
